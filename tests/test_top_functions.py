"""The geometry functions at the top of vardel, beside their namesakes in the
module trees."""

import numpy as np
import pytest

import vardel
from vardel.algo import clipping
from vardel.shape import arc, bezier

SQUARE = [(0.0, 0.0), (10.0, 0.0), (10.0, 10.0), (0.0, 10.0)]
POLYGON_ERROR = "polygon elements must be (x, y) tuples or numpy array"

PAIRS = [
    ("clip_line_segment_with_polygons", clipping),
    ("is_arc_inside_polygons", arc),
    ("is_bezier_inside_polygons", bezier),
]


@pytest.mark.parametrize("name, module", PAIRS)
def test_top_level_functions_are_their_own_objects(name, module):
    top = getattr(vardel, name)
    assert top is not getattr(module, name)
    assert top.__module__ == "vardel"


def same_error(name, module, args, error):
    """The text of the error that the top-level function and its namesake
    both raise for args (the same text)."""
    texts = []
    for fn in (getattr(vardel, name), getattr(module, name)):
        with pytest.raises(error) as info:
            fn(*args)
        texts.append(str(info.value))
    assert texts[0] == texts[1]
    return texts[0]


# ---- clip_line_segment_with_polygons ---------------------------------------------------

@pytest.mark.parametrize("args", [
    ((-5.0, 5.0, 0.0), (15.0, 5.0, 0.0), [SQUARE]),
    ((-5.0, 5.0, 0.0), (15.0, 5.0, 4.0), [SQUARE, [(5.0, 0.0), (15.0, 0.0), (15.0, 10.0)]]),
    ((-5.0, 5.0, 0.0), (15.0, 5.0, 0.0), []),
    ((5.0, 5.0, 0.0), (5.0, 5.0, 0.0), [np.array(SQUARE)]),
])
def test_clip_line_segment_with_polygons_is_the_algo_function(args):
    got = vardel.clip_line_segment_with_polygons(*args)
    assert got == clipping.clip_line_segment_with_polygons(*args)
    if not args[2]:
        assert got == []


def test_clip_line_segment_with_polygons_result():
    assert vardel.clip_line_segment_with_polygons((-5.0, 5.0, 0.0), (15.0, 5.0, 0.0), [SQUARE]) == \
        [((0.0, 5.0, 0.0), (10.0, 5.0, 0.0))]


@pytest.mark.parametrize("args, error, message", [
    (((0.0, 0.0), (1.0, 1.0, 0.0), [SQUARE]), ValueError, "expected tuple of length 3, but got tuple of length 2"),
    (((0.0, 0.0, 0.0), [1.0, 1.0, 0.0], [SQUARE]), TypeError, "argument 'p2': "),
    (((0.0, 0.0, 0.0), (1.0, 1.0, 0.0), [[(0.0, 0.0), "x"]]), TypeError, None),
    (((0.0, 0.0, 0.0), (1.0, 1.0, 0.0), np.array(SQUARE)), TypeError, POLYGON_ERROR),
])
def test_clip_line_segment_with_polygons_errors_match(args, error, message):
    text = same_error("clip_line_segment_with_polygons", clipping, args, error)
    if message is None:
        assert not text.startswith("argument")  # regions errors carry no prefix
    else:
        assert text.startswith(message)


def test_missing_argument_names_the_function():
    with pytest.raises(TypeError, match=r"^clip_line_segment_with_polygons\(\)"):
        vardel.clip_line_segment_with_polygons((0.0, 0.0, 0.0), (1.0, 1.0, 0.0))


# ---- is_arc_inside_polygons -------------------------------------------------------------

@pytest.mark.parametrize("args, expected", [
    # arc_center is the offset from arc_start: about (1, 0), radius 1, it
    # dips to y = -1 (counter-clockwise from (0, 0) to (2, 0)).
    (((0.0, 0.0), (2.0, 0.0), (1.0, 0.0), False, [[(-1.0, -1.5), (3.0, -1.5), (3.0, 0.5), (-1.0, 0.5)]]), True),
    (((0.0, 0.0), (2.0, 0.0), (1.0, 0.0), False, [[(-1.0, -0.5), (3.0, -0.5), (3.0, 0.5), (-1.0, 0.5)]]), False),
    # The same offset from (1, 0): the centre is (2, 0), not (1, 0).
    (((1.0, 0.0), (3.0, 0.0), (1.0, 0.0), False, [[(0.5, -1.5), (3.5, -1.5), (3.5, 0.5), (0.5, 0.5)]]), True),
    (((1.0, 0.0), (3.0, 0.0), (1.0, 0.0), False, [[(-0.5, -1.5), (2.5, -1.5), (2.5, 0.5), (-0.5, 0.5)]]), False),
    (((1.0, 5.0), (9.0, 5.0), (4.0, 0.0), True, [[(0.0, 0.0), (10.0, 0.0), (10.0, 8.0), (0.0, 8.0)]]), False),
    (((4.0, 5.0), (6.0, 5.0), (1.0, 0.0), False, []), False),
])
def test_is_arc_inside_polygons_reads_the_centre_as_an_offset(args, expected):
    assert vardel.is_arc_inside_polygons(*args) is expected
    assert arc.is_arc_inside_polygons(*args) is expected


@pytest.mark.parametrize("args, error, message", [
    (([0.0, 0.0], (2.0, 0.0), (1.0, 0.0), False, [SQUARE]), TypeError, "argument 'arc_start': "),
    (((0.0, 0.0), (2.0, 0.0), (1.0, 0.0), 0, [SQUARE]), TypeError, "argument 'clockwise': "),
    (((0.0, 0.0), (2.0, 0.0), (1.0, 0.0), False, np.array(SQUARE)), TypeError, POLYGON_ERROR),
])
def test_is_arc_inside_polygons_errors_match(args, error, message):
    assert same_error("is_arc_inside_polygons", arc, args, error).startswith(message)


# ---- is_bezier_inside_polygons ----------------------------------------------------------

@pytest.mark.parametrize("points, polygons, expected", [
    (((1.0, 1.0), (2.0, 3.0), (4.0, 3.0), (5.0, 1.0)), [SQUARE], True),
    (((1.0, 1.0), (2.0, 30.0), (4.0, 30.0), (5.0, 1.0)), [SQUARE], False),
    (((1.0, 1.0), (2.0, 3.0), (4.0, 3.0), (5.0, 1.0)), [np.array(SQUARE)], True),
    (((1.0, 1.0), (2.0, 3.0), (4.0, 3.0), (5.0, 1.0)), [], False),
])
def test_is_bezier_inside_polygons_matches_the_shape_function(points, polygons, expected):
    assert vardel.is_bezier_inside_polygons(*points, polygons) is expected
    assert bezier.is_bezier_inside_polygons(*points, polygons) is expected


@pytest.mark.parametrize("p1, error, message", [
    ([1.0, 2.0], TypeError, "argument 'p1': "),
    (np.array([1.0, 2.0]), TypeError, "argument 'p1': "),
    ((1.0, 2.0, 0.0), ValueError, "expected tuple of length 2, but got tuple of length 3"),
])
def test_is_bezier_inside_polygons_takes_strict_tuples(p1, error, message):
    with pytest.raises(error, match="^" + message.replace("(", r"\(")):
        vardel.is_bezier_inside_polygons((1.0, 1.0), p1, (4.0, 3.0), (5.0, 1.0), [SQUARE])
    # The shape function reads any point form and uses (1.0, 2.0).
    assert bezier.is_bezier_inside_polygons((1.0, 1.0), p1, (4.0, 3.0), (5.0, 1.0), [SQUARE]) is True


def test_is_bezier_inside_polygons_reads_polygons_last_without_prefix():
    with pytest.raises(TypeError, match="^argument 'p3': "):
        vardel.is_bezier_inside_polygons((1.0, 1.0), (2.0, 3.0), (4.0, 3.0), [5.0, 1.0], 5)
    with pytest.raises(TypeError, match="^" + POLYGON_ERROR.replace("(", r"\(").replace(")", r"\)")):
        vardel.is_bezier_inside_polygons((1.0, 1.0), (2.0, 3.0), (4.0, 3.0), (5.0, 1.0), np.array(SQUARE))
