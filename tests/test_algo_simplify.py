"""Douglas-Peucker simplification: algo.simplify.simplify_polyline,
algo.simplify.simplify_polyline_to_array, and the core's simplify_rows (the
routine Geometry.simplify stands on), and the functions built on the same
measure from the chord."""

import math

import numpy as np
import pytest

import vardel
from vardel import path
from vardel.algo import fitting, simplify

import core_rows
from helpers import ARC, BEZIER, INTERNAL_ERROR, LINE, MOVE, row


# ---- simplify_polyline --------------------------------------------------------------

@pytest.mark.parametrize("points, tolerance, expected", [
    ([(0, 0), (1, 0.05), (2, 0)], 0.1, [(0, 0), (2, 0)]),
    ([(0, 0), (1, 0.05), (2, 0)], 0.01, [(0, 0), (1, 0.05), (2, 0)]),
    # Exactly at the tolerance (0.25 against 0.5 ** 2): dropped.
    ([(0, 0), (1, 0.5), (2, 0)], 0.5, [(0, 0), (2, 0)]),
    # The sign of the tolerance does not matter.
    ([(0, 0), (1, 0.05), (2, 0)], -0.1, [(0, 0), (2, 0)]),
    # Zero keeps every point off its chord and drops those on it.
    ([(0, 0), (1, 0), (2, 0)], 0.0, [(0, 0), (2, 0)]),
    ([(0, 0), (1, 1e-9), (2, 0)], 0.0, [(0, 0), (1, 1e-9), (2, 0)]),
    # All points equal: only the ends stay.
    ([(1, 1)] * 5, 0.0, [(1, 1), (1, 1)]),
    # A closed ring: distances from the first point, the farthest stays.
    ([(0, 0), (1, 0), (2, 2), (0, 1), (0, 0)], 0.8, [(0, 0), (2, 2), (0, 0)]),
    ([(0, 0), (3, 4)], 10.0, [(0, 0), (3, 4)]),
    ([(5, 6)], 1.0, [(5, 6)]),
    ([], 1.0, []),
])
def test_simplify_polyline(points, tolerance, expected):
    assert simplify.simplify_polyline(points, tolerance) == [(float(x), float(y)) for x, y in expected]


def test_simplify_polyline_splits_recursively_and_keeps_order():
    # A zig-zag whose teeth stand out from every chord: nothing goes.
    zig = [(float(i), float(i % 2)) for i in range(9)]
    assert simplify.simplify_polyline(zig, 0.4) == zig
    # Points on a circle: the kept ones are a subsequence, and the first of
    # equal maxima wins (a symmetric bump keeps its left peak point).
    bump = [(0.0, 0.0), (1.0, 1.0), (2.0, 1.0), (3.0, 0.0)]
    assert simplify.simplify_polyline(bump, 0.5) == [(0.0, 0.0), (1.0, 1.0), (3.0, 0.0)]


def chord_distance_sq(p, a, b):
    """The squared distance of p from the chord segment a-b in x and y, one
    operation at a time as the library takes them: from a when the ends
    coincide or p lies before a, from b when it lies beyond b, otherwise
    from the line through a and b."""
    dx, dy = p[0] - a[0], p[1] - a[1]
    chx, chy = b[0] - a[0], b[1] - a[1]
    l2 = chx * chx + chy * chy
    if l2 < 1e-12:
        return dx * dx + dy * dy
    dot = dx * chx + dy * chy
    if dot < 0.0:
        return dx * dx + dy * dy
    if dot > l2:
        ex, ey = p[0] - b[0], p[1] - b[1]
        return ex * ex + ey * ey
    cross = dx * chy - dy * chx
    return cross * cross / l2


def reference_dp(points, tolerance):
    """The steps as written, one distance at a time, in Python floats."""
    n = len(points)
    if n <= 2:
        return list(points)
    keep = [i in (0, n - 1) for i in range(n)]
    stack = [(0, n - 1)]
    while stack:
        s, e = stack.pop()
        if e - s <= 1:
            continue
        best, best_d = s, 0.0
        for i in range(s + 1, e):
            d = chord_distance_sq(points[i], points[s], points[e])
            if d > best_d:
                best, best_d = i, d
        if tolerance * tolerance < best_d:
            keep[best] = True
            stack += [(s, best), (best, e)]
    return [p for p, k in zip(points, keep) if k]


@pytest.mark.parametrize("seed", range(6))
def test_simplify_polyline_ties_go_to_the_first_maximum(seed):
    # Points on a coarse grid have many exactly equal distances.
    rng = np.random.default_rng(seed)
    for n in (5, 9, 40, 300):
        pts = [(float(x), float(y)) for x, y in rng.integers(-3, 4, (n, 2))]
        for tolerance in (0.0, 0.5, 1.0, 2.5):
            assert simplify.simplify_polyline(pts, tolerance) == reference_dp(pts, tolerance)


def test_simplify_polyline_drops_z_and_accepts_point_forms():
    pts = [(0.0, 0.0, 5.0), [1.0, 0.05], np.array([2.0, 0.0, 9.0])]
    assert simplify.simplify_polyline(pts, 0.1) == [(0.0, 0.0), (2.0, 0.0)]
    assert simplify.simplify_polyline(np.array([[0.0, 0.0], [1.0, 3.0], [2.0, 0.0]]), 0.1) == \
        [(0.0, 0.0), (1.0, 3.0), (2.0, 0.0)]


def test_simplify_polyline_nan_points_are_never_split_points():
    # A NaN distance never beats the candidate, so the NaN point is dropped.
    assert simplify.simplify_polyline([(0, 0), (math.nan, 1), (2, 0)], 0.1) == [(0.0, 0.0), (2.0, 0.0)]


@pytest.mark.parametrize("points, tolerance, name", [
    ("abc", 0.1, "points"),
    (None, 0.1, "points"),
    ([(0, 0), (1, 1)], None, "tolerance"),
    ([(0, 0), "ab"], 0.1, "points"),
])
def test_simplify_polyline_errors(points, tolerance, name):
    with pytest.raises(TypeError, match=f"^argument '{name}': "):
        simplify.simplify_polyline(points, tolerance)


# ---- simplify_polyline_to_array ----------------------------------------------------

@pytest.mark.parametrize("data, expected", [
    ([[0, 0, 1, 8, 8], [1, 0.05, 2, 8, 8], [2, 0, 3, 8, 8]], [[0, 0, 1, 1, 1], [2, 0, 3, 3, 3]]),
    ([[0, 0, 1], [1, 0.05, 2], [2, 0, 3]], [[0, 0, 1], [2, 0, 3]]),
    # The first row's width decides; a width of 2 drops z.
    ([[0, 0], [1, 0.05, 7], [2, 0, 7]], [[0, 0], [2, 0]]),
    ([[0, 0, 4]], [[0, 0, 4]]),
    ([], []),
])
def test_simplify_polyline_to_array(data, expected):
    out = simplify.simplify_polyline_to_array(data, 0.1)
    assert out == [[float(v) for v in r] for r in expected]
    assert all(type(r) is list for r in out)


def test_simplify_polyline_to_array_short_rows_and_errors():
    with pytest.raises(INTERNAL_ERROR, match="^index out of bounds: the len is 1 but the index is 1$"):
        simplify.simplify_polyline_to_array([[0, 0], [1]], 0.1)
    with pytest.raises(TypeError, match="^argument 'data': "):
        simplify.simplify_polyline_to_array(None, 0.1)
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        simplify.simplify_polyline_to_array([[0, 0]], "0.1")
    # A NumPy array is read row by row like a list.
    arr = np.array([[0.0, 0.0, 1.0], [1.0, 0.05, 1.0], [2.0, 0.0, 1.0]])
    assert simplify.simplify_polyline_to_array(arr, 0.1) == [[0.0, 0.0, 1.0], [2.0, 0.0, 1.0]]


# ---- simplify_rows (core) ---------------------------------------------------------

@pytest.mark.parametrize("rows, tolerance, kept", [
    # The plain case: interior Line rows near the chord go.
    ([row(MOVE, 0, 0), row(LINE, 1, 0), row(LINE, 2, 0.001), row(LINE, 3, 0)], 0.01, [0, 3]),
    ([row(MOVE, 0, 0), row(LINE, 1, 0), row(LINE, 2, 0.5), row(LINE, 3, 0)], 0.1, [0, 1, 2, 3]),
    # A Move is never dropped, nor the row that ends the subpath before it:
    # two collinear subpaths stay two.
    ([row(MOVE, 0, 0), row(LINE, 1, 0), row(LINE, 2, 0), row(MOVE, 3, 0), row(LINE, 4, 0),
      row(LINE, 5, 0)], 1.0, [0, 2, 3, 5]),
    # An Arc keeps its start (the row before it) and itself; the Line runs
    # on both sides are thinned separately.
    ([row(MOVE, 0, 0), row(LINE, 5, 0), row(LINE, 10, 0), row(ARC, 10, 10, 0, 0, 5, 0),
      row(LINE, 10, 15), row(LINE, 10, 20)], 1.0, [0, 2, 3, 5]),
    # A Bezier whose end lies on the chord stays, with its start.
    ([row(MOVE, 0, 0), row(LINE, 1, 0), row(BEZIER, 2, 0, 0, 1.5, 3, 1.5, -3), row(LINE, 3, 0)],
     1.0, [0, 1, 2, 3]),
    # Rows before the first Move: the first row stays as the run's start.
    ([row(LINE, 1, 0), row(LINE, 2, 0), row(LINE, 3, 0)], 1.0, [0, 2]),
    # Unknown type codes are kept as breaks, not decoded.
    ([row(MOVE, 0, 0), row(LINE, 1, 0), row(9.0, 2, 0), row(LINE, 3, 0)], 1.0, [0, 1, 2, 3]),
    ([row(MOVE, 0, 0), row(LINE, 1, 1)], 10.0, [0, 1]),
    ([], 1.0, []),
])
def test_simplify_rows_thins_only_line_runs(rows, tolerance, kept):
    assert core_rows.run("simplify_rows", rows, tolerance) == [rows[i] for i in kept]


def test_simplify_rows_copies_kept_rows_whole():
    rows = [row(MOVE, 0, 0, 1, 7, 7, 7, 7), row(LINE, 1, 0, 2, 8, 8, 8, 8),
            row(LINE, 2, 5, 3, 9, 9, 9, 9), row(LINE, 3, 0, 4, 6, 6, 6, 6)]
    assert core_rows.run("simplify_rows", rows, 0.1) == rows
    assert core_rows.run("simplify_rows", rows, 10.0) == [rows[0], rows[3]]


def test_simplify_rows_on_a_long_zigzag_run_matches_the_polyline_form():
    pts = [(float(i), math.sin(i * 0.7) * 3.0) for i in range(200)]
    rows = [row(MOVE if i == 0 else LINE, x, y) for i, (x, y) in enumerate(pts)]
    kept = core_rows.run("simplify_rows", rows, 0.5)
    assert [(r[1], r[2]) for r in kept] == simplify.simplify_polyline(pts, 0.5)


# ---- points that fold back or lie beyond a chord's end --------------------------------

FOLD_BACKS = {
    # The point at 10 lies on the line through the ends but 5 beyond its end.
    "back along the line": [(0.0, 0.0, 0.0), (10.0, 0.0, 0.0), (5.0, 0.0, 0.0)],
    # A ring: the first chord is coincident, the second's end is passed by 20.
    "out and back past the start": [(0.0, 0.0, 0.0), (20.0, 0.0, 0.0), (-20.0, 0.0, 0.0), (0.0, 0.0, 0.0)],
}


def rows_of(points):
    return [row(MOVE if i == 0 else LINE, *p) for i, p in enumerate(points)]


def geometry_of(points):
    g = vardel.Geometry()
    g.data = np.array(rows_of(points))
    return g


# Each function built on the measure, and what it gives when every point of
# a fold-back must stay: (call(points, tolerance), expected(points)).
KEEPS_EVERY_POINT = {
    "simplify_polyline": (simplify.simplify_polyline, lambda p: [q[:2] for q in p]),
    "simplify_polyline_to_array": (lambda p, t: simplify.simplify_polyline_to_array([list(q) for q in p], t),
                                   lambda p: [list(q) for q in p]),
    "Geometry.simplify": (lambda p, t: geometry_of(p).simplify(t).data.tolist(), rows_of),
    "path.linearize_geometry": (lambda p, t: path.linearize_geometry(rows_of(p), t).tolist(), rows_of),
    "fitting.linearize_geometry": (lambda p, t: fitting.linearize_geometry(rows_of(p), t), rows_of),
    "fit_curves": (lambda p, t: path.fit_curves(rows_of(p), t, False, False).tolist(), rows_of),
    "fit_arcs": (lambda p, t: path.fit_arcs(rows_of(p), t), rows_of),
    "optimize_path_from_array": (lambda p, t: path.optimize_path_from_array(rows_of(p), t, False).tolist(), rows_of),
    "optimize_path_from_array, arcs": (lambda p, t: path.optimize_path_from_array(rows_of(p), t, True).tolist(),
                                       rows_of),
    "fit_points_with_primitives": (vardel.fit_points_with_primitives, lambda p: rows_of(p)[1:]),
    "algo fit_points_with_primitives": (fitting.fit_points_with_primitives, lambda p: rows_of(p)[1:]),
    # The last three points: the middle one measures from the end it passes.
    "get_polyline_line_deviation": (lambda p, t: fitting.get_polyline_line_deviation(p, len(p) - 3, len(p) - 1),
                                    lambda p: (math.dist(p[-2][:2], p[-1][:2]), len(p) - 2)),
}


@pytest.mark.parametrize("points", FOLD_BACKS.values(), ids=FOLD_BACKS.keys())
@pytest.mark.parametrize("name", KEEPS_EVERY_POINT)
def test_fold_backs_keep_their_points(name, points):
    call, expected = KEEPS_EVERY_POINT[name]
    assert call(points, 0.1) == expected(points)


def random_walk_with_reversals(rng, n):
    """n points in straight runs of one to five steps; most runs turn right
    round, so the walk passes back and forth over itself and past the ends
    of the chords along it (as passes along a slot do); the others swerve."""
    pts = [np.zeros(2)]
    heading = rng.uniform(0.0, 2.0 * math.pi)
    while len(pts) < n:
        k, length = int(rng.integers(1, 6)), rng.exponential(3.0)
        step = np.array([math.cos(heading), math.sin(heading)]) * (length / k)
        start = pts[-1]
        pts += [start + step * j for j in range(1, k + 1)]
        heading += math.pi if rng.random() < 0.8 else rng.normal(0.0, 1.0)
    return np.array(pts[:n])


def distance_to_polyline(points, polyline):
    """Each point's distance from the nearest segment of the polyline, by
    clamped projection (a form of its own, not the library's)."""
    p = points[:, None, :]
    a, ab = polyline[None, :-1], np.diff(polyline, axis=0)[None]
    l2 = (ab * ab).sum(axis=-1)
    t = np.clip(((p - a) * ab).sum(axis=-1) / np.where(l2 > 0.0, l2, 1.0), 0.0, 1.0)
    foot = a + t[..., None] * ab
    return np.hypot(p[..., 0] - foot[..., 0], p[..., 1] - foot[..., 1]).min(axis=1)


THINNINGS = {
    "simplify_polyline": lambda pts, t: np.array(simplify.simplify_polyline([tuple(q) for q in pts], t)),
    "Geometry.simplify": lambda pts, t: geometry_of([tuple(q) for q in pts]).simplify(t).data[:, 1:3],
}


@pytest.mark.slow
@pytest.mark.parametrize("tolerance", [0.01, 0.3, 2.0])
@pytest.mark.parametrize("seed", range(12))
@pytest.mark.parametrize("form", THINNINGS)
def test_no_point_strays_beyond_the_tolerance(form, seed, tolerance):
    # The Hausdorff promise: every input point lies within the tolerance of
    # the thinned polyline (the allowance covers rounding only).
    pts = random_walk_with_reversals(np.random.default_rng(seed), 200)
    kept = THINNINGS[form](pts, tolerance)
    assert (kept[0] == pts[0]).all() and (kept[-1] == pts[-1]).all()
    assert distance_to_polyline(pts, kept).max() <= tolerance + 1e-9
