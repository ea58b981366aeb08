"""Point containment, centroid, hull, edges and the plain polygon transforms."""

import math

import pytest

import vardel

P = vardel.shape.polygon
NAN = float("nan")
DEG = 0.017453292519943295

UNIT_SQUARE = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
# A "U": the notch between x = 1 and x = 2 is open at the top.
U_SHAPE = [(0, 0), (3, 0), (3, 3), (2, 3), (2, 1), (1, 1), (1, 3), (0, 3)]
# A tiny triangle: its hypotenuse is so short that the raw cross product of a
# point well off it stays below the on-edge threshold.
TINY = [(0.0, 0.0), (1e-5, 0.0), (0.0, 1e-5)]


def signbit(v):
    return math.copysign(1.0, v) < 0


@pytest.mark.parametrize(
    "point, polygon, expected",
    [
        ((0.5, 0.5), UNIT_SQUARE, True),
        ((1.5, 0.5), UNIT_SQUARE, False),  # outside the box
        ((1.0, 0.5), UNIT_SQUARE, True),  # on the right edge
        ((0.0, 0.0), UNIT_SQUARE, True),  # a vertex
        ((0.5, 1e-10), UNIT_SQUARE, True),
        ((0.5, -1e-10), UNIT_SQUARE, False),
        ((0.5, 0.5), UNIT_SQUARE[::-1], True),  # orientation does not matter
        ((0.5, 0.5), [(0, 0), (1, 1)], False),  # fewer than 3 points
        ((NAN, 0.5), UNIT_SQUARE, False),
        ((0.5, NAN), UNIT_SQUARE, False),
        ((1.5, 2.0), U_SHAPE, False),  # in the notch, inside the box
        ((0.5, 2.0), U_SHAPE, True),
        ((2.5, 2.0), U_SHAPE, True),
        ((1.5, 1.0), U_SHAPE, True),  # on the notch's floor
        # the ray runs along a step's horizontal edge, which is skipped; the
        # edge rising to it counts (upper end on the ray), the one leaving it
        # upwards does not (lower end on the ray)
        ((0.5, 1.0), [(0, 0), (2, 0), (2, 1), (3, 1), (3, 3), (0, 3)], True),
        # the ray passes a vertex going from below to above: one crossing
        ((-0.5, 0.0), [(0, -1), (1, 0), (0, 1), (-1, 0)], True),
        # both edges of the grazed vertex lie above the ray: no crossing
        ((-1.0, 0.0), [(0, 0), (2, 2), (-2, 2)], False),
        # both lie below it: two crossings
        ((0.5, 1.0), [(0, 0), (2, 0), (1, 1)], False),
        # the on-edge threshold is on the raw cross product, not a distance
        ((0.6e-5, 0.6e-5), TINY, True),
        # a NaN vertex neither crashes nor widens the box
        ((5.0, 0.5), [(0, 0), (1, 0), (NAN, NAN), (0, 1)], False),
    ],
)
def test_point_inside_polygon(point, polygon, expected):
    assert P.is_point_inside_polygon(point, polygon) is expected


@pytest.mark.parametrize(
    "polygon, expected",
    [
        (UNIT_SQUARE, (0.5, 0.5)),
        (UNIT_SQUARE[::-1], (0.5, 0.5)),
        ([(10, 10), (12, 10), (12, 12), (10, 12)], (11.0, 11.0)),
        ([(0, 0), (3, 0), (0, 3)], (1.0, 1.0)),
        ([(0, 0), (1, 0), (2, 0)], (1.0, 0.0)),  # collinear: vertex mean
        ([(3, 4)], (3.0, 4.0)),
        ([(0, 0), (4, 2)], (2.0, 1.0)),
        ([], (0.0, 0.0)),
    ],
)
def test_centroid(polygon, expected):
    assert P.get_polygon_centroid(polygon) == pytest.approx(expected, abs=1e-12)


def test_centroid_of_tiny_area_is_the_vertex_mean():
    # area 5e-10 lies below 1e-9, so the area formula is not used
    tri = [(0.0, 0.0), (1e-5, 0.0), (0.0, 1e-4)]
    assert P.get_polygon_centroid(tri) == pytest.approx((1e-5 / 3, 1e-4 / 3), rel=1e-12)


@pytest.mark.parametrize(
    "polygon, expected",
    [
        ([(0, 0), (1, 1), (2, 0), (1, 0.2), (1, 2)], [(0, 0), (2, 0), (1, 2)]),
        # clockwise square with a repeated and a collinear point
        (
            [(1, 1), (1, 0), (1, 0), (0.5, 0), (0, 0), (0, 1)],
            [(0, 0), (1, 0), (1, 1), (0, 1)],
        ),
        ([(2, 0), (0, 0), (1, 0)], [(0, 0), (2, 0)]),
        ([(2, 0), (0, 0)], [(2, 0), (0, 0)]),  # two points: unchanged
        ([(5, 5)], [(5, 5)]),
        ([], []),
    ],
)
def test_convex_hull(polygon, expected):
    assert P.get_polygon_convex_hull(polygon) == [tuple(map(float, p)) for p in expected]


def test_convex_hull_of_nan_points_does_not_fail():
    pts = [(NAN, 0.0), (0.0, 0.0), (1.0, NAN), (1.0, 1.0), (NAN, NAN), (0.0, 1.0)] * 20
    hull = P.get_polygon_convex_hull(pts)
    # NaN points have no defined place, but each chain holds at most n points
    assert isinstance(hull, list) and len(hull) <= 2 * len(pts) - 2
    assert all(p in pts or any(map(math.isnan, p)) for p in hull)


@pytest.mark.parametrize(
    "polygon, expected",
    [
        ([], []),
        ([(1, 2)], []),
        ([(0, 0), (1, 0)], [((0, 0), (1, 0)), ((1, 0), (0, 0))]),
        (
            [(0, 0), (1, 0), (0, 1)],
            [((0, 0), (1, 0)), ((1, 0), (0, 1)), ((0, 1), (0, 0))],
        ),
    ],
)
def test_edges(polygon, expected):
    assert P.get_polygon_edges(polygon) == expected


@pytest.mark.parametrize(
    "flip_h, flip_v, expected",
    [
        (True, False, [(-0.0, 1.0), (-2.0, -3.0)]),
        (False, True, [(0.0, -1.0), (2.0, 3.0)]),
        (True, True, [(-0.0, -1.0), (-2.0, 3.0)]),
        (False, False, [(0.0, 1.0), (2.0, -3.0)]),
    ],
)
def test_flip_polygon(flip_h, flip_v, expected):
    result = P.flip_polygon([(0.0, 1.0), (2.0, -3.0)], flip_h, flip_v)
    assert result == expected
    # flipping negates: zero changes its sign bit
    assert signbit(result[0][0]) is flip_h
    assert P.flip_polygons([[(0.0, 1.0), (2.0, -3.0)], []], flip_h, flip_v) == [expected, []]


@pytest.mark.parametrize(
    "scale, scale_y, expected",
    [
        (2.0, None, [(2.0, -4.0), (0.0, 6.0)]),
        (2.0, 0.5, [(2.0, -1.0), (0.0, 1.5)]),
        (-1.0, 1.0, [(-1.0, -2.0), (-0.0, 3.0)]),
    ],
)
def test_scale_polygon(scale, scale_y, expected):
    assert P.scale_polygon([(1.0, -2.0), (0.0, 3.0)], scale, scale_y) == expected


def test_rotate_polygon_uses_degrees():
    c = math.cos(90 * DEG)
    assert c > 0.0  # cos of the float pi/2 is a tiny positive number
    [(x, y)] = P.rotate_polygon([(1.0, 0.0)], 90.0)
    assert (x, y) == (c, 1.0)
    r = 30 * DEG
    pts = [(2.0, 1.0), (-1.0, 3.0)]
    expected = [
        (math.cos(r) * x - math.sin(r) * y, math.cos(r) * y + math.sin(r) * x) for x, y in pts
    ]
    assert P.rotate_polygon(pts, 30.0) == expected
    assert P.rotate_polygons([pts, [], [(1.0, 0.0)]], 30.0) == [
        expected,
        [],
        [(math.cos(r), math.sin(r))],
    ]
    assert P.rotate_polygon([], 45.0) == []


def test_translate_polygon():
    pts = [(1.0, 2.0), (-3.0, 0.5)]
    assert P.translate_polygon(pts, 10.0, -1.0) == [(11.0, 1.0), (7.0, -0.5)]
    assert P.translate_polygons([pts, []], 10.0, -1.0) == [[(11.0, 1.0), (7.0, -0.5)], []]


@pytest.mark.parametrize(
    "polygons, expected",
    [
        (
            [[(2, 3), (4, 5)], [(1, 7)]],
            ([[(1.0, 0.0), (3.0, 2.0)], [(0.0, 4.0)]], 1.0, 3.0),
        ),
        ([[(-2, -3)], []], ([[(0.0, 0.0)], []], -2.0, -3.0)),
        ([[], []], ([[], []], 0.0, 0.0)),
        ([], ([], 0.0, 0.0)),
    ],
)
def test_normalize_polygons(polygons, expected):
    assert P.normalize_polygons(polygons) == expected


def test_normalize_polygons_skips_nan_for_the_minimum():
    moved, min_x, min_y = P.normalize_polygons([[(NAN, 5.0), (2.0, NAN), (3.0, 1.0)]])
    assert (min_x, min_y) == (2.0, 1.0)
    assert math.isnan(moved[0][0][0]) and moved[0][0][1] == 4.0
    assert moved[0][1][0] == 0.0 and math.isnan(moved[0][1][1])
    assert moved[0][2] == (1.0, 0.0)
