"""Duplicate segments, gap closing, segment keys and the small point tests:
path.remove_duplicate_segments, path.close_geometry_gaps, Geometry.cleanup,
Geometry.close_gaps, path._get_segment_key, path._are_segments_equal,
path._are_points_equal, path.is_clockwise and path.remove_duplicates."""

import math

import numpy as np
import pytest

from vardel import Geometry, path

from helpers import ARC, BEZIER, INTERNAL_ERROR, L, LINE, M, MOVE, geometry, row, rows_of  # noqa: E402


# The arc from (1, 0) about the origin to (-1, 0), counter-clockwise.
HALF = row(ARC, -1, 0, 0, -1, 0, 0)
CURVE = row(BEZIER, 3, 0, 0, 1, 1, 2, 1)


# remove_duplicate_segments ------------------------------------------------------

@pytest.mark.parametrize("rows,expected", [
    # A Line that retraces an earlier one at the end of the path is dropped.
    ([M(0, 0), L(1, 0), L(0, 0), L(1, 0)], [M(0, 0), L(1, 0), L(0, 0)]),
    # In mid-path it leaves a Move to its end, so the next row still starts there.
    ([M(0, 0), L(1, 0), L(0, 0), L(1, 0), L(1, 1)],
     [M(0, 0), L(1, 0), L(0, 0), M(1, 0), L(1, 1)]),
    # A run of dropped rows leaves one Move, to the end of the last of them.
    ([M(0, 0), L(1, 0), L(0, 0), L(1, 0), L(0, 0), L(0, 1)],
     [M(0, 0), L(1, 0), L(0, 0), M(0, 0), L(0, 1)]),
    # Followed by a Move, it is simply dropped.
    ([M(0, 0), L(1, 0), L(0, 0), L(1, 0), M(5, 5), L(6, 5)],
     [M(0, 0), L(1, 0), L(0, 0), M(5, 5), L(6, 5)]),
    # Same end point, different start: a different segment, kept.
    ([M(0, 0), L(1, 0), L(1, 1), L(1, 0), L(2, 0)], [M(0, 0), L(1, 0), L(1, 1), L(1, 0), L(2, 0)]),
    # A zero-length Line does not repeat the Line that led to its point.
    ([M(0, 0), L(1, 0), L(1, 0)], [M(0, 0), L(1, 0), L(1, 0)]),
    # The rows are compared within a subpath only.
    ([M(0, 0), L(1, 0), M(0, 0), L(1, 0)], [M(0, 0), L(1, 0), M(0, 0), L(1, 0)]),
    # Rows before the first Move are a subpath of their own, drawn from the origin.
    ([L(1, 0), L(0, 0), L(1, 0), M(0, 0), L(1, 0)], [L(1, 0), L(0, 0), M(0, 0), L(1, 0)]),
])
def test_remove_duplicate_segments(rows, expected):
    assert rows_of(path.remove_duplicate_segments(rows)) == expected
    g = geometry(rows)
    assert g.cleanup(1e-6) is g
    assert rows_of(g.data) == expected


def test_equal_arcs_from_the_same_start():
    rows = [M(1, 0), HALF, L(1, 0), HALF]
    assert rows_of(path.remove_duplicate_segments(rows, 1e-6)) == rows[:3]
    # The arc's flag is compared strictly: never a repeat at tolerance 0.
    assert rows_of(path.remove_duplicate_segments(rows, 0.0)) == rows


def test_arcs_with_equal_keys_from_different_starts_are_different_circles():
    # Both end at (-1, 0) with offset (-1, 0): centres (0, 0) and (0, 2).
    rows = [M(1, 0), HALF, L(1, 2), HALF]
    assert rows_of(path.remove_duplicate_segments(rows, 1e-6)) == rows


def test_arc_direction_and_offset_tell_arcs_apart():
    other_way = row(ARC, -1, 0, 0, -1, 0, 1)
    rows = [M(1, 0), HALF, L(1, 0), other_way]
    assert rows_of(path.remove_duplicate_segments(rows, 1e-6)) == rows


def test_equal_beziers():
    rows = [M(0, 0), CURVE, L(0, 0), CURVE, L(5, 5)]
    assert rows_of(path.remove_duplicate_segments(rows, 1e-6)) == [M(0, 0), CURVE, L(0, 0), M(3, 0), L(5, 5)]
    assert rows_of(path.remove_duplicate_segments(rows, 0.0)) == rows


def test_tolerance_bounds():
    near = [M(0, 0), L(1, 0), L(0, 0), L(1 + 1.5e-6, 1e-6)]
    assert rows_of(path.remove_duplicate_segments(near)) == near  # 1.5e-6 > 1e-6
    assert rows_of(path.remove_duplicate_segments(near, 2e-6)) == near[:3]
    exact = [M(0, 0), L(1, 0), L(0, 0), L(1, 0)]
    assert rows_of(path.remove_duplicate_segments(exact, 0.0)) == exact[:3]  # Lines match at 0
    assert rows_of(path.remove_duplicate_segments(exact, -1.0)) == exact  # nothing matches


def test_repeats_of_a_dropped_row_compare_with_the_kept_one():
    rows = [M(0, 0), L(1, 0), L(0, 0), L(1, 0), L(0, 0), L(1, 0)]
    once = path.remove_duplicate_segments(rows)
    assert rows_of(once) == [M(0, 0), L(1, 0), L(0, 0)]
    assert rows_of(path.remove_duplicate_segments(once)) == rows_of(once)


def test_nan_rows_are_never_repeats():
    rows = [M(0, 0), L(math.nan, 0), L(0, 0), L(math.nan, 0)]
    out = path.remove_duplicate_segments(rows)
    assert out.shape == (4, 8)


def test_remove_duplicate_segments_none_empty_and_forms():
    assert path.remove_duplicate_segments(None) is None
    empty = path.remove_duplicate_segments([])
    assert empty.shape == (0, 0) and empty.dtype == np.float64
    rows = [M(0, 0), L(1, 0), L(0, 0), L(1, 0)]
    from_array = path.remove_duplicate_segments(np.array(rows))
    assert rows_of(from_array) == rows_of(path.remove_duplicate_segments(rows))
    assert rows_of(path.remove_duplicate_segments([r[:3] for r in rows])) == rows[:3]


def test_remove_duplicate_segments_errors():
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        path.remove_duplicate_segments([], None)
    with pytest.raises(TypeError, match="^argument 'data': "):
        path.remove_duplicate_segments("ab")
    with pytest.raises(INTERNAL_ERROR, match='^invalid command: "unknown command type: 9"$'):
        path.remove_duplicate_segments([M(0, 0), row(9, 1, 0)])


# Geometry.cleanup -------------------------------------------------------------------

def test_cleanup_keeps_last_move_to_and_flag():
    g = geometry([M(0, 0), L(1, 0), L(0, 0), L(1, 0)], last_move_to=(7.0, 8.0, 9.0),
                 uniform_scalable=False)
    g.cleanup(1e-6)
    assert len(g) == 3 and g.last_move_to == (7.0, 8.0, 9.0) and g.uniform_scalable is False
    empty = Geometry()
    assert empty.cleanup(1e-6) is empty and len(empty) == 0


def test_cleanup_argument_and_row_errors():
    g = geometry([M(0, 0), row(7, 1, 0)])
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        g.cleanup(None)
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'tolerance'"):
        g.cleanup()
    with pytest.raises(INTERNAL_ERROR, match="^invalid command"):
        g.cleanup(1e-6)
    assert len(g) == 2  # unchanged


def test_self_returning_editors_report_a_conflict_as_internal_error():
    g = geometry([M(0, 0), L(1, 0)])

    class Reenters:
        def __init__(self, call):
            self.call = call

        def __float__(self):
            self.call()
            return 0.0

    for call in (lambda: g.cleanup(1e-6), lambda: g.close_gaps(0.5)):
        # move_to holds g's writer borrow while it converts x.
        with pytest.raises(INTERNAL_ERROR, match="^Already borrowed"):
            g.move_to(Reenters(call), 0.0)
    assert len(g) == 2


# close_gaps -------------------------------------------------------------------------

@pytest.mark.parametrize("rows,tolerance,expected", [
    # The last point snaps onto the first.
    ([M(0, 0), L(1, 0), L(1, 1), L(0, 1e-7)], 1e-6, [M(0, 0), L(1, 0), L(1, 1), L(0, 0)]),
    # A Move that barely moves becomes a zero-length Line from the previous point.
    ([M(0, 0), L(1, 0), M(1, 1e-7), L(2, 0)], 1e-6, [M(0, 0), L(1, 0), L(1, 0), L(2, 0)]),
    # At tolerance 0 nothing changes; only the magnitude of the tolerance matters.
    ([M(0, 0), L(1, 0), L(1, 1), L(0, 0)], 0.0, [M(0, 0), L(1, 0), L(1, 1), L(0, 0)]),
    ([M(0, 0), L(1, 0), L(1, 1), L(0, 1e-7)], -1e-6, [M(0, 0), L(1, 0), L(1, 1), L(0, 0)]),
    # Gaps are measured in 3-D.
    ([M(0, 0), L(1, 0), L(0, 0, 1e-5)], 1e-6, [M(0, 0), L(1, 0), L(0, 0, 1e-5)]),
    # Rows before the first Move share a range with that Move's subpath.
    ([L(1, 0), M(5, 5), L(1, 1e-7)], 1e-6, [L(1, 0), M(5, 5), L(1, 0)]),
    # A single row is copied as it is, even with an unknown type code.
    ([row(9, 1, 2)], 1e-6, [row(9, 1, 2)]),
])
def test_close_gaps(rows, tolerance, expected):
    g = geometry(rows, last_move_to=(3.0, 3.0, 3.0))
    out = path.close_geometry_gaps(g, tolerance)
    assert out is not g and rows_of(out.data) == expected
    assert out.last_move_to == (3.0, 3.0, 3.0)
    assert rows_of(g.data) == rows  # the caller's object is not changed
    assert g.close_gaps(tolerance) is g and rows_of(g.data) == expected


def circle_rows(radius, clockwise=False):
    """A circle about the origin from (radius, 0): a Move and two half arcs."""
    flag = 1.0 if clockwise else 0.0
    return [M(radius, 0), row(ARC, -radius, 0, 0, -radius, 0, flag), row(ARC, radius, 0, 0, radius, 0, flag)]


@pytest.mark.parametrize("rows,expected", [
    # A washer: the inner circle's Move lies 0.3 from the outer circle's end,
    # but the outer circle is closed, so the Move stays.
    (circle_rows(10.0) + circle_rows(9.7, clockwise=True), None),
    # Closed only after the snap: still closed, so the Move after it stays.
    ([M(0, 0), L(1, 0), L(1, 1), L(0, 0.2), M(0.1, 0.1), L(3, 3)],
     [M(0, 0), L(1, 0), L(1, 1), L(0, 0), M(0.1, 0.1), L(3, 3)]),
    # An open stroke: the Move within the tolerance is joined to it.
    ([M(0, 0), L(5, 0), M(5.3, 0), L(9, 0)], [M(0, 0), L(5, 0), L(5, 0), L(9, 0)]),
    # A range of one row counts as open.
    ([M(0, 0), M(0.2, 0), L(9, 0)], [M(0, 0), L(0, 0), L(9, 0)]),
])
def test_close_gaps_keeps_the_move_after_a_closed_range(rows, expected):
    g = geometry(rows)
    assert g.close_gaps() is g
    assert rows_of(g.data) == (rows if expected is None else expected)


def test_close_gaps_keeps_a_washer_whole():
    g = geometry(circle_rows(10.0) + circle_rows(9.7, clockwise=True))
    g.close_gaps()
    assert g.area() == pytest.approx(18.5668, abs=1e-4)  # pi (10^2 - 9.7^2), flattened at 0.1
    contours = g.split_into_contours()
    assert len(contours) == 2 and all(c.is_closed() for c in contours)


def test_close_gaps_rewrites_curves_from_their_decoded_form():
    arc = row(ARC, 1e-7, 0, 0, 5, 6, 0.5, 9)  # flag 0.5 reads as set; column 7 is dropped
    rows = [M(0, 0), L(1, 0), arc]
    out = path.close_geometry_gaps(geometry(rows), 1e-6)
    assert rows_of(out.data)[2] == row(ARC, 0, 0, 0, 5, 6, 1, 0)
    bez = row(BEZIER, 1e-7, 0, 0, 1, 2, 3, 4)
    out = path.close_geometry_gaps(geometry([M(0, 0), bez]), 1e-6)
    assert rows_of(out.data)[1] == row(BEZIER, 0, 0, 0, 1, 2, 3, 4)


def test_close_gaps_compares_with_the_previous_row_of_the_copy():
    # Row 2 compares with row 1 as the first pass left it, not with the output.
    rows = [M(0, 0), M(1e-7, 0), M(2e-7, 0), L(1, 0)]
    out = path.close_geometry_gaps(geometry(rows), 1.5e-7)
    assert rows_of(out.data) == [M(0, 0), L(0, 0), L(1e-7, 0), L(1, 0)]


def test_close_gaps_default_tolerance():
    rows = [M(0, 0), L(1, 0), L(0, 0.4)]
    a, b = geometry(rows), geometry(rows)
    a.close_gaps()
    b.close_gaps(None)
    assert rows_of(a.data) == rows_of(b.data) == [M(0, 0), L(1, 0), L(0, 0)]


INF, NAN = math.inf, math.nan


@pytest.mark.parametrize("rows,tolerance,expected", [
    # A stroke shorter than the tolerance stays, and the chain it starts is joined.
    ([M(0, 0), L(0.1, 0), M(0.1, 0), L(5, 0)], 0.5, [M(0, 0), L(0.1, 0), L(0.1, 0), L(5, 0)]),
    ([M(5, 0), L(0.1, 0), M(0.1, 0), L(0, 0)], 0.5, [M(5, 0), L(0.1, 0), L(0.1, 0), L(0, 0)]),
    # Back and forth within the tolerance is a stroke; out beyond it and back is a gap.
    ([M(0, 0), L(0.3, 0), L(0.1, 0)], 0.5, None),
    ([M(0, 0), L(1, 0), L(0.1, 0)], 0.5, [M(0, 0), L(1, 0), L(0, 0)]),
    # A triangle left 0.1 open.
    ([M(0, 0), L(4, 0), L(2, 3), L(0.1, 0)], 0.5, [M(0, 0), L(4, 0), L(2, 3), L(0, 0)]),
    # One Arc row nearly round, either way; read the short way the same end is a sliver.
    ([M(1, 0), row(ARC, 1, -1e-4, 0, -1, 0, 0)], 0.01, [M(1, 0), row(ARC, 1, 0, 0, -1, 0, 0)]),
    ([M(1, 0), row(ARC, 1, 1e-4, 0, -1, 0, 1)], 0.01, [M(1, 0), row(ARC, 1, 0, 0, -1, 0, 1)]),
    ([M(1, 0), row(ARC, 1, 1e-4, 0, -1, 0, 0)], 0.01, None),
    # Three quarters of a circle of radius 0.2: its ends lie 0.28 apart, its
    # far side 0.4 from its start.
    ([M(0.2, 0), row(ARC, 0, -0.2, 0, -0.2, 0, 0)], 0.5, None),
    ([M(0.2, 0), row(ARC, 0, -0.2, 0, -0.2, 0, 0)], 0.35, [M(0.2, 0), row(ARC, 0.2, 0, 0, -0.2, 0, 0)]),
    # A short Bezier; one whose controls leave the tolerance but whose curve
    # stays 0.45 from its start; one whose loop leaves it.
    ([M(0, 0), row(BEZIER, 0.3, 0, 0, 0.1, 0.1, 0.2, 0.1)], 0.5, None),
    ([M(0, 0), row(BEZIER, 0.1, 0, 0, 0, 0.6, 0.1, 0.6)], 0.5, None),
    ([M(0, 0), row(BEZIER, 0.1, 0, 0, 0, 2, 0.1, 2)], 0.5, [M(0, 0), row(BEZIER, 0, 0, 0, 0, 2, 0.1, 2)]),
    # Reach is measured in 3-D.
    ([M(0, 0, 0), L(0.1, 0, 1), L(0.2, 0, 0)], 0.5, [M(0, 0, 0), L(0.1, 0, 1), L(0, 0, 0)]),
    ([M(0, 0, 0), L(0.1, 0, 0.3), L(0.2, 0, 0)], 0.5, None),
    # A small circle that is closed already stays a contour of its own.
    (circle_rows(0.1) + [M(0.3, 0), L(5, 0)], 0.5, None),
    # An outline snapped shut keeps its own Move after it; the strokes after
    # it are joined.
    ([M(0, 0), L(10, 0), L(10, 10), L(0, 10), L(0, 0.2), M(0.1, 0.1), L(0.3, 0.1), M(0.3, 0.1), L(0.5, 0.1)], 0.5,
     [M(0, 0), L(10, 0), L(10, 10), L(0, 10), L(0, 0), M(0.1, 0.1), L(0.3, 0.1), L(0.3, 0.1), L(0.5, 0.1)]),
    # Points that are not finite are not within any tolerance.
    ([M(0, 0), L(NAN, 0), L(0.1, 0)], 0.5, [M(0, 0), L(NAN, 0), L(0, 0)]),
    ([M(0, 0), L(INF, 0), L(0.1, 0)], 0.5, [M(0, 0), L(INF, 0), L(0, 0)]),
    ([M(NAN, 0), L(0.1, 0)], 0.5, None),
    ([M(0, 0), row(BEZIER, 0.1, 0, 0, INF, 0, 0, 0)], 0.5, [M(0, 0), row(BEZIER, 0, 0, 0, INF, 0, 0, 0)]),
    ([M(0, 0), row(BEZIER, 0.1, 0, 0, NAN, 0, 0, 0)], 0.5, [M(0, 0), row(BEZIER, 0, 0, 0, NAN, 0, 0, 0)]),
    ([M(0, 0), row(ARC, 0.1, 0, 0, NAN, 0, 0)], 0.5, None),
    ([M(0, 0), row(ARC, 0.1, 0, 0, -INF, 0, 0)], 0.5, None),
    # Nothing finite reaches beyond an infinite tolerance; a NaN one matches nothing.
    ([M(0, 0), L(1, 0), L(2, 0)], INF, None),
    ([M(0, 0), L(1, 0), L(0.1, 0)], NAN, None),
])
def test_close_gaps_closes_only_what_reaches_beyond_the_tolerance(rows, tolerance, expected):
    out = path.close_geometry_gaps(geometry(rows), tolerance)
    np.testing.assert_array_equal(out.data, np.array(rows if expected is None else expected))


def strokes(count, length, backwards=False):
    """A line drawn as `count` strokes of `length` end to end, each its own
    Move and Line, from 0 up the x axis or from the far end down."""
    xs = [k * length for k in range(count + 1)]
    if backwards:
        xs.reverse()
    return [r for a, b in zip(xs, xs[1:]) for r in (M(a, 0), L(b, 0))]


@pytest.mark.parametrize("backwards", [False, True])
@pytest.mark.parametrize("count,length", [(100, 0.3), (2000, 0.06), (3, 0.49)])
def test_close_gaps_joins_a_line_drawn_in_short_strokes(count, length, backwards):
    g = geometry(strokes(count, length, backwards))
    assert g.close_gaps() is g
    moves = [r for r in rows_of(g) if r[0] == MOVE]
    assert len(moves) == 1
    # distance() counts the one Move's travel from the origin.
    assert g.distance() - math.hypot(moves[0][1], moves[0][2]) == pytest.approx(count * length)


def random_curve_stroke(rng, kind):
    """A Move to P and one curve row about the size of the tolerance 1.0
    that ends within it of P: an Arc on its circle either way round, or a
    Bezier in 3-D."""
    p = rng.normal(0.0, 3.0, 3) * [1, 1, 0 if kind == ARC else 1]
    if kind == ARC:
        offset = rng.normal(0.0, 0.6, 2)
        turn = rng.uniform(-2.0 * math.pi, 2.0 * math.pi)
        c, s = math.cos(turn), math.sin(turn)
        end = p[:2] + offset - [c * offset[0] - s * offset[1], s * offset[0] + c * offset[1]]
        curve = row(ARC, *end, p[2], *offset, float(turn < 0))
    else:
        end = p + rng.uniform(-0.55, 0.55, 3)
        controls = p[:2] + rng.normal(0.0, 1.2, 4).reshape(2, 2)
        curve = row(BEZIER, *end, *controls.ravel())
    return [M(*p), curve]


@pytest.mark.parametrize("kind", [ARC, BEZIER])
def test_close_gaps_of_a_curve_stroke_agrees_with_its_flattening(kind):
    # Snapped exactly when some vertex of a fine flattening lies 1.0 or
    # farther from the start; strokes within 1e-3 of that are not judged.
    rng = np.random.default_rng(2500 + int(kind))
    judged = {True: 0, False: 0}
    for case in range(400):
        rows = random_curve_stroke(rng, kind)
        if math.dist(rows[0][1:4], rows[1][1:4]) >= 1.0:
            continue
        reach = np.linalg.norm(geometry(rows).linearize(1e-3).data[:, 1:4] - rows[0][1:4], axis=1).max()
        if abs(reach - 1.0) < 1e-3:
            continue
        snapped = rows_of(path.close_geometry_gaps(geometry(rows), 1.0))[1][1:4] == rows[0][1:4]
        assert snapped == (reach > 1.0), (case, rows)
        judged[snapped] += 1
    assert min(judged.values()) > 50, judged


def test_close_geometry_gaps_empty_keeps_record_fields():
    g = geometry([], last_move_to=(1.0, 2.0, 3.0), uniform_scalable=False)
    out = path.close_geometry_gaps(g, 0.1)
    assert out is not g and len(out) == 0
    assert out.last_move_to == (1.0, 2.0, 3.0) and out.uniform_scalable is False


def test_close_geometry_gaps_errors():
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        path.close_geometry_gaps(Geometry(), None)
    with pytest.raises(TypeError, match="^argument 'geometry': 'list' object is not an instance of 'Geometry'$"):
        path.close_geometry_gaps([], 0.1)
    with pytest.raises(INTERNAL_ERROR, match='^invalid command: "unknown command type: 0"$'):
        path.close_geometry_gaps(geometry([M(0, 0), row(0, 1, 1)]), 0.1)


def test_close_geometry_gaps_holds_its_borrow_while_converting_the_tolerance():
    g = geometry([M(0, 0), L(1, 0), L(0, 0.01)])

    class Grows:
        def __float__(self):
            g.line_to(5.0, 5.0)
            return 0.1

    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        path.close_geometry_gaps(g, Grows())
    assert len(g) == 3


# Segment keys -------------------------------------------------------------------------

@pytest.mark.parametrize("r,key", [
    (L(1, 0), ("LINE", (1.0, 0.0, 0.0))),
    (row(ARC, 0, 1, 2, 3, 4, 1.0), ("ARC", (0.0, 1.0, 2.0), (3.0, 4.0), True)),
    (row(ARC, 0, 1, 2, 3, 4, 0.0), ("ARC", (0.0, 1.0, 2.0), (3.0, 4.0), False)),
    (row(ARC, 0, 1, 2, 3, 4, math.nan), ("ARC", (0.0, 1.0, 2.0), (3.0, 4.0), True)),  # NaN is set
    (row(BEZIER, 5, 6, 7, 1, 2, 3, 4), ("BEZIER", (5.0, 6.0, 7.0), (1.0, 2.0), (3.0, 4.0))),
    (M(1, 1), None),
    (row(7, 1, 1), None),
])
def test_get_segment_key(r, key):
    assert path._get_segment_key([M(0, 0), r], 1, 1e-6) == key


def test_get_segment_key_index_and_conversion():
    rows = [M(0, 0), L(1, 0)]
    assert path._get_segment_key(rows, 2, 0.0) is None
    assert path._get_segment_key(rows, 2**64 - 1, 0.0) is None
    assert path._get_segment_key([[2, 1]], 0, 0.0) == ("LINE", (1.0, 0.0, 0.0))
    assert path._get_segment_key(np.array(rows), 1, 0.0) == ("LINE", (1.0, 0.0, 0.0))
    with pytest.raises(OverflowError):
        path._get_segment_key(rows, -1, 0.0)
    with pytest.raises(TypeError, match="^argument 'data': "):
        path._get_segment_key([M(0, 0), ["x"]], 0, 0.0)  # every row is converted
    with pytest.raises(TypeError, match="^argument '_tolerance': "):
        path._get_segment_key(rows, 1, None)


def key_at(r, tolerance=1e-6):
    return path._get_segment_key([M(0, 0), r], 1, tolerance)


@pytest.mark.parametrize("k1,k2,tolerance,expected", [
    # LINE keys as _get_segment_key builds them: one point.
    (key_at(L(1, 0)), key_at(L(1, 0)), 0.0, True),
    (key_at(L(1, 0)), key_at(L(1, 5e-7)), 1e-6, True),
    (key_at(L(1, 0)), key_at(L(1, 2e-6)), 1e-6, False),
    # The two-point LINE form.
    (("LINE", (0, 0, 0), (1, 0, 0)), ("LINE", (0, 0, 0), (1, 0, 0)), 0.0, True),
    (("LINE", (0, 0, 0), (1, 0, 0)), ("LINE", (0, 0, 1), (1, 0, 0)), 0.5, False),
    # Forms that differ never match.
    (("LINE", (1, 0, 0)), ("LINE", (0, 0, 0), (1, 0, 0)), 1.0, False),
    # ARC: the offset is compared strictly.
    (key_at(row(ARC, 0, 1, 0, 3, 4)), key_at(row(ARC, 5e-7, 1, 0, 3, 4)), 1e-6, True),
    (key_at(row(ARC, 0, 1, 0, 3, 4)), key_at(row(ARC, 0, 1, 0, 3, 4)), 0.0, False),
    (key_at(row(ARC, 0, 1, 0, 3, 4, 1)), key_at(row(ARC, 0, 1, 0, 3, 4, 0)), 1.0, False),
    (("ARC", (0, 0), (1, 1), (2, 2), True), ("ARC", (0, 0), (1, 1), (2, 2), True), 1e-6, True),
    # BEZIER: the controls are compared strictly.
    (key_at(CURVE), key_at(CURVE), 1e-6, True),
    (key_at(CURVE), key_at(CURVE), 0.0, False),
    # Kinds.
    (key_at(L(1, 0)), key_at(CURVE), 1e-6, False),
    (("MOVE", (0, 0, 0)), ("MOVE", (0, 0, 0)), 1e-6, False),
    # Lists work as well as tuples; points may be 2-tuples or any iterable.
    (["LINE", [1, 0]], ("LINE", (1.0, 0.0, 0.0)), 0.0, True),
    # A NaN point difference does not fail.
    (("LINE", (math.nan, 0, 0)), ("LINE", (0, 0, 0)), 1e-6, True),
])
def test_are_segments_equal(k1, k2, tolerance, expected):
    assert path._are_segments_equal(k1, k2, tolerance) is expected


@pytest.mark.parametrize("k1,k2,error,message", [
    ((5,), ("LINE",), TypeError, "'int' object is not an instance of 'str'"),
    (("LINE",), (None,), TypeError, "'None' is not an instance of 'str'"),
    (("LINE",), ("LINE",), IndexError, None),  # a LINE key without its point
    # Unless both have four entries an ARC key is read in its five-entry form.
    (("ARC", (0, 0, 0), (1, 1, 0), (1, 1)), ("ARC", (0, 0, 0), (1, 1), (1, 1), True), IndexError, None),
    (("ARC", (0, 0, 0), (1, 1), True), ("ARC", (0, 0, 0), (1, 1), (1, 1), True), TypeError,
     "'bool' object is not an instance of 'tuple'"),
    (("ARC", (0, 0, 0), [1, 1], True), ("ARC", (0, 0, 0), (1, 1), True), TypeError, "not an instance of 'tuple'"),
    (("ARC", (0, 0, 0), (1, 1), 1), ("ARC", (0, 0, 0), (1, 1), True), TypeError, None),
    (("BEZIER", (0,), (1, 1), (2, 2)), ("BEZIER", (0, 0), (1, 1), (2, 2)), ValueError,
     "expected a sequence of 2 or 3 floats"),
    ((), ("LINE",), IndexError, None),
])
def test_are_segments_equal_errors_pass_unprefixed(k1, k2, error, message):
    with pytest.raises(error) as info:
        path._are_segments_equal(k1, k2, 1e-6)
    assert not str(info.value).startswith("argument")
    if message:
        assert message in str(info.value)


def test_are_segments_equal_converts_the_tolerance_first():
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        path._are_segments_equal(5, 6, None)


# Points --------------------------------------------------------------------------------

@pytest.mark.parametrize("p1,p2,tolerance,expected", [
    ((0.0, 0.0, 0.0), (0.1, 0.0, 0.0), 0.1, True),
    ((0.0, 0.0, 0.0), (0.0, 0.0, 0.2), 0.1, False),
    ((0.0, 0.0, 0.0), (0.0, 0.0, 0.0), 0.0, True),
    ((math.nan, 0.0, 0.0), (0.0, 0.0, 0.0), 0.0, True),
])
def test_are_points_equal(p1, p2, tolerance, expected):
    assert path._are_points_equal(p1, p2, tolerance) is expected


def test_are_points_equal_wants_strict_3_tuples():
    with pytest.raises(TypeError, match="^argument 'p1': "):
        path._are_points_equal([0.0, 0.0, 0.0], (0.0, 0.0, 0.0), 0.1)
    with pytest.raises(ValueError, match="^expected tuple of length 3, but got tuple of length 2$"):
        path._are_points_equal((0.0, 0.0, 0.0), (0.0, 0.0), 0.1)


@pytest.mark.parametrize("points,expected", [
    ([(0, 0), (0, 1), (1, 1)], True),
    ([(0, 0), (1, 0), (1, 1)], False),
    ([(0, 0), (1, 0), (2, 0)], False),
    ([(0, 0), (0, 1)], False),
    ([], False),
    ([(0, 0), (0, 1), (1, 1), (-5, -5), (3, 9)], True),  # only the first turn counts
    ([(0, 0), (0, math.nan), (1, 1)], False),
    ([[0, 0], [0, 1], [1, 1]], True),
    (np.array([[0.0, 0.0], [0.0, 1.0], [1.0, 1.0]]), True),
    ([(0, 0, 9), (0, 1, 9), (1, 1, 9)], True),
])
def test_is_clockwise(points, expected):
    assert path.is_clockwise(points) is expected


def test_is_clockwise_errors():
    with pytest.raises(TypeError, match="^argument 'points': "):
        path.is_clockwise("abc")
    with pytest.raises(TypeError, match="^argument 'points': "):
        path.is_clockwise(p for p in [(0, 0), (0, 1), (1, 1)])


def test_remove_duplicates():
    points = [(0.0, 0.0), (1.0, 1.0), (0.0, 0.0), (-0.0, 0.0), (math.nan, 0.0), (math.nan, 0.0)]
    out = path.remove_duplicates(points)
    assert out[:2] == [(0.0, 0.0), (1.0, 1.0)] and len(out) == 4
    assert all(math.isnan(p[0]) for p in out[2:])
    assert path.remove_duplicates([]) == []
    assert path.remove_duplicates(((2, 3), (2, 3))) == [(2.0, 3.0)]


@pytest.mark.parametrize("points", [
    [[0.0, 0.0], [1.0, 1.0]],
    np.array([[0.0, 0.0], [1.0, 1.0]]),
    "ab",
])
def test_remove_duplicates_wants_tuples(points):
    with pytest.raises(TypeError, match="^argument 'points': "):
        path.remove_duplicates(points)


def test_remove_duplicates_tuple_length():
    with pytest.raises(ValueError, match="^expected tuple of length 2, but got tuple of length 3$"):
        path.remove_duplicates([(0.0, 0.0, 0.0)])


# remove_duplicate_segments against the rule itself, row by row ----------------------

def reference_remove_duplicate_segments(rows, tolerance):
    """Every kept drawing row of the subpath compared in turn."""
    out, drawn, current, resume_at = [], [], (0.0, 0.0, 0.0), None
    for r in rows:
        code = 0 if math.isnan(r[0]) else int(r[0])
        start, current = current, tuple(r[1:4])
        if code == 1:
            drawn, resume_at = [], None
            out.append(r)
            continue
        if code == 3:
            params, strict = (r[4], r[5], 1.0 if r[6] != 0.0 else 0.0), 2
        elif code == 4:
            params, strict = tuple(r[4:8]), 3
        else:
            params, strict = (), None
        here = (code, start, current, params)

        def retraces(earlier):
            kind, s, e, p = earlier
            if kind != code:
                return False
            if not all(abs(a - b) <= tolerance for a, b in zip(s + e, start + current)):
                return False
            return all((abs(a - b) < tolerance) if k == strict else (abs(a - b) <= tolerance)
                       for k, (a, b) in enumerate(zip(p, params)))

        if any(retraces(e) for e in drawn):
            resume_at = current
            continue
        if resume_at is not None:
            out.append(M(*resume_at))
            resume_at = None
        drawn.append(here)
        out.append(r)
    return out


@pytest.mark.parametrize("seed", range(30))
def test_remove_duplicate_segments_matches_the_rule(seed):
    import random
    rnd = random.Random(seed)
    values = [0.0, 1.0, 1e-7, 1.0 + 5e-7, 2.0, -0.0, 1e17, 1e17 + 16, math.inf, math.nan]
    weights = [8, 8, 2, 2, 4, 1, 1, 1, 1, 1]

    def v():
        return rnd.choices(values, weights)[0]

    rows = []
    for _ in range(rnd.randint(1, 40)):
        kind = rnd.choices([MOVE, LINE, ARC, BEZIER], [1, 8, 2, 2])[0]
        if kind == ARC:
            rows.append(row(ARC, v(), v(), 0, rnd.choice([0.0, 1.0]), rnd.choice([0.0, 1.0]),
                            rnd.choice([0.0, 1.0, 0.5])))
        elif kind == BEZIER:
            rows.append(row(BEZIER, v(), v(), 0, 1, 2, 3, rnd.choice([4.0, 4.0 + 5e-7])))
        else:
            rows.append(row(kind, v(), v(), rnd.choice([0.0, 0.0, 1e-7])))
    for tolerance in (1e-6, 0.0, 16.0, -1.0, math.inf, 1e308):
        expected = reference_remove_duplicate_segments(rows, tolerance)
        got = rows_of(path.remove_duplicate_segments(rows, tolerance))
        assert len(got) == len(expected)
        assert all(np.array_equal(a, b, equal_nan=True) for a, b in zip(got, expected)), tolerance
