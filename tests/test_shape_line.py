import collections
import math

import pytest

import vardel


line = vardel.shape.line

NAN = float("nan")
INF = float("inf")

UNIT_SQUARE = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]


# ---- segment against segment -------------------------------------------------


@pytest.mark.parametrize(
    "p1, p2, p3, p4, expected",
    [
        # crossing at both midpoints
        ((0, 0), (1, 1), (0, 1), (1, 0), (0.5, 0.5)),
        # end to end: t = 1 and u = 0 both count
        ((0, 0), (1, 1), (1, 1), (2, 0), (1.0, 1.0)),
        # one segment's end on the other's interior
        ((0, 0), (2, 0), (1, 0), (1, 1), (1.0, 0.0)),
        # the lines cross, but outside the second segment
        ((0, 0), (1, 0), (2, -1), (2, 1), None),
        # collinear and overlapping: the determinant is 0
        ((0, 0), (2, 0), (1, 0), (3, 0), None),
        # crossing, but the raw determinant (2e-10) is below 1e-9
        ((0, 0), (1, 0), (0, -1e-10), (1, 1e-10), None),
        # the same shape ten times steeper (determinant 2e-9) does cross
        ((0, 0), (1, 0), (0, -1e-9), (1, 1e-9), (0.5, 0.0)),
        ((0, 0), (1, 1), (0, 1), (NAN, 0), None),
        ((0, 0), (1, 1), (0, 1), (INF, 0), None),
    ],
)
def test_get_line_segment_intersection(p1, p2, p3, p4, expected):
    assert line.get_line_segment_intersection(p1, p2, p3, p4) == expected


@pytest.mark.parametrize(
    "p1, p2, p3, p4, expected",
    [
        ((0, 0), (1, 0), (0.5, -1), (0.5, 1), (0.5, 0.0)),
        # infinite lines: the crossing lies outside both segments
        ((0, 0), (1, 0), (5, 1), (5, 2), (5.0, 0.0)),
        ((0, 0), (1, 1), (0, 1), (1, 2), None),  # parallel
        ((0, 0), (0, 0), (0, 1), (1, 2), None),  # degenerate first line
        # no tolerance: nearly parallel lines meet far away
        ((0, 0), (1, 0), (0, 1), (1, 1 + 1e-12), pytest.approx((-1e12, 0.0), rel=1e-3)),
    ],
)
def test_get_line_line_intersection(p1, p2, p3, p4, expected):
    assert line.get_line_line_intersection(p1, p2, p3, p4) == expected


def test_get_line_line_intersection_nan_gives_a_nan_point_not_none():
    x, y = line.get_line_line_intersection((0, 0), (NAN, 0), (0, 1), (1, 2))
    assert math.isnan(x) and math.isnan(y)


# ---- closest points and distances ------------------------------------------------


@pytest.mark.parametrize(
    "p1, p2, q, expected",
    [
        ((0, 0), (10, 0), (5, 4), (0.5, (5.0, 0.0), 16.0)),
        ((0, 0), (10, 0), (-3, 4), (0.0, (0.0, 0.0), 25.0)),  # clamped at p1
        ((0, 0), (10, 0), (13, 4), (1.0, (10.0, 0.0), 25.0)),  # clamped at p2
        ((2, 2), (2, 2), (5, 6), (0.0, (2.0, 2.0), 25.0)),  # zero length
        ((2, 2), (2, 2 + 1e-7), (5, 6), (0.0, (2.0, 2.0), 25.0)),  # |d|^2 below 1e-12
    ],
)
def test_get_line_segment_closest_point(p1, p2, q, expected):
    assert line.get_line_segment_closest_point(p1, p2, *q) == expected


def test_get_line_segment_closest_point_with_nan_query_returns_nan():
    t, (x, y), dist_sq = line.get_line_segment_closest_point((0, 0), (1, 0), NAN, 0.0)
    assert math.isnan(t) and math.isnan(x) and math.isnan(dist_sq)


@pytest.mark.parametrize(
    "p1, p2, x, y, expected",
    [
        ((0, 0), (1, 0), 5, 3, (5.0, 0.0)),  # not clamped to the segment
        ((0, 0), (2, 2), 2, 0, (1.0, 1.0)),
        ((1, 1), (1, 1), 5, 3, (1.0, 1.0)),  # degenerate line: line_p1
    ],
)
def test_get_line_closest_point(p1, p2, x, y, expected):
    assert line.get_line_closest_point(p1, p2, x, y) == expected


@pytest.mark.parametrize(
    "point, p1, p2, expected",
    [
        ((5, 3), (0, 0), (1, 0), 5.0),  # beyond line_p2: measured to it
        ((-3, 4), (0, 0), (1, 0), 5.0),  # before line_p1
        ((0.5, 3), (0, 0), (1, 0), 3.0),
        ((0, 5), (0, 0), (0, 1e-9), 5.0),  # shorter than 1e-6: from line_p1
    ],
)
def test_get_point_line_distance(point, p1, p2, expected):
    assert line.get_point_line_distance(point, p1, p2) == expected


@pytest.mark.parametrize(
    "point, expected",
    [
        ((0.5, 100), True),  # only the projection is tested
        ((0, 0), True),
        ((1, 0), True),
        ((2, 0), False),
        ((-0.5, 0), False),
        ((NAN, 0), True),
    ],
)
def test_is_point_on_line_segment(point, expected):
    assert line.is_point_on_line_segment(point, (0, 0), (1, 0)) is expected


def test_is_point_on_degenerate_segment_is_always_true():
    assert line.is_point_on_line_segment((7, -3), (1, 1), (1, 1)) is True


# ---- segment against rect and circle ---------------------------------------------


@pytest.mark.parametrize(
    "p1, p2, expected",
    [
        ((0.2, 0.2), (0.8, 0.8), True),  # wholly inside
        ((-1, -1), (2, 2), True),  # corner to corner, both ends outside
        ((-1, 0.5), (2, 0.5), True),  # through two sides
        ((1, 0.5), (2, 0.5), True),  # one end on a side
        ((-1, 0), (1, 2), True),  # touching the corner (0, 1) from outside
        ((2, 0), (0, 2.5), False),  # passes the corner (1, 1) outside
        ((2, 2), (3, 3), False),
        ((NAN, 0.5), (2, 0.5), False),
    ],
)
def test_does_line_segment_intersect_rect(p1, p2, expected):
    assert line.does_line_segment_intersect_rect(p1, p2, (0, 0, 1, 1)) is expected


@pytest.mark.parametrize(
    "p1, p2, radius, expected",
    [
        ((-2, 1), (2, 1), 1.0, True),  # tangent
        ((1, 0), (3, 0), 1.0, True),  # end point exactly on the circle
        ((-2, 1.5), (2, 1.5), 1.0, False),
        ((2, 0), (5, 0), 1.0, False),  # its line would hit; the segment stops short
        ((-0.1, 0), (0.1, 0), 1.0, True),  # wholly inside
        ((0.5, 0.5), (0.5, 0.5), 1.0, True),  # a point inside
        ((-2, 0), (2, 0), NAN, False),
    ],
)
def test_does_line_segment_intersect_circle(p1, p2, radius, expected):
    assert line.does_line_segment_intersect_circle(p1, p2, (0, 0), radius) is expected


# ---- segment parameters against rings --------------------------------------------


@pytest.mark.parametrize(
    "p1, p2, rings, expected",
    [
        # x = 1 at 0.5; x = 0 at 0.0, already listed
        ((0, 0.5), (2, 0.5), [UNIT_SQUARE], [0.0, 0.5, 1.0]),
        ((0, 0.5), (2, 0.5), [], [0.0, 1.0]),
        # rings given out of order along the segment, the last crossing at its end
        (
            (-1, 0.5),
            (3, 0.5),
            [[(2, 0), (3, 0), (3, 1), (2, 1)], UNIT_SQUARE],
            [0.0, 0.25, 0.5, 0.75, 1.0],
        ),
        # the same, run backwards
        (
            (3, 0.5),
            (-1, 0.5),
            [[(2, 0), (3, 0), (3, 1), (2, 1)], UNIT_SQUARE],
            [0.0, 0.25, 0.5, 0.75, 1.0],
        ),
        # y is the dominant axis
        ((0.5, -1), (0.5, 3), [UNIT_SQUARE], [0.0, 0.25, 0.5, 1.0]),
        # the crossing at (0.5, 0.5) lies on the closing edge (1, 1)-(0, 0)
        ((0, 1), (1, 0), [[(0, 0), (1, 0), (1, 1)]], [0.0, 0.5, 1.0]),
        # one-point and empty rings have no edges that count
        ((0, 0.5), (2, 0.5), [[(0.5, 0.5)], []], [0.0, 1.0]),
    ],
)
def test_get_line_segment_polygon_intersections(p1, p2, rings, expected):
    assert line.get_line_segment_polygon_intersections(p1, p2, rings) == expected


@pytest.mark.parametrize(
    "p1, p2, edge_x, expected",
    [
        # The parameter is re-measured along the segment's dominant axis, so it
        # differs in the last bits from the raw crossing parameter t and from
        # the value measured along the other axis.
        ((-8.7, -9.7), (6.7, -4.8), -5.3, 0.22077922077922071),  # x dominant (t ...74)
        ((8.9, 7.6), (9.7, -1.3), 9.0, 0.12499999999999968),  # y dominant (t ...72)
        ((5.0, -10.0), (14.625, -19.625), 7.3, 0.23896103896103904),  # |dx| == |dy|: y (t ...96)
    ],
)
def test_polygon_crossing_parameter_is_measured_on_the_dominant_axis(p1, p2, edge_x, expected):
    ring = [(edge_x, -20.0), (edge_x, 20.0)]
    assert line.get_line_segment_polygon_intersections(p1, p2, [ring]) == [0.0, expected, 1.0]


def test_crossing_through_vertices_is_listed_once():
    # the diagonal passes exactly through the corners (0, 0) and (1, 1), each
    # shared by two edges, and through a two-point ring's two coincident edges
    result = line.get_line_segment_polygon_intersections(
        (-1, -1), (2, 2), [UNIT_SQUARE, [(1.5, 0), (1.5, 3)]]
    )
    assert result == pytest.approx([0.0, 1 / 3, 2 / 3, 2.5 / 3, 1.0])
    assert len(result) == 5


@pytest.mark.parametrize(
    "p1, p2, rings",
    [
        ((0, 0.5), (2, 0.5), [[(1, -INF), (1, INF)]]),
        ((0, 0.5), (INF, 0.5), [UNIT_SQUARE]),
        ((-INF, -INF), (INF, INF), [UNIT_SQUARE]),
        ((-1e308, -1), (1e308, 1), [[(-1, 0), (1, 0)]]),
        ((0, 0.5), (2, 0.5), [[(NAN, 0), (1, 1), (1, 0)]]),
    ],
)
def test_non_finite_coordinates_give_an_ordered_list(p1, p2, rings):
    result = line.get_line_segment_polygon_intersections(p1, p2, rings)
    assert result[0] == 0.0 and result[-1] == 1.0
    assert result == sorted(result)


# ---- argument conversion ------------------------------------------------------------

Pt = collections.namedtuple("Pt", "x y")


def test_points_accept_ints_named_tuples_and_keywords():
    assert line.get_line_segment_intersection(
        Pt(0, 0), Pt(1, 1), p4=(1.0, 0.0), p3=(0, 1)
    ) == (0.5, 0.5)


@pytest.mark.parametrize(
    "call, exc, message",
    [
        # a list is not a point
        (lambda: line.get_line_segment_intersection([0, 0], (1, 1), (0, 1), (1, 0)),
         TypeError, "argument 'p1': "),
        # a 3-tuple fails on its length, without the argument prefix
        (lambda: line.get_point_line_distance((0, 0, 0), (1, 1), (0, 1)),
         ValueError, "^expected tuple of length 2, but got tuple of length 3$"),
        (lambda: line.does_line_segment_intersect_rect((0, 0), (1, 1), (0, 0, 1)),
         ValueError, "^expected tuple of length 4, but got tuple of length 3$"),
        (lambda: line.get_line_segment_closest_point((0, 0), (1, 1), "3", 0.0),
         TypeError, "^argument 'x': "),
        # parameter order: the first failing conversion is the one reported
        (lambda: line.get_line_closest_point((0, 0), [1, 1], None, None),
         TypeError, "^argument 'line_p2': "),
        (lambda: line.does_line_segment_intersect_circle((0, 0), (1, 1), (0, 0), None),
         TypeError, "^argument 'circle_radius': "),
        # a single ring is not a ring list: its items are points, not rings
        (lambda: line.get_line_segment_polygon_intersections((0, 0), (1, 1), [(0, 0), (1, 0), (1, 1)]),
         TypeError, "^argument 'polygon': "),
        # ring items must be strict tuples
        (lambda: line.get_line_segment_polygon_intersections((0, 0), (1, 1), [[[0, 0], [1, 0]]]),
         TypeError, "^argument 'polygon': "),
        (lambda: line.get_line_segment_polygon_intersections((0, 0), (1, 1), ["ab"]),
         TypeError, "^argument 'polygon': "),
        (lambda: line.get_line_segment_polygon_intersections((0, 0), (1, 1), (r for r in [])),
         TypeError, "^argument 'polygon': .*'Sequence'"),
        (lambda: line.get_line_segment_polygon_intersections((0, 0), (1, 1), [[(0, 0, 0)]]),
         ValueError, "^expected tuple of length 2, but got tuple of length 3$"),
        (lambda: line.is_point_on_line_segment((0, 0), (1, 1)),
         TypeError, r"missing 1 required positional argument: 'seg_p2'"),
    ],
)
def test_argument_errors(call, exc, message):
    with pytest.raises(exc, match=message):
        call()
