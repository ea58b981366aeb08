"""Segment clipping: vardel.algo.clipping."""

import math

import numpy as np
import pytest

from vardel.algo import clipping


RECT = (0.0, 0.0, 10.0, 10.0)
SQUARE = [(0.0, 0.0), (10.0, 0.0), (10.0, 10.0), (0.0, 10.0)]
NAN, INF = math.nan, math.inf


def flat(value):
    """The numbers of nested tuples and lists, in order (pieces compare
    within rounding through pytest.approx, which takes no nesting)."""
    if isinstance(value, (tuple, list)):
        return [v for item in value for v in flat(item)]
    return [value]


# ---- clip_line_segment_with_rect ----------------------------------------------------

@pytest.mark.parametrize("p1, p2, expected", [
    ((1, 2, 3), (4, 5, 6), ((1, 2, 3), (4, 5, 6))),        # inside: unchanged
    ((-1, 5, 0), (11, 5, 12), ((0, 5, 1), (10, 5, 11))),   # z carried along
    ((11, 5, 12), (-1, 5, 0), ((10, 5, 11), (0, 5, 1))),   # the direction is kept
    ((5, -5, 0), (5, 15, 0), ((5, 0, 0), (5, 10, 0))),     # vertical
    ((-5, -5, 0), (15, 15, 20), ((0, 0, 5), (10, 10, 15))),  # through two corners
    ((0, 5, 0), (10, 5, 0), ((0, 5, 0), (10, 5, 0))),      # ends on the boundary are inside
    ((-5, 5, 0), (0, 5, 0), ((0, 5, 0), (0, 5, 0))),       # touching from outside
    ((1, 11, 0), (9, 12, 0), None),                         # both above
    ((-2, 9, 0), (1, 12, 0), None),                         # misses the corner
    ((-5, -1, 0), (15, -1, 0), None),
])
def test_clip_line_segment_with_rect(p1, p2, expected):
    got = clipping.clip_line_segment_with_rect(tuple(map(float, p1)), tuple(map(float, p2)), RECT)
    if expected is None:
        assert got is None
    else:
        assert flat(got) == pytest.approx(flat(expected), abs=1e-12)


@pytest.mark.parametrize("p1, p2, rect", [
    # Ends at a corner: rounding leaves each move a hair outside the other
    # boundary, which alone would alternate forever.
    ((12.51875522016811, -15.494998728880539, -7.816640102622811), (5.0, 6.0, 4.1585265133489235e-05),
     (-0.0857110367590746, -4.0, 5.0, 6.0)),
    ((-19.265725525564452, 11.41833165569085, -9.32289681719189e-06), (4.0, -8.0, -6.0),
     (4.0, -8.0, 15.25283556478778, 11.166781785154598)),
])
def test_clip_at_a_corner_ends_on_the_corner(p1, p2, rect):
    got = clipping.clip_line_segment_with_rect(p1, p2, rect)
    assert got[1] == p2
    assert got[0][:2] == p2[:2]


@pytest.mark.parametrize("p1, p2, rect", [
    ((INF, -5.5, 10.0), (-INF, 3.9, 16.0), (-8e-09, -3.0, -4.9, 7.2)),  # inverted rect
    ((1e300, -9.4e13, -2.0), (-1.5, 14.6, -2.0), (-8.3, -13.0, -9.5e-05, 3.0)),  # overflow
    ((NAN, 5.0, 0.0), (20.0, NAN, 0.0), RECT),
    ((-INF, 5.0, 0.0), (INF, 5.0, 0.0), RECT),
])
def test_clip_of_degenerate_values_ends(p1, p2, rect):
    got = clipping.clip_line_segment_with_rect(p1, p2, rect)
    assert got is None or len(got) == 2


def test_clip_with_rect_conversions():
    with pytest.raises(ValueError, match="^expected tuple of length 3, but got tuple of length 2$"):
        clipping.clip_line_segment_with_rect((0.0, 0.0), (1.0, 1.0, 0.0), RECT)
    with pytest.raises(TypeError, match="^argument 'rect': "):
        clipping.clip_line_segment_with_rect((0.0, 0.0, 0.0), (1.0, 1.0, 0.0), [0.0, 0.0, 1.0, 1.0])


# ---- clip_line_segment_with_polygons and subtract_polygons_from_line_segment -----------

U_SHAPE = [(0.0, 0.0), (9.0, 0.0), (9.0, 9.0), (6.0, 9.0), (6.0, 3.0), (3.0, 3.0), (3.0, 9.0), (0.0, 9.0)]


@pytest.mark.parametrize("p1, p2, polygons, inside, outside", [
    ((-5, 5, 0), (15, 5, 0), [SQUARE],
     [((0, 5, 0), (10, 5, 0))],
     [((-5, 5, 0), (0, 5, 0)), ((10, 5, 0), (15, 5, 0))]),
    # z is interpolated at the crossings.
    ((-5, 5, 0), (15, 5, 20), [SQUARE],
     [((0, 5, 5), (10, 5, 15))],
     [((-5, 5, 0), (0, 5, 5)), ((10, 5, 15), (15, 5, 20))]),
    # Across the arms of a U: two pieces inside, the gap between them outside.
    ((-1, 6, 0), (10, 6, 0), [U_SHAPE],
     [((0, 6, 0), (3, 6, 0)), ((6, 6, 0), (9, 6, 0))],
     [((-1, 6, 0), (0, 6, 0)), ((3, 6, 0), (6, 6, 0)), ((9, 6, 0), (10, 6, 0))]),
    # Overlapping polygons: the pieces share their end points, unmerged.
    ((-5, 5, 0), (20, 5, 0), [SQUARE, [(5, 0), (15, 0), (15, 10), (5, 10)]],
     [((0, 5, 0), (5, 5, 0)), ((5, 5, 0), (10, 5, 0)), ((10, 5, 0), (15, 5, 0))],
     [((-5, 5, 0), (0, 5, 0)), ((15, 5, 0), (20, 5, 0))]),
    ((2, 2, 1), (8, 8, 1), [SQUARE], [((2, 2, 1), (8, 8, 1))], []),
    ((20, 20, 0), (30, 20, 0), [SQUARE], [], [((20, 20, 0), (30, 20, 0))]),
    # A zero-length segment gives one zero-length piece on its side.
    ((5, 5, 2), (5, 5, 2), [SQUARE], [((5, 5, 2), (5, 5, 2))], []),
    ((50, 5, 2), (50, 5, 2), [SQUARE], [], [((50, 5, 2), (50, 5, 2))]),
    # No polygons: nothing inside, everything outside.
    ((-5, 5, 0), (15, 5, 0), [], [], [((-5, 5, 0), (15, 5, 0))]),
    ((-5, 5, 0), (15, 5, 0), [[]], [], [((-5, 5, 0), (15, 5, 0))]),
])
def test_segment_against_polygons(p1, p2, polygons, inside, outside):
    p1, p2 = tuple(map(float, p1)), tuple(map(float, p2))
    got_inside = clipping.clip_line_segment_with_polygons(p1, p2, polygons)
    got_outside = clipping.subtract_polygons_from_line_segment(p1, p2, polygons)
    assert len(got_inside) == len(inside) and len(got_outside) == len(outside)
    assert flat(got_inside) == pytest.approx(flat(inside), abs=1e-12)
    assert flat(got_outside) == pytest.approx(flat(outside), abs=1e-12)


def test_pieces_are_tuples_of_point_tuples():
    (piece,) = clipping.clip_line_segment_with_polygons((-5.0, 5.0, 0.0), (15.0, 5.0, 0.0), [SQUARE])
    assert type(piece) is tuple and all(type(p) is tuple and len(p) == 3 for p in piece)


def test_regions_take_any_polygon_form():
    expected = [((0.0, 5.0, 0.0), (10.0, 5.0, 0.0))]
    for regions in ([np.array(SQUARE)], [[list(p) for p in SQUARE]], (tuple(SQUARE),)):
        assert clipping.clip_line_segment_with_polygons((-5.0, 5.0, 0.0), (15.0, 5.0, 0.0), regions) == expected


@pytest.mark.parametrize("fn", [clipping.clip_line_segment_with_polygons,
                                clipping.subtract_polygons_from_line_segment])
def test_polygon_clip_conversions(fn):
    with pytest.raises(TypeError) as info:  # regions errors carry no prefix
        fn((0.0, 0.0, 0.0), (1.0, 1.0, 0.0), [[(0, 0), "x"]])
    assert not str(info.value).startswith("argument")
    with pytest.raises(TypeError, match="^polygon elements must be"):
        fn((0.0, 0.0, 0.0), (1.0, 1.0, 0.0), np.array(SQUARE))
    # The points are read first.
    with pytest.raises(TypeError, match="^argument 'p2': "):
        fn((0.0, 0.0, 0.0), [1.0, 1.0, 0.0], 5)
    with pytest.raises(ValueError, match="^expected tuple of length 3, but got tuple of length 2$"):
        fn((0.0, 0.0), (1.0, 1.0, 0.0), [SQUARE])
