"""Flattening and linearizing command arrays, and arcs as Bezier rows:
path.flatten_to_points, path.linearize_geometry,
path.convert_arc_to_beziers_from_array and their algo.fitting twins."""

import math

import numpy as np
import pytest

import vardel
from vardel import path
from vardel.algo import fitting

import core_rows
from helpers import ARC, BEZIER, INTERNAL_ERROR, LINE, MOVE, row
from test_algo_simplify import chord_distance_sq

PI = math.pi
K = 4.0 / 3.0 * math.tan(PI / 8.0)  # handle factor of a quarter turn


# A closed path of all four row types: from (10, 0) a quarter arc about the
# origin to (0, 10), a Bezier back to the origin, a Line to the start.
MIXED = [
    row(MOVE, 10.0, 0.0),
    row(ARC, 0.0, 10.0, 0.0, -10.0, 0.0, 0.0),
    row(BEZIER, 0.0, 0.0, 0.0, -3.0, 5.0, 3.0, 2.0),
    row(LINE, 10.0, 0.0),
]


def arc_pieces(sweep, r0, r1, step, full=False):
    """Pieces of the arc linearizer: at least 2, even for a full circle."""
    n = math.ceil(abs(sweep) * ((r0 + r1) * 0.5) / step)
    n = max(2, n)
    if full and n % 2:
        n += 1
    return n


def bezier_pieces(p0, p1, p2, p3, step):
    """max(2, ceil(L / step)), L the control-polygon length in x and y."""
    length = math.hypot(p2[0] - p3[0], p2[1] - p3[1]) + (
        math.hypot(p1[0] - p2[0], p1[1] - p2[1]) + math.hypot(p0[0] - p1[0], p0[1] - p1[1]))
    return max(2, math.ceil(length / step))


def mixed_counts(step):
    return (arc_pieces(PI / 2, 10.0, 10.0, step),
            bezier_pieces((0, 10), (-3, 5), (3, 2), (0, 0), step))


# ---- flatten_to_points ----------------------------------------------------------

@pytest.mark.parametrize("flatten", [path.flatten_to_points, fitting.flatten_to_points])
@pytest.mark.parametrize("step", [0.1, 0.37, 2.0, 100.0])
def test_flatten_mixed_path_counts_and_ends(flatten, step):
    arc_n, bezier_n = mixed_counts(step)
    (points,) = flatten(MIXED, step)
    assert len(points) == 1 + arc_n + bezier_n + 1
    assert points[0] == (10.0, 0.0, 0.0)
    # Curve pieces end exactly at their rows' end points.
    assert points[arc_n][:2] == pytest.approx((0.0, 10.0), abs=1e-12)
    assert points[arc_n + bezier_n] == (0.0, 0.0, 0.0)
    assert points[-1] == (10.0, 0.0, 0.0)
    for x, y, z in points[1:arc_n + 1]:
        assert math.hypot(x, y) == pytest.approx(10.0)


def test_flatten_subpaths_and_rows_before_the_first_move():
    a, b, c = (1.0, 2.0, 3.0), (4.0, 5.0, 6.0), (7.0, 8.0, 9.0)
    assert path.flatten_to_points([row(LINE, 1, 0), row(LINE, 2, 0)], 0.1) == \
        [[(1.0, 0.0, 0.0), (2.0, 0.0, 0.0)]]
    assert path.flatten_to_points([row(MOVE, *a), row(MOVE, *b), row(LINE, *c)], 0.1) == [[a], [b, c]]
    # An arc before any Move starts from the origin but does not list it.
    pts = path.flatten_to_points([row(ARC, 2.0, 0.0, 0.0, 1.0, 0.0, 0.0)], 0.5)[0]
    assert len(pts) == arc_pieces(PI, 1.0, 1.0, 0.5)
    assert pts[-1] == pytest.approx((2.0, 0.0, 0.0))


def test_flatten_curve_z_rises_along_the_pieces():
    rows = [row(MOVE, 10, 0, 0), row(ARC, 10, 0, 4.0, -10, 0, 0)]  # full circle rising to z 4
    pts = path.flatten_to_points(rows, 1.0)[0]
    n = arc_pieces(2 * PI, 10, 10, 1.0, full=True)
    assert len(pts) == n + 1
    assert [p[2] for p in pts[1:]] == pytest.approx([4.0 * k / n for k in range(1, n + 1)])
    bez = path.flatten_to_points([row(MOVE, 0, 0, 0), row(BEZIER, 3, 0, 3.0, 1, 0, 2, 0)], 0.5)[0]
    assert [p[2] for p in bez] == pytest.approx([p[0] for p in bez])  # z = x on this straight curve


def test_flatten_numpy_input_matches_lists():
    arr = np.array(MIXED)
    assert path.flatten_to_points(arr, 0.3) == path.flatten_to_points(MIXED, 0.3)
    # Short rows are padded, long rows cut.
    wide = np.hstack([arr, np.full((4, 2), 99.0)])
    assert fitting.flatten_to_points(wide, 0.3) == path.flatten_to_points(MIXED, 0.3)
    assert path.flatten_to_points([[1, 1], [2, 3]], 0.3) == [[(1.0, 0.0, 0.0), (3.0, 0.0, 0.0)]]


@pytest.mark.parametrize("step", [-1.0, math.nan, math.inf, -math.inf])
def test_flatten_steps_that_are_not_positive_lengths_give_two_pieces(step):
    (points,) = path.flatten_to_points(MIXED, step)
    assert len(points) == 1 + 2 + 2 + 1


# ---- linearize_geometry -------------------------------------------------------------

def within_chords(points, kept, tolerance):
    """Every flattened point lies within the tolerance of the chord segment
    between the two kept points around it (Douglas-Peucker's promise)."""
    kept_at = []
    for k in kept:  # a subsequence, in order (the path is closed: first == last)
        kept_at.append(points.index(k, kept_at[-1] + 1 if kept_at else 0))
    for i, j in zip(kept_at, kept_at[1:]):
        for p in points[i + 1:j]:
            assert chord_distance_sq(p, points[i], points[j]) <= tolerance * tolerance * (1 + 1e-12)


@pytest.mark.parametrize("tolerance", [0.01, 0.1, 1.0])
def test_linearize_geometry_thins_the_quarter_step_flattening(tolerance):
    out = path.linearize_geometry(MIXED, tolerance)
    assert isinstance(out, np.ndarray) and out.dtype == np.float64 and out.shape[1] == 8
    assert out.flags.c_contiguous
    assert list(out[:, 0]) == [MOVE] + [LINE] * (len(out) - 1)
    assert not out[:, 4:].any()
    (points,) = path.flatten_to_points(MIXED, 0.25 * tolerance)
    kept = [tuple(r[1:4]) for r in out.tolist()]
    assert kept[0] == points[0] and kept[-1] == points[-1]
    within_chords(points, kept, tolerance)
    assert fitting.linearize_geometry(MIXED, tolerance) == out.tolist()


def test_linearize_geometry_examples():
    straight = [row(MOVE, 0, 0), row(LINE, 1, 0), row(LINE, 2, 0), row(LINE, 3, 0)]
    assert path.linearize_geometry(straight, 0.1).tolist() == [row(MOVE, 0, 0), row(LINE, 3, 0)]
    assert path.linearize_geometry([row(MOVE, 1, 2, 3)], 0.1).tolist() == [row(MOVE, 1, 2, 3)]
    # Rows before the first Move get a Move of their own; each subpath keeps both ends.
    two = [row(LINE, 1, 0), row(LINE, 2, 0), row(MOVE, 5, 5), row(LINE, 6, 5.001), row(LINE, 7, 5)]
    assert path.linearize_geometry(two, 0.01).tolist() == [
        row(MOVE, 1, 0), row(LINE, 2, 0), row(MOVE, 5, 5), row(LINE, 7, 5)]
    # Column 4 to 7 values of Move and Line rows are not carried through.
    assert path.linearize_geometry([row(MOVE, 0, 0, 0, 9, 9, 9, 9)], 0.1).tolist() == [row(MOVE, 0, 0)]


def test_linearize_geometry_empty_results():
    for data in (None, [], np.zeros((0, 8))):
        assert path.linearize_geometry(data, 0.1).shape == (0, 8)
    assert fitting.linearize_geometry([], 0.1) == []
    assert path.flatten_to_points(None, 0.1) == []
    assert fitting.flatten_to_points([], 0.1) == []


# ---- errors -------------------------------------------------------------------

ALL = [path.flatten_to_points, path.linearize_geometry,
       fitting.flatten_to_points, fitting.linearize_geometry]


@pytest.mark.parametrize("fn", ALL)
def test_zero_tolerance_is_refused_only_where_a_curve_needs_it(fn):
    with pytest.raises(ValueError, match="^tolerance must be positive$"):
        fn(MIXED, 0.0)
    # Lines alone need no step.
    fn([row(MOVE, 0, 0), row(LINE, 1, 0)], 0.0)


@pytest.mark.parametrize("fn", ALL)
@pytest.mark.parametrize("curve", [MIXED[:2], [MIXED[0], row(BEZIER, 0, 0, 0, -3, 5, 3, 2)]])
def test_too_many_pieces_raise_memory_error_with_a_message(fn, curve):
    with pytest.raises(MemoryError, match=r"needs \d+ pieces at .*the limit is 16777216"):
        fn(curve, 1e-7)


LIMIT = 2 ** 24


def circles(count, radius, moves):
    """`count` circles of two half arcs about the origin, each from a Move of
    its own or all in one subpath."""
    rows = []
    for k in range(count):
        if moves or k == 0:
            rows.append(row(MOVE, radius, 0))
        rows += [row(ARC, -radius, 0, 0, -radius, 0, 0), row(ARC, radius, 0, 0, radius, 0, 0)]
    return rows


def geometry_call(method):
    def call(rows, tolerance):
        g = vardel.Geometry()
        g.data = np.array(rows, dtype=np.float64)
        before = g.data.copy()
        try:
            return getattr(g, method)(tolerance)
        finally:
            assert g.data.tobytes() == before.tobytes()  # a refused call leaves the path as it was
    return call


# Each half arc passes the cap of one curve, but 40 circles together would
# ask for some 80 GB of rows: refused before anything is built. The quarter
# step of linearize_geometry is 1e-6 too; it and to_polygons hold one subpath
# at a time.
@pytest.mark.parametrize("fn, tolerance, per_subpath", [
    (geometry_call("linearize"), 1e-6, False),
    (geometry_call("to_polygons"), 1e-6, True),
    (path.flatten_to_points, 1e-6, False),
    (fitting.flatten_to_points, 1e-6, False),
    (path.linearize_geometry, 4e-6, True),
    (fitting.linearize_geometry, 4e-6, True),
], ids=["Geometry.linearize", "Geometry.to_polygons", "path.flatten_to_points", "fitting.flatten_to_points",
        "path.linearize_geometry", "fitting.linearize_geometry"])
@pytest.mark.parametrize("moves", [False, True], ids=["one-subpath", "a-move-each"])
def test_the_pieces_of_all_curves_together_are_refused_first(fn, tolerance, per_subpath, moves):
    half = arc_pieces(PI, 5.0, 5.0, 1e-6)
    assert half <= LIMIT
    asked = half * (2 if per_subpath and moves else 80)
    with pytest.raises(MemoryError, match=f"^path needs {asked} pieces at resolution 1e-06; the limit is {LIMIT}$"):
        fn(circles(40, 5.0, moves), tolerance)


def straight_beziers(*counts):
    """A Move, then a straight Bezier along x for each count whose control
    polygon is that many units long: that many pieces at a step of 1."""
    rows, x = [row(MOVE, 0, 0)], 0.0
    for n in counts:
        rows.append(row(BEZIER, x + n, 0, 0, x + 1, 0, x + 2, 0))
        x += n
    return rows


# The count the flattenings refuse by, told by the core without building
# anything: rows copied do not count against the cap, one curve may use all
# of it, and every row is read (and refused on its own) before the total is.
@pytest.mark.parametrize("rows, expected", [
    (straight_beziers(LIMIT // 2, LIMIT // 2), LIMIT + 1),
    (straight_beziers(LIMIT) + [row(LINE, 0, 1)] * 1000, LIMIT + 1001),
    (straight_beziers(LIMIT // 2) + [row(MOVE, 0, 0)] + straight_beziers(LIMIT // 2)[1:], LIMIT + 2),
    (straight_beziers(LIMIT // 2, LIMIT // 2 + 1),
     ("memory", f"path needs {LIMIT + 1} pieces at resolution 1; the limit is {LIMIT}")),
    (straight_beziers(3, LIMIT + 1), ("memory", f"bezier needs {LIMIT + 1} pieces at max_seg_length 1; the limit is "
                                                f"{LIMIT}")),
    (straight_beziers(LIMIT, LIMIT) + [row(9.0)], ("internal", 'invalid command: "unknown command type: 9"')),
])
def test_count_at_the_cap(rows, expected):
    if isinstance(expected, tuple):
        with pytest.raises(core_rows.CoreError) as info:
            core_rows.run("count_flattened_points", rows, 1.0)
        assert (info.value.kind, info.value.message) == expected
    else:
        assert core_rows.run("count_flattened_points", rows, 1.0) == [[float(expected)]]


def test_linearize_geometry_counts_each_subpath_on_its_own():
    rows = straight_beziers(10) + [row(MOVE, 0, 0)] + straight_beziers(LIMIT // 2, LIMIT // 2 + 1)[1:]
    for fn, tolerance, asked in [(path.flatten_to_points, 1.0, LIMIT + 11), (path.linearize_geometry, 4.0, LIMIT + 1)]:
        with pytest.raises(MemoryError, match=f"^path needs {asked} pieces at resolution 1; "):
            fn(rows, tolerance)


@pytest.mark.parametrize("fn", ALL)
def test_invalid_command_stops_the_walk(fn):
    with pytest.raises(INTERNAL_ERROR, match='^invalid command: "unknown command type: 9"$'):
        fn([row(MOVE, 0, 0), row(9.0, 1, 1)], 0.1)
    with pytest.raises(INTERNAL_ERROR, match='unknown command type: 0'):
        fn([[]], 0.1)


@pytest.mark.parametrize("fn", ALL)
@pytest.mark.parametrize("data, tolerance, name, text", [
    ("abc", 0.1, "data", "a str cannot be read"),
    (42, 0.1, "data", "Sequence"),
    ([["a"]], 0.1, "data", ""),
    (MIXED, None, "tolerance", ""),
    (MIXED, "0.1", "tolerance", ""),
])
def test_argument_errors(fn, data, tolerance, name, text):
    with pytest.raises(TypeError, match=f"^argument '{name}': .*{text}"):
        fn(data, tolerance)


def test_none_rows_differ_between_path_and_fitting():
    with pytest.raises(TypeError, match="^argument 'data': .*Sequence"):
        fitting.flatten_to_points(None, 0.1)
    with pytest.raises(TypeError, match="^argument 'data': .*Sequence"):
        fitting.linearize_geometry(None, 0.1)
    # path still converts the tolerance before answering for None.
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        path.flatten_to_points(None, None)
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        path.linearize_geometry(None, "x")


# ---- convert_arc_to_beziers_from_array ---------------------------------------------

CONVERT = [path.convert_arc_to_beziers_from_array, fitting.convert_arc_to_beziers_from_array]


@pytest.mark.parametrize("convert", CONVERT)
def test_full_circle_in_four_quarters(convert):
    rows = convert((1.0, 0.0, 0.0), (1.0, 0.0, 0.0), (-1.0, 0.0), False)
    assert len(rows) == 4
    assert rows[0] == pytest.approx([4.0, 0.0, 1.0, 0.0, 1.0, K, K, 1.0], abs=1e-15)
    assert rows[-1][1:4] == [1.0, 0.0, 0.0]
    assert [v for r in rows for v in r[1:3]] == pytest.approx([0, 1, -1, 0, 0, -1, 1, 0], abs=1e-15)


@pytest.mark.parametrize("convert", CONVERT)
@pytest.mark.parametrize("end, offset, clockwise, count", [
    ((-1.0, 0.0, 0.0), (-1.0, 0.0), False, 2),  # half circle
    ((math.cos(math.radians(91)), math.sin(math.radians(91)), 0.0), (-1.0, 0.0), False, 2),
    ((0.0, 1.0, 0.0), (-1.0, 0.0), False, 1),  # quarter
    ((0.0, 1.0, 0.0), (-1.0, 0.0), True, 3),  # three quarters the other way
    ((1.0, 0.0, 0.0), (-1.0, 0.0), True, 4),
    ((1.0, 0.0, 0.0), (0.0, 0.0), False, 0),  # no radius
    ((2.0, 0.0, 0.0), (-1.0, 0.0), False, 0),  # end at the start's angle: no sweep
    ((1.0, 1e-10, 0.0), (-1.0, 0.0), False, 0),  # a sweep below 1e-8
])
def test_piece_counts(convert, end, offset, clockwise, count):
    assert len(convert((1.0, 0.0, 0.0), end, offset, clockwise)) == count


def test_pieces_split_the_sweep_evenly():
    end = (math.cos(math.radians(91)), math.sin(math.radians(91)), 0.0)
    first, last = path.convert_arc_to_beziers_from_array((1.0, 0.0, 0.0), end, (-1.0, 0.0), False)
    half = math.radians(45.5)
    assert first[1:3] == pytest.approx([math.cos(half), math.sin(half)])
    assert last[1:4] == list(end)
    k = 4.0 / 3.0 * math.tan(half / 4.0)
    assert first[4:6] == pytest.approx([1.0, k])  # tangent handle at the start


def test_clockwise_quarter():
    (r,) = path.convert_arc_to_beziers_from_array((0.0, 1.0, 0.0), (1.0, 0.0, 2.5), (0.0, -1.0), True)
    assert r == pytest.approx([4.0, 1.0, 0.0, 2.5, K, 1.0, 1.0, K])


def test_z_and_radius_change_linearly():
    rows = path.convert_arc_to_beziers_from_array((1.0, 0.0, 0.0), (1.0, 0.0, 4.0), (-1.0, 0.0), False)
    assert [r[3] for r in rows] == [1.0, 2.0, 3.0, 4.0]
    # End radius 3 on a half turn: the midpoint lies on radius 2.
    mid, end = path.convert_arc_to_beziers_from_array((1.0, 0.0, 0.0), (-3.0, 0.0, 0.0), (-1.0, 0.0), False)
    assert mid[1:3] == pytest.approx([0.0, 2.0], abs=1e-15)
    assert end[1:4] == [-3.0, 0.0, 0.0]


def test_nan_arc_gives_one_piece_to_the_end():
    (r,) = path.convert_arc_to_beziers_from_array((math.nan, 0.0, 0.0), (1.0, 2.0, 3.0), (1.0, 0.0), False)
    assert r[:4] == [4.0, 1.0, 2.0, 3.0]


@pytest.mark.parametrize("convert", CONVERT)
@pytest.mark.parametrize("args, name", [
    (([1.0, 0.0, 0.0], (0.0, 1.0, 0.0), (-1.0, 0.0), False), "start"),
    (((1.0, 0.0, 0.0), (0.0, 1.0), (-1.0, 0.0), False), "end"),
    (((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), [-1.0, 0.0], False), "center_offset"),
    (((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (-1.0, 0.0), None), "clockwise"),
])
def test_convert_argument_errors(convert, args, name):
    with pytest.raises((TypeError, ValueError)) as info:
        convert(*args)
    if info.type is TypeError:
        assert str(info.value).startswith(f"argument '{name}': ")


def test_results_are_new_plain_lists():
    rows = fitting.convert_arc_to_beziers_from_array((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (-1.0, 0.0), False)
    assert type(rows) is list and type(rows[0]) is list and all(type(v) is float for v in rows[0])
    assert vardel.path.convert_arc_to_beziers_from_array((1.0, 0.0, 0.0), (0.0, 1.0, 0.0),
                                                         (-1.0, 0.0), False) == rows


# ---- linearize and upgrade_to_scalable (core) -----------------------------------------


def test_linearize_replaces_curves_and_keeps_other_rows_whole():
    kept = [row(MOVE, 10, 0, 0, 1, 2, 3, 4), row(LINE, 10, 0, 0, 5, 6, 7, 8)]
    rows = kept + MIXED[1:3]
    for step in (0.1, 0.7):
        arc_n, bezier_n = mixed_counts(step)
        out = core_rows.run("linearize", rows, step)
        assert out[:2] == kept
        assert len(out) == 2 + arc_n + bezier_n
        assert all(r[0] == LINE and r[4:] == [0.0] * 4 for r in out[2:])
        assert out[-1][1:4] == [0.0, 0.0, 0.0]
        # The same pieces as the point lists.
        (points,) = path.flatten_to_points([row(MOVE, 10, 0)] + rows[2:], step)
        assert [tuple(r[1:4]) for r in out[2:]] == points[1:]


@pytest.mark.parametrize("tolerance, kind, text", [
    (0.0, "value", "tolerance must be positive"),
    (1e-7, "memory", "arc needs 157079633 pieces at resolution 1e-07; the limit is 16777216"),
])
def test_linearize_refusals(tolerance, kind, text):
    with pytest.raises(core_rows.CoreError) as info:
        core_rows.run("linearize", MIXED, tolerance)
    assert (info.value.kind, info.value.message) == (kind, text)


def test_upgrade_to_scalable_turns_arcs_into_the_bezier_pieces():
    rows = [row(MOVE, 1, 0, 0, 9, 9, 9, 9), row(ARC, -1, 0, 2.0, -1, 0, 0),
            row(LINE, 5, 5, 0, 1, 2, 3, 4), row(ARC, 6, 6, 0, 0.5, 0.5, 1.0)]
    out = core_rows.run("upgrade_to_scalable", rows)
    half = path.convert_arc_to_beziers_from_array((1.0, 0.0, 0.0), (-1.0, 0.0, 2.0), (-1.0, 0.0), False)
    other = path.convert_arc_to_beziers_from_array((5.0, 5.0, 0.0), (6.0, 6.0, 0.0), (0.5, 0.5), True)
    assert out == [rows[0]] + half + [rows[2]] + other
    assert core_rows.run("upgrade_to_scalable", []) == []


@pytest.mark.parametrize("arc, expected", [
    # No radius, and an end at the start's angle (no sweep): the conversion
    # gives no Bezier, so a Line to the arc's end keeps the next row's start.
    (row(ARC, 4, 5, 6, 0, 0, 1), [row(LINE, 4, 5, 6)]),
    (row(ARC, 3, 0, 1, -1, 0, 0), [row(LINE, 3, 0, 1)]),
    (row(ARC, 2, 1e-10, 0, -1, 0, 0), None),  # within 1e-9 of the start: a full circle
])
def test_upgrade_to_scalable_never_loses_an_arc(arc, expected):
    rows = [row(MOVE, 2, 0), arc, row(LINE, 9, 9)]
    out = core_rows.run("upgrade_to_scalable", rows)
    assert out[0] == rows[0] and out[-1] == rows[-1]
    if expected is not None:
        assert out[1:-1] == expected
    else:
        circle = out[1:-1]
        assert len(circle) == 4 and all(r[0] == BEZIER for r in circle)
        assert circle[-1][1:4] == arc[1:4]
        assert [v for r in circle for v in r[1:3]] == pytest.approx([1, 1, 0, 0, 1, -1, 2, 0], abs=1e-9)
        # The Python function keeps the strict 1e-12 test: no piece at all.
        assert path.convert_arc_to_beziers_from_array((2.0, 0.0, 0.0), (2.0, 1e-10, 0.0),
                                                      (-1.0, 0.0), False) == []


def test_upgrade_to_scalable_stops_at_an_invalid_row():
    with pytest.raises(core_rows.CoreError) as info:
        core_rows.run("upgrade_to_scalable", [row(MOVE, 0, 0), row(7.0, 1, 1)])
    assert (info.value.kind, info.value.message) == ("internal", 'invalid command: "unknown command type: 7"')
