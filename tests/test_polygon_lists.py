"""shape.polygon on point lists: argument forms, conversion order,
result forms, and the measures computed by the functions themselves."""

import math

import numpy as np
import pytest

from vardel.shape import polygon as P


SQUARE = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]

# ---- measures computed in the functions -------------------------------------


@pytest.mark.parametrize(
    "ring, expected",
    [
        ([(0, 0), (0, 1), (1, 1), (1, 0)], -1.0),  # clockwise: signed
        ([(0, 0), (1, 0), (1, 1), (0, 1)], 1.0),
        ([(0, 0), (2, 0), (2, 3)], 3.0),
        ([(0, 0), (1, 1)], 0.0),
        ([], 0.0),
    ],
)
def test_area_is_signed_under_both_names(ring, expected):
    assert P.get_polygon_area(ring) == expected
    assert P.get_polygon_signed_area(ring) == expected


@pytest.mark.parametrize(
    "ring, expected",
    [([(0, 0), (3, 4)], 10.0), ([(1, 1)], 0.0), ([], 0.0), (SQUARE, 4.0)],
)
def test_perimeter_includes_the_closing_edge(ring, expected):
    assert P.get_polygon_perimeter(ring) == expected


def test_bounds():
    assert P.get_polygon_bounds([(3, -1), (-2, 5), (0, 0)]) == (-2.0, -1.0, 3.0, 5.0)
    assert P.get_polygon_bounds([]) == (0.0, 0.0, 0.0, 0.0)


@pytest.mark.parametrize(
    "polygons, expected",
    [
        ([], (0.0, 0.0, 0.0, 0.0)),
        ([[], []], (0.0, 0.0, 0.0, 0.0)),
        ([[], [(1, 2)]], (1.0, 2.0, 1.0, 2.0)),
        ([[(0, 0), (1, 1)], [(-1, 3)]], (-1.0, 0.0, 1.0, 3.0)),
    ],
)
def test_group_bounds(polygons, expected):
    assert P.get_polygon_group_bounds(polygons) == expected


@pytest.mark.parametrize(
    "ring, expected",
    [
        ([], False),
        ([(0, 0), (1, 0)], False),
        ([(0, 0), (1, 0), (2, 0)], True),  # three points: not looked at
        ([(0, 0), (1, 0), (2, 0), (3, 0)], True),  # every turn skipped
        (SQUARE, True),
        (SQUARE[::-1], True),
        ([(0, 0), (1, 0), (2, 0), (2, 1), (0, 1)], True),  # collinear run
        ([(0, 0), (2, 0), (1, 0.5), (2, 2), (0, 2)], False),  # concave
    ],
)
def test_convexity(ring, expected):
    assert P.is_polygon_convex(ring) is expected


@pytest.mark.parametrize(
    "args, expected",
    [
        ((1.0, 1.0), True),
        ((0.0, 1e-9), False),  # the difference equals the tolerance
        ((0.0, 0.5e-9), True),
        ((1.0, 1.0, 0.0), False),
        ((1.0, 1.0, None), True),
        ((1.0, 1.4, 0.5), True),
        ((float("nan"), float("nan")), False),
    ],
)
def test_is_almost_equal(args, expected):
    assert P.is_almost_equal(*args) is expected


def test_translate_bounds_does_not_reorder():
    assert P.translate_bounds((5.0, 6.0, 1.0, 2.0), 1, -1) == (6.0, 5.0, 2.0, 1.0)


@pytest.mark.parametrize(
    "point, start, end, expected",
    [
        ((0.0, 5.0), (0.0, 0.0), (0.0, 1e-9), 5.0),  # short segment: from the start
        ((5.0, 4.0), (0.0, 0.0), (2.0, 0.0), 5.0),  # beyond the end
        ((-3.0, 4.0), (0.0, 0.0), (2.0, 0.0), 5.0),  # before the start
        ((1.0, 2.0), (0.0, 0.0), (2.0, 0.0), 2.0),
    ],
)
def test_point_line_distance(point, start, end, expected):
    assert P.point_line_distance(point, start, end) == expected


# ---- calls through to the polygon core --------------------------------------


def test_point_inside_takes_the_point_first():
    assert P.is_point_inside_polygon((0.5, 0.5), SQUARE) is True
    assert P.is_point_inside_polygon(polygon=SQUARE, point=(1.5, 0.5)) is False


def test_transform_results_and_forms():
    assert P.flip_polygon([(0.0, 1.0)], True, False) == [(-0.0, 1.0)]
    assert P.flip_polygons([[(1, 2)], []], False, True) == [[(1.0, -2.0)], []]
    assert P.translate_polygon([(1, 2)], 1, 1) == [(2.0, 3.0)]
    assert P.translate_polygons([[(1, 2)]], dx=1, dy=-2) == [[(2.0, 0.0)]]
    ((x, y),) = P.rotate_polygon([(1.0, 0.0)], 90)
    assert (x, y) == (math.cos(math.pi / 2), 1.0)
    assert P.rotate_polygons([[(1.0, 0.0)]], 180) == [P.rotate_polygon([(1.0, 0.0)], 180)]
    assert P.get_polygon_centroid(SQUARE) == (0.5, 0.5)
    assert P.get_polygon_convex_hull([(0, 0), (1, 1), (2, 0), (1, 0.2), (1, 2)]) == [
        (0.0, 0.0),
        (2.0, 0.0),
        (1.0, 2.0),
    ]
    assert P.get_polygon_edges([(0, 0), (1, 0)]) == [((0.0, 0.0), (1.0, 0.0)), ((1.0, 0.0), (0.0, 0.0))]
    assert P.normalize_polygons([[(2, 3), (4, 5)], [(1, 7)]]) == ([[(1.0, 0.0), (3.0, 2.0)], [(0.0, 4.0)]], 1.0, 3.0)


@pytest.mark.parametrize(
    "kwargs, expected",
    [({}, [(2.0, 4.0)]), ({"scale_y": None}, [(2.0, 4.0)]), ({"scale_y": 3}, [(2.0, 6.0)])],
)
def test_scale_y_none_means_scale(kwargs, expected):
    assert P.scale_polygon([(1, 2)], 2, **kwargs) == expected


def test_results_are_new_lists_of_float_tuples():
    src = [[1, 2], (3, 4), (5, 6)]
    out = P.translate_polygon(src, 0, 0)
    assert out == [(1.0, 2.0), (3.0, 4.0), (5.0, 6.0)]
    assert all(type(p) is tuple and all(type(v) is float for v in p) for p in out)
    assert src == [[1, 2], (3, 4), (5, 6)]


# ---- argument forms ----------------------------------------------------------


def test_point_list_forms():
    ring = [(0, 0), (1.0, 0.0, 7.0), [1, 1, 9, 9], iter((0, 1))]
    assert P.get_polygon_area(ring) == 1.0
    assert P.get_polygon_area(tuple(SQUARE)) == 1.0
    arr = np.array([[0, 0, 5], [1, 0, 5], [1, 1, 5], [0, 1, 5]], dtype=float)
    assert P.get_polygon_area(arr) == 1.0
    assert P.get_polygon_bounds(arr[::-1]) == (0.0, 0.0, 1.0, 1.0)


def test_polygon_list_forms():
    polygons = (p for p in [SQUARE, np.array(SQUARE)[:, :2], [[2, 2], [3, 3]]])
    assert P.get_polygon_group_bounds(polygons) == (0.0, 0.0, 3.0, 3.0)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: P.get_polygon_area("ab"), TypeError, "argument 'polygon': "),
        (lambda: P.get_polygon_area(p for p in SQUARE), TypeError, "argument 'polygon': .*Sequence"),
        (lambda: P.get_polygon_area(5), TypeError, "argument 'polygon': "),
        (lambda: P.get_polygon_area([(0, 0), (1,)]), ValueError, "^expected a sequence of 2 or 3 floats$"),
        (lambda: P.get_polygons_intersection(SQUARE, "ab"), TypeError, "argument 'poly2': "),
        (lambda: P.polygons_intersect(SQUARE, SQUARE, None), TypeError, "argument 'min_area': "),
        (lambda: P.offset_polygon(SQUARE, None), TypeError, "argument 'offset': "),
        (lambda: P.offset_polygon(SQUARE, "1"), TypeError, "argument 'offset': "),
        (lambda: P.flip_polygon(SQUARE, 1, False), TypeError, "argument 'flip_h': "),
        (lambda: P.is_point_inside_polygon([0.5, 0.5], SQUARE), TypeError, "argument 'point': "),
        (lambda: P.point_line_distance((0, 0), (0, 0, 0), (1, 1)), ValueError, "^expected tuple of length 2, but got tuple of length 3$"),
        (lambda: P.translate_bounds((0, 0, 1), 0, 0), ValueError, "expected tuple of length 4"),
        (lambda: P.scale_polygon(SQUARE, None), TypeError, "argument 'scale': "),
        (lambda: P.get_polygon_area(), TypeError, "missing 1 required positional argument: 'polygon'"),
        (lambda: P.clean_polygon(SQUARE, 0.1, 3), TypeError, "takes from 1 to 2 positional arguments but 3 were given"),
    ],
)
def test_argument_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


@pytest.mark.parametrize(
    "call",
    [
        lambda: P.get_polygons_union([SQUARE, [(0, 0), "x"]]),
        lambda: P.get_polygon_group_bounds([[(0, 0)], [5]]),
        lambda: P.normalize_polygons(["ab"]),
    ],
)
def test_polygon_list_errors_carry_no_prefix(call):
    with pytest.raises(TypeError, match="^polygon elements must be \\(x, y\\) tuples or numpy array$"):
        call()


def test_polygon_list_that_is_not_iterable():
    with pytest.raises(TypeError) as info:
        P.get_polygons_union(5)
    assert not str(info.value).startswith("argument")


@pytest.mark.parametrize(
    "call",
    [
        lambda: P.flip_polygons(5, 1, True),
        lambda: P.rotate_polygons(5, None),
        lambda: P.translate_polygons(5, 0.0, "x"),
    ],
)
def test_scalars_of_list_transforms_are_converted_first(call):
    # The polygon list is bad too, but the scalar's error is the one raised.
    with pytest.raises(TypeError, match="^argument '(flip_h|angle|dy)': "):
        call()


def test_tolerance_none_cleans_at_the_default():
    ring = [(0.0, 0.0), (0.5, 5e-7), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    assert P.clean_polygon(ring) == SQUARE
    assert P.clean_polygon(ring, None) == SQUARE
    assert P.clean_polygon(ring, 1e-8) == ring

