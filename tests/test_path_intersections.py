"""Crossing tests on command arrays: path.check_self_intersection,
path.check_intersection, their required-argument twins, and the Geometry
methods has_self_intersections and intersects_with."""

import math
import random

import numpy as np
import pytest

from vardel import Geometry, path
from vardel.shape import arc as shape_arc
from vardel.shape import bezier as shape_bezier

from helpers import ARC, BEZIER, L, M, geometry, row  # noqa: E402


def square(x0, y0, size=1.0):
    return [M(x0, y0), L(x0 + size, y0), L(x0 + size, y0 + size), L(x0, y0 + size), L(x0, y0)]


# A literal reference of the pairwise test: every pair of rows whose boxes
# overlap and every pair of their pieces, with the curves flattened by the
# shape functions.

def fmin(a, b):
    return a if math.isnan(b) else b if math.isnan(a) else min(a, b)


def fmax(a, b):
    return a if math.isnan(b) else b if math.isnan(a) else max(a, b)


def bounds(segs):
    x0, y0 = segs[0][0], segs[0][1]
    box = [x0, y0, x0, y0]
    for s in segs:
        for x, y in ((s[0], s[1]), (s[2], s[3])):
            box = [fmin(box[0], x), fmin(box[1], y), fmax(box[2], x), fmax(box[3], y)]
    return box


def boxes_overlap(p, q):
    # NaN bounds overlap everything, as the comparisons make them.
    return not (q[0] > p[2] or p[0] > q[2] or q[1] > p[3] or p[1] > q[3])


def pieces(rows):
    out = []
    for k, r in enumerate(rows):
        code = int(r[0]) if not math.isnan(r[0]) else 0
        start = (0.0, 0.0, 0.0) if k == 0 else tuple(rows[k - 1][1:4])
        if code == 2:
            segs = [(start[0], start[1], r[1], r[2])]
        elif code == 3:
            segs = [(a[0], a[1], b[0], b[1]) for a, b in shape_arc.linearize_arc(r, start, 0.1)]
        elif code == 4:
            segs = [(s[0], s[1], s[3], s[4])
                    for s in shape_bezier.linearize_bezier_from_array(r, start, 0.1)]
        else:
            continue
        out.append((k, segs))
    return out


def reference(rows_a, rows_b, self_mode, fail_on_t_junction):
    recs_a = pieces(rows_a)
    recs_b = recs_a if self_mode else pieces(rows_b)
    near = lambda e, p: (e[0] - p[0]) ** 2 + (e[1] - p[1]) ** 2 < 1e-12  # noqa: E731
    boxes_a = [bounds(sa) for _, sa in recs_a]
    boxes_b = boxes_a if self_mode else [bounds(sb) for _, sb in recs_b]
    for (ka, sa), box_a in zip(recs_a, boxes_a):
        for (kb, sb), box_b in zip(recs_b, boxes_b):
            if self_mode and kb <= ka or not boxes_overlap(box_a, box_b):
                continue
            for ax0, ay0, ax1, ay1 in sa:
                for bx0, by0, bx1, by1 in sb:
                    d1 = (ax1 - ax0, ay1 - ay0)
                    d2 = (bx1 - bx0, by1 - by0)
                    den = d1[0] * d2[1] - d1[1] * d2[0]
                    if abs(den) < 1e-9:
                        continue
                    w = (bx0 - ax0, by0 - ay0)
                    s = (w[0] * d2[1] - w[1] * d2[0]) / den
                    u = (w[0] * d1[1] - w[1] * d1[0]) / den
                    if not (0 <= s <= 1 and 0 <= u <= 1):
                        continue
                    e = (ax0 + s * d1[0], ay0 + s * d1[1])
                    if not self_mode:
                        return True
                    if kb == ka + 1:
                        # P's start point, which Q's end closes a loop on.
                        w = (0.0, 0.0) if ka == 0 else rows_a[ka - 1][1:3]
                        closes = not fail_on_t_junction and near(rows_a[kb][1:3], w)
                        if not near(e, rows_a[ka][1:3]) and not (closes and near(e, w)):
                            return True
                    elif fail_on_t_junction:
                        return True
                    elif not any(near(e, p) for p in ((bx0, by0), (ax0, ay0), (ax1, ay1), (bx1, by1))):
                        return True
    return False


def reference_self(rows, flag):
    moves = [k for k, r in enumerate(rows) if not math.isnan(r[0]) and int(r[0]) == 1]
    if not moves:
        return reference(rows, rows, True, flag)
    bounds = moves + [len(rows)]
    return any(reference(rows[a:b], rows[a:b], True, flag)
               for a, b in zip(bounds, bounds[1:]) if b - a > 1)


# Self-intersection ---------------------------------------------------------

T_JUNCTION = [M(0, 0), L(2, 0), L(2, 1), L(1, 1), L(1, 0)]
BOW_TIE = [M(0, 0), L(1, 1), L(1, 0), L(0, 1), L(0, 0)]


@pytest.mark.parametrize("rows,clear,set_", [
    (BOW_TIE, True, True),
    (square(0, 0), False, True),  # first and last Lines meet at the start
    (T_JUNCTION, False, True),
    ([M(0, 0), L(2, 0), L(1, 0)], False, False),  # folds back: parallel
    ([M(0, 0), L(1, 0), L(1, 1)], False, False),  # consecutive rows share a vertex
    ([], False, False),
    ([M(0, 0), M(1, 1)], False, False),
    ([M(0, 0)], False, False),
])
def test_self_intersection_cases(rows, clear, set_):
    assert path.check_self_intersection(rows, False) is clear
    assert path.check_self_intersection(rows, True) is set_
    assert path.check_self_intersection_from_array_py(rows, False) is clear
    assert geometry(rows).has_self_intersections() is clear
    assert geometry(rows).has_self_intersections(True) is set_


HALF_DISC = [M(-1, 0), row(ARC, 1, 0, 0, 1, 0, 1), L(-1, 0)]
TWO_HALF_ARCS = [M(-1, 3), row(ARC, 1, 3, 0, 1, 0, 1), row(ARC, -1, 3, 0, -1, 0, 1)]
LINE_BEZIER_BACK = [M(0, 0), L(4, 0), row(BEZIER, 0, 0, 0, 4, 3, 0, 3)]


@pytest.mark.parametrize("rows", [
    HALF_DISC,
    TWO_HALF_ARCS,
    TWO_HALF_ARCS + [L(-1, 3)],  # the zero-length closing Line
    LINE_BEZIER_BACK,
    [M(5, 5), row(ARC, 7, 5, 0, 1, 0, 0), row(ARC, 5, 5, 0, -1, 0, 0)],  # counter-clockwise
    [row(ARC, 2, 0, 0, 1, 0, 1), L(0, 0)],  # no Move: the loop closes on the origin
])
def test_two_rows_closing_a_loop_meet_twice(rows):
    # The second row ends where the first starts: with the flag clear the
    # meeting there is tolerated like the shared vertex; with it set the
    # closing vertex is a T-junction, as for a closed square.
    assert path.check_self_intersection(rows, False) is False
    assert geometry(rows).has_self_intersections() is False
    assert path.check_self_intersection(rows, True) is True
    for flag in (False, True):
        assert path.check_self_intersection(rows, flag) is reference_self(rows, flag)


@pytest.mark.parametrize("rows", [
    # The Bezier back crosses the Line at (1, 0), away from both shared points.
    [M(0, 0), L(2, 0), row(BEZIER, 0, 0, 0, 0, 1, 2, -1)],
    # The Bezier ends just past the start (2e-6 away), crossing the Line there.
    [M(0, 0), L(4, 0), row(BEZIER, 0, -2e-6, 0, 4, 3, 0, 3)],
])
def test_consecutive_rows_crossing_elsewhere_still_hit(rows):
    assert path.check_self_intersection(rows, False) is True
    assert path.check_self_intersection(rows, False) is reference_self(rows, False)


def test_subpaths_are_tested_alone():
    # Two squares crossing each other, each simple by itself.
    rows = square(0, 0, 2) + square(1, 1, 2)
    assert path.check_self_intersection(rows, False) is False
    assert path.check_intersection(square(0, 0, 2), square(1, 1, 2), False) is True


def test_rows_before_the_first_move_are_not_tested():
    crossing = [L(1, 1), L(1, 0), L(0, 1)]
    assert path.check_self_intersection(crossing, False) is True  # no Move: the whole list
    assert path.check_self_intersection(crossing + [M(5, 5), L(6, 5)], False) is False


def test_crossing_at_a_shared_vertex_that_is_not_the_end_of_the_first_row():
    # Rows 1 and 2 share (1, 0); row 2 runs back over row 1's start side.
    rows = [M(0, 0), L(1, 0), L(0.5, 0.0001), L(0.5, -1)]
    assert path.check_self_intersection(rows, False) is reference_self(rows, False)


def test_arc_and_bezier_rows_are_flattened():
    # A half circle over the top from (1, 0) to (-1, 0), then a Line through it.
    half = [M(1, 0), row(ARC, -1, 0, 0, -1, 0, 0), L(0, 2)]
    assert path.check_self_intersection(half, False) is True
    bez = [M(0, 0), row(BEZIER, 4, 0, 0, 1, 3, 3, 3), L(2, 3)]
    assert path.check_self_intersection(bez, False) is True
    assert path.check_self_intersection(bez[:2], False) is False


def test_long_arcs_match_the_reference():
    # A circle of radius 100 (some 6300 pieces) and a chord through it.
    circle = [M(100, 0), row(ARC, 100, 0, 0, -100, 0, 0)]
    chord = [M(-150, 1), L(150, 1)]
    miss = [M(-150, 101), L(150, 101)]
    assert path.check_intersection(circle, chord, False) is True
    assert path.check_intersection(circle, miss, False) is False
    assert path.check_self_intersection(circle + [L(-150, 1)], False) is True


def test_curves_compared_by_ranges_match_the_reference():
    # Curves of some 5,000 pieces (compared by ranges of them), and small
    # squares on them, a corner on a computed vertex or an ulp off it, or
    # far inside.
    rnd = random.Random(1)
    r = 170.0
    curves = [[M(r, 0), row(ARC, -r, 0, 0, -r, 0, 0), row(ARC, r, 0, 0, r, 0, 1)],
              [M(0, 0), row(BEZIER, 1.5 * r, 0, 0, 0.5 * r, r, r, -0.5 * r)]]
    for curve in curves:
        vertices = [s[:2] for _, segs in pieces(curve) for s in segs[::401]]
        others = [square(r / 3, -r / 4, 0.5)]
        for size in (1e-9, 0.05, 1.0):
            x, y = rnd.choice(vertices)
            x = math.nextafter(x, rnd.choice([x, math.inf, -math.inf]))
            others.append(square(x - rnd.choice([0.0, size / 2]), y, size))
        for other in others:
            assert path.check_intersection(curve, other, False) is reference(curve, other, False, False)


@pytest.mark.parametrize("seed", range(40))
def test_random_paths_match_the_pairwise_reference(seed):
    rnd = random.Random(seed)

    def point():
        return rnd.choice([0.0, 1.0, 2.0, rnd.uniform(-3, 3)]), rnd.choice([0.0, 1.0, rnd.uniform(-3, 3)])

    def random_rows(n):
        rows = []
        for _ in range(n):
            kind = rnd.random()
            x, y = point()
            if kind < 0.15:
                rows.append(M(x, y))
            elif kind < 0.75:
                rows.append(L(x, y))
            elif kind < 0.9:
                rows.append(row(ARC, x, y, 0, rnd.uniform(-2, 2), rnd.uniform(-2, 2), rnd.random() < 0.5))
            else:
                rows.append(row(BEZIER, x, y, 0, *point(), *point()))
        return rows

    a = random_rows(rnd.randint(1, 7))
    b = random_rows(rnd.randint(1, 7))
    for flag in (False, True):
        assert path.check_self_intersection(a, flag) is reference_self(a, flag)
    assert path.check_intersection(a, b, False) is reference(a, b, False, False)


# Two paths ------------------------------------------------------------------

@pytest.mark.parametrize("b,expected", [
    (square(1, 1), True),           # corners touch
    (square(1, 0.5), True),         # share part of an edge, a corner on it
    (square(0.25, 0.25, 0.5), False),  # inside, no crossing
    (square(3, 3), False),
    ([], False),
    ([M(0, 0), M(1, 1)], False),
])
def test_two_path_cases(b, expected):
    a = square(0, 0)
    assert path.check_intersection(a, b, False) is expected
    assert path.check_intersection(a, b, True) is expected  # the flag plays no part
    assert path.check_intersection_from_array(a, b, False) is expected
    if b:
        assert geometry(a).intersects_with(geometry(b)) is expected


def test_numpy_arrays_read_as_rows():
    a = np.array(square(0, 0))
    b = np.array(square(1, 1))
    assert path.check_intersection(a, b, False) is True
    assert path.check_self_intersection(np.array(BOW_TIE), False) is True
    # Short rows are padded, long ones cut.
    assert path.check_self_intersection(np.hstack([np.array(BOW_TIE), np.ones((5, 2))]), False) is True
    assert path.check_self_intersection([r[:3] for r in BOW_TIE], False) is True


def test_invalid_type_codes_draw_nothing_but_move_the_pen():
    # The bow tie with its crossing Line replaced by an unknown type code.
    rows = [M(0, 0), L(1, 1), L(1, 0), row(9, 0, 1), L(0, 0), row(math.nan, 0, 0)]
    assert path.check_self_intersection(rows, False) is False
    # The row after an invalid one starts at its end point.
    assert path.check_self_intersection([M(0, 0), L(1, 1), row(0, 1, 0), L(0, 1)], False) is True
    assert path.check_intersection(rows, [row(0, 5, 5)], False) is False


def test_nan_rows_cross_nothing():
    rows = [M(0, 0), L(math.nan, 1), L(1, math.nan), L(0, 1), L(1, 0)]
    assert path.check_self_intersection(rows, False) is reference_self(rows, False)
    assert path.check_intersection(rows, square(0, 0), False) is reference(rows, square(0, 0), False, False)


def test_piece_count_beyond_64_bits_is_refused():
    # An arc of radius 1e300 from the origin: its count has no 64-bit form.
    rows = [M(0, 0), row(ARC, 2e300, 0, 0, 1e300, 0, 0)]
    with pytest.raises(MemoryError, match="arc needs .* pieces"):
        path.check_self_intersection(rows + [L(0, 1)], False)


# None and argument errors ------------------------------------------------------

def test_none_rows():
    assert path.check_self_intersection(None, False) is False
    assert path.check_intersection(None, square(0, 0), False) is False
    assert path.check_intersection(square(0, 0), None, True) is False
    with pytest.raises(TypeError, match="^argument 'data': "):
        path.check_self_intersection_from_array_py(None, False)
    with pytest.raises(TypeError, match="^argument 'data2': "):
        path.check_intersection_from_array(square(0, 0), None, False)


@pytest.mark.parametrize("call,prefix", [
    (lambda: path.check_self_intersection(None, 1), "fail_on_t_junction"),
    (lambda: path.check_self_intersection("ab", False), "data"),
    (lambda: path.check_self_intersection([1.0, 2.0], False), "data"),
    (lambda: path.check_intersection(square(0, 0), "ab", False), "data2"),
    (lambda: path.check_intersection(None, None, None), "fail_on_t_junction"),
    (lambda: path.check_intersection_from_array([["x"]], [], False), "data1"),
])
def test_argument_errors_name_the_argument(call, prefix):
    with pytest.raises(TypeError, match=f"^argument '{prefix}': "):
        call()


def test_numpy_bool_flag_is_accepted():
    assert path.check_self_intersection(square(0, 0), np.bool_(True)) is True


# Geometry methods ----------------------------------------------------------------

def test_methods_on_empty_paths():
    assert Geometry().has_self_intersections() is False
    assert Geometry().intersects_with(geometry(square(0, 0))) is False
    assert geometry(square(0, 0)).intersects_with(Geometry()) is False


def test_intersects_with_self_is_a_borrow_conflict():
    g = geometry(square(0, 0))
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        g.intersects_with(g)
    assert g.intersects_with(geometry(square(1, 1))) is True  # borrows released


@pytest.mark.parametrize("other,message", [
    (5, "argument 'other': 'int' object is not an instance of 'Geometry'"),
    (None, "argument 'other': 'None' is not an instance of 'Geometry'"),
])
def test_intersects_with_refuses_non_geometry(other, message):
    with pytest.raises(TypeError, match=f"^{message}$"):
        geometry(square(0, 0)).intersects_with(other)


def test_other_borrowed_elsewhere_is_refused():
    a = geometry(square(0, 0))
    b = geometry(square(1, 1))

    class Probe:
        def __float__(self):
            a.intersects_with(b)
            return 0.0

    # move_to holds b's writer borrow while it converts its arguments.
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        b.move_to(Probe(), 0.0)
    assert a.intersects_with(b) is True


def test_has_self_intersections_flag_must_be_bool():
    with pytest.raises(TypeError, match="^argument 'fail_on_t_junction': "):
        geometry(BOW_TIE).has_self_intersections(1)
