import math

import pytest

from vardel.shape import circle


NAN = float("nan")
S3 = math.sqrt(3.0) / 2.0


@pytest.mark.parametrize(
    "c1, r1, c2, r2, expected",
    [
        ((0, 0), 1, (2, 0), 1, [(1.0, 0.0), (1.0, 0.0)]),  # touching: the point twice
        ((0, 0), 1, (1, 0), 1, [(0.5, -S3), (0.5, S3)]),
        ((0, 0), 1, (0, 1), 1, [(S3, 0.5), (-S3, 0.5)]),  # order follows the centre line
        ((0, 0), 3, (0, 0), 3, []),  # concentric
        ((0, 0), 1, (3, 0), 1, []),  # apart
        ((0, 0), 5, (1, 0), 1, []),  # one inside the other
        ((0, 0), 5, (4, 0), 1, [(5.0, 0.0), (5.0, 0.0)]),  # touching from inside
        ((0, 0), NAN, (1, 0), 1, [(NAN, NAN), (NAN, NAN)]),  # NaN flows through
    ],
)
def test_get_circle_circle_intersections(c1, r1, c2, r2, expected):
    points = circle.get_circle_circle_intersections(c1, r1, c2, r2)
    assert len(points) == len(expected)
    for got, want in zip(points, expected):
        assert type(got) is tuple
        assert got == pytest.approx(want, abs=1e-12, nan_ok=True)


@pytest.mark.parametrize(
    "center, radius, rect, inside, intersects",
    [
        ((5, 5), 5, (0, 0, 10, 10), True, False),  # touching the sides from inside
        ((5, 5), 6, (0, 0, 10, 10), False, True),
        ((5, 5), 5, (4, 4, 6, 6), False, False),  # the rect lies inside the circle
        ((5, 5), 5, (20, 20, 30, 30), False, False),  # too far
        ((0, 0), 1, (1, -1, 2, 1), False, True),  # touching a side from outside
        ((5, 5), 1, (0, 0, 10, 10), True, False),
        ((12, 5), 3, (0, 0, 10, 10), False, True),
        ((5, 5), NAN, (0, 0, 10, 10), False, True),
    ],
)
def test_circle_against_rect(center, radius, rect, inside, intersects):
    assert circle.is_circle_inside_rect(center, radius, rect) is inside
    assert circle.does_circle_intersect_rect(center, radius, rect) is intersects


@pytest.mark.parametrize(
    "p1, p2, center, radius, expected",
    [
        ((-5, 1), (5, 1), (0, 0), 1.0, True),  # tangent
        ((-5, 2), (5, 2), (0, 0), 1.0, False),
        ((2, 0), (5, 0), (0, 0), 2.0, True),  # end exactly on the circle
        ((3, 0), (5, 0), (0, 0), 2.0, False),
        ((0, 0), (0, 0), (0, 0), 0.0, True),  # zero-length segment at the centre
    ],
)
def test_line_segment_intersects_circle(p1, p2, center, radius, expected):
    assert circle.line_segment_intersects_circle(p1, p2, center, radius) is expected


@pytest.mark.parametrize(
    "point, center, radius, expected",
    [
        ((3, 4), (0, 0), 10, (6.0, 8.0)),
        ((4, 5), (1, 1), 10, (7.0, 9.0)),
        ((3, 4), (0, 0), -10, (-6.0, -8.0)),  # a negative radius goes through the centre
        ((0, 0), (0, 0), 10, None),
        ((1e-10, 0), (0, 0), 10, None),
    ],
)
def test_project_point_onto_circle(point, center, radius, expected):
    result = circle.project_point_onto_circle(point, center, radius)
    if expected is None:
        assert result is None
    else:
        assert result == pytest.approx(expected)


@pytest.mark.parametrize(
    "call, error, match",
    [
        (lambda: circle.get_circle_circle_intersections([0, 0], 1, (1, 0), 1), TypeError, "^argument 'c1': "),
        (lambda: circle.get_circle_circle_intersections((0, 0), "1", (1, 0), 1), TypeError, "^argument 'r1': "),
        (lambda: circle.is_circle_inside_rect((0, 0), 1, (0, 0, 1)), ValueError,
         "^expected tuple of length 4, but got tuple of length 3$"),
        (lambda: circle.does_circle_intersect_rect((0, 0), None, (0, 0, 1, 1)), TypeError, "^argument 'radius': "),
        (lambda: circle.line_segment_intersects_circle((0, 0), (1, 0), (0, 0, 0), 1), ValueError,
         "^expected tuple of length 2, but got tuple of length 3$"),
        (lambda: circle.project_point_onto_circle((0, 0), (0, 0)), TypeError, "missing 1 required positional"),
    ],
)
def test_argument_errors(call, error, match):
    with pytest.raises(error, match=match):
        call()
