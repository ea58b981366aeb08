import math
from collections import namedtuple
from types import SimpleNamespace

import numpy as np
import pytest

import vardel
from vardel.shape import arc


PI = math.pi
TWO_PI = 2.0 * math.pi

MockArc = namedtuple("MockArc", "end center_offset clockwise")

# Quarter circle of radius 10 about the origin, from (10, 0) to (0, 10).
QUARTER_CCW = [3.0, 0.0, 10.0, 0.0, -10.0, 0.0, 0.0, 0.0]
QUARTER_CW = [3.0, 0.0, 10.0, 0.0, -10.0, 0.0, 1.0, 0.0]
START = (10.0, 0.0, 0.0)

ARC_ERROR = "expected a command row or a MockArc-like namedtuple with end, center_offset, clockwise"


def assert_chained(segments, start):
    """Each piece starts exactly where the previous one ended; the first at start."""
    assert segments[0][0] == start
    for prev, cur in zip(segments, segments[1:]):
        assert cur[0] == prev[1]


# ---- linearize_arc ----------------------------------------------------------------

@pytest.mark.parametrize(
    "row, start, resolution, count",
    [
        (QUARTER_CCW, START, 0.1, 158),  # ceil(50 pi)
        (QUARTER_CW, START, 0.1, 472),  # the long way round: ceil(150 pi)
        ([3, 10, 0, 0, -10, 0, 0, 0], START, 1.0, 64),  # full circle: 63 rounded up to even
        ([3, 10, 0, 0, -10, 0, 1, 0], START, 1.0, 64),
        ([3, 10, 0, 0, -10, 0, 0, 0], START, 2.0, 32),  # 32 is already even
        (QUARTER_CCW, START, -1.0, 2),  # a negative resolution gives the minimum
        (QUARTER_CCW, START, float("nan"), 2),
        (QUARTER_CCW, START, 100.0, 2),
        ([3, 0, 20, 0, -10, 0, 0, 0], START, 0.1, 236),  # spiral: mean radius 15
        ([3, 0, 10, 0, -10, 0, float("nan"), 0], START, 0.1, 472),  # NaN flag is clockwise
    ],
)
def test_linearize_arc_segment_counts(row, start, resolution, count):
    segments = arc.linearize_arc(row, start, resolution)
    assert len(segments) == count
    assert_chained(segments, start)


def test_linearize_arc_points_follow_the_circle_and_the_z_ramp():
    row = [3.0, 0.0, 10.0, 5.0, -10.0, 0.0, 0.0, 0.0]
    segments = arc.linearize_arc(row, (10.0, 0.0, 1.0), 0.1)
    n = len(segments)
    for k, (_, (x, y, z)) in enumerate(segments, start=1):
        t = k / n
        assert math.hypot(x, y) == pytest.approx(10.0)
        assert math.atan2(y, x) == pytest.approx(PI / 2 * t, abs=1e-12)
        assert z == pytest.approx(1.0 + 4.0 * t)
    assert segments[-1][1] == pytest.approx((0.0, 10.0, 5.0), abs=1e-12)


def test_linearize_arc_spiral_interpolates_the_radius():
    segments = arc.linearize_arc([3, 0, 20, 0, -10, 0, 0, 0], START, 0.1)
    n = len(segments)
    for k, (_, (x, y, _z)) in enumerate(segments, start=1):
        assert math.hypot(x, y) == pytest.approx(10.0 + 10.0 * k / n)
    assert segments[-1][1] == pytest.approx((0.0, 20.0, 0.0), abs=1e-12)


def test_linearize_arc_full_circle_closes_on_itself():
    segments = arc.linearize_arc([3, 10, 0, 0, -10, 0, 1, 0], START, 1.0)
    assert segments[-1][1] == pytest.approx(START, abs=1e-12)
    # Clockwise: the first piece goes below the x axis.
    assert segments[0][1][1] < 0.0


def formula_points(row, start, resolution):
    """The pieces' end points as the linearizer defines them, for radii that
    are exact in binary (axis-aligned offsets and ends), so the comparison
    can be exact and catches any reordering of the arithmetic."""
    cx, cy = start[0] + row[4], start[1] + row[5]
    r0 = math.hypot(start[0] - cx, start[1] - cy)
    r1 = math.hypot(row[1] - cx, row[2] - cy)
    a0 = math.atan2(start[1] - cy, start[0] - cx)
    a1 = math.atan2(row[2] - cy, row[1] - cx)
    closed = abs(start[0] - row[1]) < 1e-9 and abs(start[1] - row[2]) < 1e-9
    clockwise = row[6] != 0.0
    if closed:
        sweep = -TWO_PI if clockwise else TWO_PI
    else:
        sweep = a1 - a0
        if clockwise and sweep > 1e-9:
            sweep -= TWO_PI
        elif not clockwise and sweep < -1e-9:
            sweep += TWO_PI
    n = max(math.ceil(abs(sweep) * ((r0 + r1) * 0.5) / resolution), 2)
    if closed and n % 2:
        n += 1
    points = []
    for k in range(1, n + 1):
        t = k / n
        angle = a0 + sweep * t
        radius = r0 + (r1 - r0) * t
        points.append((cx + math.cos(angle) * radius, cy + math.sin(angle) * radius,
                       start[2] + (row[3] - start[2]) * t))
    return points


@pytest.mark.parametrize(
    "row, start, resolution",
    [
        ([3, 0, 20, 3, -10, 0, 0, 0], (10.0, 0.0, -1.0), 0.1),  # spiral with a z ramp
        ([3, 0, -7, 0, -10, 0, 1, 0], (10.0, 0.0, 0.0), 0.3),  # clockwise spiral inwards
        ([3, 3, 2, 5, -2, 0, 0, 0], (3.0, 2.0, 1.0), 0.7),  # full circle off the origin
        ([3, -4, 5, 0, -2, 0, 1, 0], (-2.0, 5.0, 0.0), 0.5),  # clockwise half circle
    ],
)
def test_linearize_arc_points_follow_the_formula_exactly(row, start, resolution):
    segments = arc.linearize_arc(row, start, resolution)
    assert [b for _, b in segments] == formula_points(row, start, resolution)
    assert_chained(segments, start)


def test_linearize_arc_zero_radius_is_one_segment_with_z():
    assert arc.linearize_arc([3, 5, 6, 7, 0, 0, 0, 0], (1.0, 2.0, 3.0)) == [
        ((1.0, 2.0, 3.0), (5.0, 6.0, 7.0))
    ]
    # A row of three values is padded: offset (0, 0).
    assert arc.linearize_arc([3, 0, 10], START) == [((10.0, 0.0, 0.0), (0.0, 10.0, 0.0))]


def test_linearize_arc_tiny_sweep_is_not_a_full_turn():
    end_angle = 5e-10  # below the 1e-9 tolerance
    row = [3, 10 * math.cos(end_angle), 10 * math.sin(end_angle), 0, -10, 0, 1, 0]
    assert len(arc.linearize_arc(row, START, 0.1)) == 2


@pytest.mark.parametrize(
    "arc_cmd",
    [
        QUARTER_CCW,
        tuple(QUARTER_CCW),
        np.array(QUARTER_CCW),
        np.repeat(QUARTER_CCW, 2)[::2],  # a strided view
        QUARTER_CCW + [9.0, 9.0, 9.0],  # values past the eighth are ignored
        MockArc((0.0, 10.0, 0.0), (-10.0, 0.0), False),
        SimpleNamespace(end=(0.0, 10.0, 0.0), center_offset=(-10.0, 0.0), clockwise=False),
        vardel.path.PyCommand.Arc((0.0, 10.0, 0.0), (-10.0, 0.0), False),
    ],
)
def test_linearize_arc_accepts_rows_and_arc_objects(arc_cmd):
    assert arc.linearize_arc(arc_cmd, START) == arc.linearize_arc(QUARTER_CCW, START, 0.1)


def test_linearize_arc_reads_any_row_as_an_arc():
    # The type column is not checked.
    line_row = [2.0] + QUARTER_CCW[1:]
    assert arc.linearize_arc(line_row, START) == arc.linearize_arc(QUARTER_CCW, START)


@pytest.mark.parametrize(
    "arc_cmd, start_point, error, message",
    [
        ("abc", (0.0, 0.0, 0.0), TypeError, ARC_ERROR),
        (5, (0.0, 0.0, 0.0), TypeError, ARC_ERROR),
        (MockArc("x", (0.0, 0.0), False), (0.0, 0.0, 0.0), TypeError, None),
        (SimpleNamespace(end=(0.0, 10.0, 0.0)), (0.0, 0.0, 0.0), AttributeError, None),
        (MockArc((0.0, 1.0, 0.0), (0.0, 0.0), 1), (0.0, 0.0, 0.0), TypeError, None),
        (MockArc((0.0, 1.0), (0.0, 0.0), False), (0.0, 0.0, 0.0), ValueError,
         "expected tuple of length 3, but got tuple of length 2"),
        # arc_cmd is converted last: start_point fails first.
        ("abc", (0.0, 0.0), ValueError, "expected tuple of length 3, but got tuple of length 2"),
    ],
)
def test_linearize_arc_command_errors_have_no_prefix(arc_cmd, start_point, error, message):
    with pytest.raises(error) as info:
        arc.linearize_arc(arc_cmd, start_point)
    assert not str(info.value).startswith("argument")
    if message is not None:
        assert str(info.value) == message


def test_linearize_arc_argument_errors():
    with pytest.raises(TypeError, match="^argument 'resolution': "):
        arc.linearize_arc(QUARTER_CCW, START, None)
    with pytest.raises(TypeError, match="^argument 'start_point': "):
        arc.linearize_arc(QUARTER_CCW, [10.0, 0.0, 0.0])


@pytest.mark.parametrize("resolution", [0.0, 1e-300, 5e-324])
@pytest.mark.parametrize(
    "call",
    [
        lambda r: arc.linearize_arc(QUARTER_CCW, START, r),
        lambda r: arc.linearize_arc_from_array(QUARTER_CCW, START, r),
    ],
)
def test_unbounded_segment_counts_are_refused(call, resolution):
    expected = ValueError if resolution == 0.0 else MemoryError
    with pytest.raises(expected):
        call(resolution)


def test_huge_radii_do_not_overflow_the_segment_count():
    # Radius 1e308: the radii's sum overflows, the count itself is small.
    full_circle = [3, 0, 0, 0, 0, 1e308, 0, 0]
    assert len(arc.linearize_arc(full_circle, (0.0, 0.0, 0.0), 1e307)) == 64  # 63 made even
    assert arc.does_arc_intersect_rect((0, 0), (0, 0), (0, 1e308), False, (-1, -1, 1, 1)) is True


def test_zero_resolution_is_harmless_when_nothing_is_swept():
    assert len(arc.linearize_arc([3, 0, 0, 0, 0, 0, 0, 0], (0.0, 0.0, 0.0), 0.0)) == 1


# ---- linearize_arc_from_array ------------------------------------------------------

def test_linearize_arc_from_array_returns_six_float_rows():
    rows = arc.linearize_arc_from_array(QUARTER_CCW + [1.0, 2.0, 3.0], START, 0.1)
    expected = arc.linearize_arc(QUARTER_CCW, START, 0.1)
    assert rows == [list(a) + list(b) for a, b in expected]
    assert all(type(r) is list and len(r) == 6 for r in rows)


def test_linearize_arc_from_array_pads_short_rows():
    assert arc.linearize_arc_from_array([3, 0, 10], START, 0.1) == [[10.0, 0.0, 0.0, 0.0, 10.0, 0.0]]


@pytest.mark.parametrize(
    "args, name",
    [
        (("3, 0, 10", START, 0.1), "data"),
        ((QUARTER_CCW, (10.0, 0.0), 0.1), None),  # length ValueError, no prefix
        ((QUARTER_CCW, START, "0.1"), "max_seg_length"),
        (([3, "x"], START, 0.1), "data"),
    ],
)
def test_linearize_arc_from_array_argument_errors(args, name):
    if name is None:
        with pytest.raises(ValueError, match="expected tuple of length 3"):
            arc.linearize_arc_from_array(*args)
    else:
        with pytest.raises(TypeError, match=f"^argument '{name}': "):
            arc.linearize_arc_from_array(*args)


# ---- angles, bounds, midpoint --------------------------------------------------------

@pytest.mark.parametrize(
    "start, end, center, clockwise, expected",
    [
        ((10, 0), (0, 10), (0, 0), False, (0.0, PI / 2, PI / 2)),
        ((10, 0), (0, 10), (0, 0), True, (0.0, PI / 2, PI / 2 - TWO_PI)),
        ((1, 0), (1, 0), (0, 0), False, (0.0, 0.0, 0.0)),  # equal angles: no sweep either way
        ((1, 0), (1, 0), (0, 0), True, (0.0, 0.0, 0.0)),
        ((0, 1), (0, -1), (0, 0), False, (PI / 2, -PI / 2, PI)),
    ],
)
def test_get_arc_angles(start, end, center, clockwise, expected):
    assert arc.get_arc_angles(start, end, center, clockwise) == pytest.approx(expected)


def test_get_arc_angles_has_no_tolerance():
    end = (math.cos(1e-12), math.sin(1e-12))
    _, _, sweep = arc.get_arc_angles((1.0, 0.0), end, (0.0, 0.0), True)
    assert sweep == pytest.approx(-TWO_PI)


@pytest.mark.parametrize(
    "start, end, offset, clockwise, expected",
    [
        ((10, 0), (0, 10), (-10, 0), False, (0.0, 0.0, 10.0, 10.0)),  # centre at the origin
        ((1, 0), (-1, 0), (-1, 0), False, (-1.0, 0.0, 1.0, 1.0)),
        ((1, 0), (-1, 0), (-1, 0), True, (-1.0, -1.0, 1.0, 0.0)),
        ((0, -1), (0, 1), (0, 1), False, (0.0, -1.0, 1.0, 1.0)),  # passes angle 0
        ((0, 1), (0, -1), (0, -1), True, (0.0, -1.0, 1.0, 1.0)),  # passes angle 0 clockwise
        ((1, 0), (1, 0), (-1, 0), False, (1.0, 0.0, 1.0, 0.0)),  # equal angles at 0
        ((0, 1), (0, 1), (0, -1), True, (0.0, 1.0, 0.0, 1.0)),  # equal angles at pi/2
        ((5, 5), (5, 5), (1, 1), True, (5.0, 5.0, 5.0, 5.0)),
        ((12, 2), (2, 12), (-10, 0), False, (2.0, 2.0, 12.0, 12.0)),  # offset from a non-origin start
    ],
)
def test_get_arc_bounds(start, end, offset, clockwise, expected):
    assert arc.get_arc_bounds(start, end, offset, clockwise) == pytest.approx(expected)


@pytest.mark.parametrize(
    "clockwise, expected",
    [(False, (10 / math.sqrt(2), 10 / math.sqrt(2))), (True, (-10 / math.sqrt(2), -10 / math.sqrt(2)))],
)
def test_get_arc_midpoint(clockwise, expected):
    assert arc.get_arc_midpoint((10, 0), (0, 10), (0, 0), clockwise) == pytest.approx(expected)


def test_get_arc_midpoint_of_equal_angles_is_the_start():
    # The end lies further out on the start's ray: sweep 0, the start radius.
    assert arc.get_arc_midpoint((0, 5), (0, 10), (0, 0), True) == (0.0 + 5 * math.cos(PI / 2), 5.0)


def test_point_arguments_are_strict_tuples():
    with pytest.raises(TypeError, match="^argument 'end': "):
        arc.get_arc_bounds((0, 0), [1, 1], (1, 0), False)
    with pytest.raises(ValueError, match="^expected tuple of length 2, but got tuple of length 3$"):
        arc.get_arc_midpoint((0, 0, 0), (1, 1), (1, 0), False)
    with pytest.raises(TypeError, match="^argument 'clockwise': "):
        arc.get_arc_angles((0, 0), (1, 1), (1, 0), 1)
    assert arc.get_arc_angles((1, 0), (0, 1), (0, 0), np.bool_(False)) == pytest.approx(
        (0.0, PI / 2, PI / 2)
    )


# ---- closest point -------------------------------------------------------------------

@pytest.mark.parametrize(
    "row, query, expected",
    [
        (QUARTER_CCW, (0.0, 0.0), (0.0, (10.0, 0.0), 100.0)),  # at the centre: the start
        (QUARTER_CCW, (20.0, 20.0), (0.5, (10 / math.sqrt(2), 10 / math.sqrt(2)), None)),
        (QUARTER_CCW, (-1.0, 20.0), (1.0, (0.0, 10.0), 101.0)),  # beyond the end
        (QUARTER_CCW, (-5.0, -5.0), (0.0, (10.0, 0.0), 250.0)),  # equidistant: the start
        (QUARTER_CW, (20.0, 20.0), (0.0, (10.0, 0.0), 500.0)),  # outside the clockwise sweep
        (QUARTER_CW, (-20.0, 0.0), (2 / 3, (-10.0, 0.0), 100.0)),
        ([3, 10, 0, 0, 0, 0, 0, 0], (3.0, 4.0), (0.0, (10.0, 0.0), 65.0)),  # zero radius
    ],
)
def test_get_arc_closest_point(row, query, expected):
    t, point, dist_sq = arc.get_arc_closest_point(row, START, *query)
    assert t == pytest.approx(expected[0])
    assert point == pytest.approx(expected[1], abs=1e-9)
    if expected[2] is not None:
        assert dist_sq == pytest.approx(expected[2])
    assert dist_sq == pytest.approx((query[0] - point[0]) ** 2 + (query[1] - point[1]) ** 2)


def test_get_arc_closest_point_on_a_spiral_uses_the_pieces():
    row = [3, 0, 20, 0, -10, 0, 0, 0]
    t, (x, y), dist_sq = arc.get_arc_closest_point(row, START, 0.0, 25.0)
    assert t == pytest.approx(1.0)
    assert (x, y) == pytest.approx((0.0, 20.0), abs=1e-9)
    assert dist_sq == pytest.approx(25.0)
    # The answer lies on one of the pieces: its radius follows t.
    t, (x, y), _ = arc.get_arc_closest_point(row, START, 100.0, 100.0)
    assert 0.0 < t < 1.0
    assert math.hypot(x, y) == pytest.approx(10.0 + 10.0 * t, rel=1e-4)


def nearest_piece_literally(pieces, x, y):
    """(t, point, distance_sq) of the first strictly nearest piece, every
    piece measured as a segment's closest point is."""
    best = None
    for k, ((x0, y0, _), (x1, y1, _)) in enumerate(pieces):
        dx, dy = x1 - x0, y1 - y0
        len_sq = dx * dx + dy * dy
        u = 0.0 if len_sq < 1e-12 else ((x - x0) * dx + (y - y0) * dy) / len_sq
        u = 0.0 if u < 0.0 else 1.0 if u > 1.0 else u
        px, py = x0 + dx * u, y0 + dy * u
        d = (y - py) * (y - py) + (x - px) * (x - px)
        if best is None or d < best[2]:
            best = ((k + u) / len(pieces), (px, py), d)
    return best


@pytest.mark.parametrize("query", [(math.nan, 0.0), (0.0, math.nan), (math.inf, 0.0), (-math.inf, 5.0),
                                   (3.0, -math.inf), (math.inf, math.inf)])
def test_get_arc_closest_point_on_a_spiral_to_a_query_that_is_not_finite(query):
    # The same answer as the walk over every piece, which no piece after the
    # first can win: every squared distance is infinite or NaN.
    row = [3, 0, 20, 0, -10, 0, 0, 0]
    want = nearest_piece_literally(arc.linearize_arc(row, START, 0.1), *query)
    assert repr(arc.get_arc_closest_point(row, START, *query)) == repr(want)


def test_get_arc_closest_point_converts_arc_cmd_last():
    with pytest.raises(TypeError, match="^argument 'x': "):
        arc.get_arc_closest_point("abc", START, "x", 0.0)
    with pytest.raises(TypeError, match=f"^{ARC_ERROR}$"):
        arc.get_arc_closest_point("abc", START, 0.0, 0.0)


# ---- intersection tests --------------------------------------------------------------

@pytest.mark.parametrize(
    "start, end, center, clockwise, rect, expected",
    [
        # Half circle about (1, 0) from (0, 0) to (2, 0): ccw passes the bottom.
        ((0, 0), (2, 0), (1, 0), False, (0.9, -1.05, 1.1, -0.95), True),
        ((0, 0), (2, 0), (1, 0), True, (0.9, -1.05, 1.1, -0.95), False),
        ((0, 0), (2, 0), (1, 0), True, (0.9, 0.95, 1.1, 1.05), True),
        ((0, 0), (2, 0), (1, 0), False, (0.5, -0.5, 1.5, 0.5), False),  # inside the chord
        ((0, 0), (2, 0), (1, 0), False, (5, 5, 6, 6), False),  # box reject
        ((0, 0), (2, 0), (1, 0), False, (2, -1, 3, 1), True),  # touches the end point
        # The centre is absolute: about (1, 0), not (1, 0) + start.
        ((1, 0), (3, 0), (2, 0), False, (1.9, -1.05, 2.1, -0.95), True),
    ],
)
def test_does_arc_intersect_rect(start, end, center, clockwise, rect, expected):
    assert arc.does_arc_intersect_rect(start, end, center, clockwise, rect) is expected


def test_does_arc_intersect_rect_is_bounded_by_the_larger_radius():
    # A spiral from a start radius of 1e-6 out to 1e6: pieces of a tenth of
    # the start radius would need ~1e13 of them.
    spiral = ((0, 0), (1e6, 0), (1e-6, 0), False)
    assert arc.does_arc_intersect_rect(*spiral, (4e5, -1e6, 6e5, 1e-7)) is True
    assert arc.does_arc_intersect_rect(*spiral, (1e5, -1e-6, 2e5, 0.0)) is False


@pytest.mark.parametrize(
    "start, end, center, clockwise, circle_center, radius, expected",
    [
        ((10, 0), (0, 10), (0, 0), False, (10, 0), 0.5, True),  # contains the start
        ((10, 0), (0, 10), (0, 0), False, (0, 10.5), 0.5, True),  # touches the end
        ((10, 0), (0, 10), (0, 0), False, (7, 7), 1.0, True),  # crosses the interior
        ((10, 0), (0, 10), (0, 0), True, (7, 7), 1.0, False),  # outside the clockwise sweep
        ((10, 0), (-10, 0), (0, 0), False, (0, 12), 2.0, True),  # tangent inside the sweep
        ((10, 0), (-10, 0), (0, 0), True, (0, 12), 2.0, False),
        ((10, 0), (0, 10), (0, 0), False, (0, 0), 5.0, False),  # inside the arc's circle
        ((10, 0), (0, 10), (0, 0), False, (0, 0), 20.0, True),  # contains the whole arc
        ((3, 4), (3, 4), (3, 4), False, (3, 5), 1.0, True),  # zero radius: the start decides
        ((3, 4), (3, 4), (3, 4), False, (3, 6), 1.0, False),
    ],
)
def test_does_arc_intersect_circle(start, end, center, clockwise, circle_center, radius, expected):
    assert arc.does_arc_intersect_circle(start, end, center, clockwise, circle_center, radius) is expected


# ---- containment in polygons --------------------------------------------------------

SQUARE = [(0, 0), (10, 0), (10, 10), (0, 10)]


@pytest.mark.parametrize(
    "start, end, offset, clockwise, polygons, expected",
    [
        ((4, 5), (6, 5), (1, 0), False, [SQUARE], True),  # centre (5, 5), radius 1
        ((4, 5), (6, 5), (1, 0), False, [], False),
        # (1, 0) is the centre's offset: radius 1 about (5, 5).
        ((4, 5), (6, 5), (1, 0), False, [[(3, 3), (7, 3), (7, 7), (3, 7)]], True),
        ((1, 5), (9, 5), (4, 0), False, [SQUARE], True),  # bulge reaches y = 1
        ((1, 5), (9, 5), (4, 0), False, [[(0, 0), (10, 0), (10, 8), (0, 8)]], True),
        ((1, 5), (9, 5), (4, 0), True, [[(0, 0), (10, 0), (10, 8), (0, 8)]], False),  # top at y = 9
        # Two halves that together cover every probe.
        ((4, 5), (6, 5), (1, 0), False, [[(0, 0), (5, 0), (5, 10), (0, 10)],
                                          [(5, 0), (10, 0), (10, 10), (5, 10)]], True),
    ],
)
def test_is_arc_inside_polygons(start, end, offset, clockwise, polygons, expected):
    assert arc.is_arc_inside_polygons(start, end, offset, clockwise, polygons) is expected


def test_top_level_is_arc_inside_polygons_reads_the_same_offset():
    args = ((1, 5), (9, 5), (4, 0), True, [[(0, 0), (10, 0), (10, 8), (0, 8)]])
    assert vardel.is_arc_inside_polygons(*args) is arc.is_arc_inside_polygons(*args) is False
    args = ((1, 5), (9, 5), (4, 0), False, [[(0, 0), (10, 0), (10, 8), (0, 8)]])
    assert vardel.is_arc_inside_polygons(*args) is arc.is_arc_inside_polygons(*args) is True


def test_is_arc_inside_polygons_accepts_numpy_polygons():
    assert arc.is_arc_inside_polygons((4, 5), (6, 5), (1, 0), False, [np.array(SQUARE, dtype=float)])


@pytest.mark.parametrize("polygons", [5, [5], [[(0, 0), "x"]]])
def test_is_arc_inside_polygons_errors_have_no_prefix(polygons):
    with pytest.raises(TypeError) as info:
        arc.is_arc_inside_polygons((4, 5), (6, 5), (1, 0), False, polygons)
    assert not str(info.value).startswith("argument")


def test_is_arc_inside_polygons_converts_polygons_last():
    with pytest.raises(TypeError, match="^argument 'clockwise': "):
        arc.is_arc_inside_polygons((4, 5), (6, 5), (1, 0), 0, 5)


# ---- direction and angle utilities -------------------------------------------------

@pytest.mark.parametrize(
    "center, start, mouse, expected",
    [
        ((0, 0), (1, 0), (0, -1), True),
        ((0, 0), (1, 0), (0, 1), False),
        ((0, 0), (1, 0), (2, 0), False),  # collinear
        ((5, 5), (6, 5), (5, 4), True),
        ((0, 0), (1, 0), (float("nan"), 1), False),
    ],
)
def test_get_arc_direction(center, start, mouse, expected):
    assert arc.get_arc_direction(center, start, mouse) is expected


@pytest.mark.parametrize(
    "points, center, expected",
    [
        ([(1, 0), (0, -1), (-1, 0)], (0, 0), True),
        ([(-1, 0), (0, -1), (1, 0)], (0, 0), False),
        ([[1, 0, 9], (0, -1)], (0, 0), True),  # flexible points: lists, extra values dropped
        ([(1, 0)], (0, 0), False),
        ([], (0, 0), False),
        ([(1, 0), (0, -1), (-1, 0)], [0, 0, 0], True),
    ],
)
def test_is_arc_clockwise(points, center, expected):
    assert arc.is_arc_clockwise(points, center) is expected


def test_is_arc_clockwise_argument_errors():
    with pytest.raises(TypeError, match="^argument 'points': "):
        arc.is_arc_clockwise("ab", (0, 0))
    with pytest.raises(ValueError, match="^expected a sequence of 2 or 3 floats$"):
        arc.is_arc_clockwise([(1, 0), [1]], (0, 0))


@pytest.mark.parametrize(
    "angle, expected",
    [
        (-PI / 2, 3 * PI / 2),
        (7.0, 7.0 - TWO_PI),
        (TWO_PI, 0.0),
        (0.0, 0.0),
        (-1e-20, 0.0),  # too small to change 2 pi
    ],
)
def test_normalize_angle(angle, expected):
    assert arc.normalize_angle(angle) == pytest.approx(expected, abs=1e-15)


@pytest.mark.parametrize("angle", [float("nan"), float("inf"), -float("inf")])
def test_normalize_angle_of_non_finite_is_nan(angle):
    assert math.isnan(arc.normalize_angle(angle))


@pytest.mark.parametrize(
    "angle, start, end, clockwise, expected",
    [
        (0.1, 6.0, 0.5, False, True),  # wraps through 0
        (0.1, 6.0, 0.5, True, False),
        (3.0, 6.0, 0.5, True, True),
        (1.0, 1.0, 2.0, False, True),  # inclusive
        (2.0, 1.0, 2.0, False, True),
        (1.5, 1.0, 2.0, True, False),
        (1.5 - TWO_PI, 1.0, 2.0, False, True),  # angles are normalised first
        (1.0, 1.0, 1.0, True, True),  # equal ends: only that angle
        (1.5, 1.0, 1.0, False, False),
        (float("nan"), 1.0, 2.0, False, False),
    ],
)
def test_is_angle_between(angle, start, end, clockwise, expected):
    assert arc.is_angle_between(angle, start, end, clockwise) is expected
