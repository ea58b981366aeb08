"""Curve fitting: the building blocks of vardel.algo.fitting, the recursive
fit of point lists (algo.fitting and the top level), the fits of command
arrays (path.fit_curves, path.fit_arcs, path.optimize_path_from_array) and
the Geometry methods fit_curves and fit_arcs."""

import math
import threading

import numpy as np
import pytest

import vardel
from vardel import path
from vardel.algo import fitting

from helpers import ARC, BEZIER, INTERNAL_ERROR, LINE, MOVE, row
from test_algo_simplify import chord_distance_sq

TOL = 0.01


def arc_points(cx, cy, r, degrees, z=0.0):
    return [(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a)), z) for a in degrees]


def line_points(p, q, n):
    """n + 1 points from p to q, both included."""
    return [(p[0] + (q[0] - p[0]) * i / n, p[1] + (q[1] - p[1]) * i / n, 0.0) for i in range(n + 1)]


def assert_rows(got, expected, abs_tol=1e-9):
    got = [list(r) for r in got]
    assert len(got) == len(expected), got
    for g, e in zip(got, expected):
        assert g == pytest.approx(e, abs=abs_tol), (got, expected)


def assert_fits(points, rows, tolerance):
    """Every row ends at a later input point, the last at the last point, and
    the points it covers lie within the tolerance of its line or circle."""
    start = 0
    for r in rows:
        end = next(i for i in range(start + 1, len(points)) if (points[i][0], points[i][1]) == (r[1], r[2]))
        assert r[3] == points[end][2]
        sx, sy = points[start][0], points[start][1]
        covered = points[start:end + 1]
        if r[0] == LINE:
            for p in covered:  # from the segment, not its line: no point beyond an end
                assert math.sqrt(chord_distance_sq(p, (sx, sy), (r[1], r[2]))) < tolerance
        else:
            assert r[0] == ARC and r[7] == 0.0
            cx, cy = sx + r[4], sy + r[5]
            radius = math.hypot(sx - cx, sy - cy)
            for p in covered:
                assert abs(math.hypot(p[0] - cx, p[1] - cy) - radius) < tolerance
        start = end
    assert start == len(points) - 1


# ---- fitting point lists ---------------------------------------------------------

QUARTER = arc_points(0.0, 0.0, 10.0, range(91))


@pytest.mark.parametrize("fit", [vardel.fit_points_with_primitives, fitting.fit_points_with_primitives])
def test_quarter_circle_gives_one_arc_each_way(fit):
    assert_rows(fit(QUARTER, 0.01), [[ARC, 0.0, 10.0, 0.0, -10.0, 0.0, 0.0, 0.0]])
    assert_rows(fit(QUARTER[::-1], 0.01), [[ARC, 10.0, 0.0, 0.0, 0.0, -10.0, 1.0, 0.0]])


def test_full_circle_gives_one_arc_back_to_its_start():
    ring = arc_points(2.0, 3.0, 5.0, range(0, 360, 5), z=1.0)
    ring.append(ring[0])
    assert_rows(vardel.fit_points_with_primitives(ring, TOL), [[ARC, 7.0, 3.0, 1.0, -5.0, 0.0, 0.0, 0.0]])


def test_line_and_half_circle_give_a_line_and_an_arc():
    outline = line_points((0, 0), (10, 0), 10) + arc_points(5.0, 0.0, 5.0, range(5, 181, 5))
    assert_rows(vardel.fit_points_with_primitives(outline, TOL),
                [[LINE, 10.0, 0.0, 0.0, 0, 0, 0, 0], [ARC, 0.0, 0.0, 0.0, -5.0, 0.0, 0.0, 0.0]])


def test_square_of_sampled_sides_gives_four_lines():
    corners = [(0, 0), (4, 0), (4, 4), (0, 4), (0, 0)]
    pts = [corners[0] + (0.0,)]
    for p, q in zip(corners, corners[1:]):
        pts += line_points(p, q, 8)[1:]
    assert_rows(vardel.fit_points_with_primitives(pts, TOL),
                [[LINE, x, y, 0.0, 0, 0, 0, 0] for x, y in corners[1:]])


def test_mixed_outline_stays_within_the_tolerance():
    # Lines meeting arcs tangentially and at corners, with a rising z.
    outline = (line_points((0, 0), (20, 0), 40) + arc_points(20.0, 5.0, 5.0, range(-88, 91, 2))
               + line_points((20, 10), (10, 10), 20)[1:] + arc_points(10.0, 15.0, 5.0, range(268, 89, -3)))
    outline = [(x, y, i * 0.01) for i, (x, y, _) in enumerate(outline)]
    for tolerance in (0.5, 0.05, 0.001):
        rows = vardel.fit_points_with_primitives(outline, tolerance)
        assert_fits(outline, rows, tolerance)
    assert len(vardel.fit_points_with_primitives(outline, 0.05)) <= 8


@pytest.mark.parametrize("points,tolerance,expected", [
    ([], TOL, []),
    ([(1.0, 2.0, 3.0)], TOL, []),
    ([(0.0, 0.0, 0.0), (1.0, 2.0, 3.0)], TOL, [[LINE, 1.0, 2.0, 3.0, 0, 0, 0, 0]]),
    ([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (2.0, 0.0, 7.0)], TOL, [[LINE, 2.0, 0.0, 7.0, 0, 0, 0, 0]]),
    # A right angle: no arc is tried at the corner.
    ([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0)], 1e-3,
     [[LINE, 1.0, 0.0, 0.0, 0, 0, 0, 0], [LINE, 1.0, 1.0, 0.0, 0, 0, 0, 0]]),
    # Three points of a circle, turning by 20 degrees: the circumcircle,
    # once each chord's sagitta (0.152) is within the tolerance.
    (arc_points(0.0, 0.0, 10.0, [0, 20, 40]), 0.15, [[LINE] + list(arc_points(0.0, 0.0, 10.0, [20])[0]) + [0] * 4,
                                                    [LINE] + list(arc_points(0.0, 0.0, 10.0, [40])[0]) + [0] * 4]),
    (arc_points(0.0, 0.0, 10.0, [0, 20, 40]), 0.16,
     [[ARC] + list(arc_points(0.0, 0.0, 10.0, [40])[0]) + [-10.0, 0.0, 0.0, 0.0]]),
    # The same points turning by 90 degrees: a corner, so two Lines.
    ([(1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (-1.0, 0.0, 2.0)], TOL,
     [[LINE, 0.0, 1.0, 0.0, 0, 0, 0, 0], [LINE, -1.0, 0.0, 2.0, 0, 0, 0, 0]]),
    # Every point the same: one Line to it.
    ([(1.0, 1.0, 0.0)] * 5, TOL, [[LINE, 1.0, 1.0, 0.0, 0, 0, 0, 0]]),
])
def test_small_point_lists(points, tolerance, expected):
    assert_rows(vardel.fit_points_with_primitives(points, tolerance), expected)


def test_recursive_fit_of_a_part_and_its_indexes():
    assert_rows(fitting.fit_points_recursive(QUARTER, 0.01, 0, 45),
                [[ARC, QUARTER[45][0], QUARTER[45][1], 0.0, -10.0, 0.0, 0.0, 0.0]])
    assert fitting.fit_points_recursive(QUARTER, 0.01, 5, 5) == []
    assert fitting.fit_points_recursive(QUARTER, 0.01, 10**6, 3) == []  # start not below end
    with pytest.raises(INTERNAL_ERROR, match="^index out of bounds: the len is 91 but the index is 91$"):
        fitting.fit_points_recursive(QUARTER, 0.01, 0, 91)
    with pytest.raises(OverflowError):
        fitting.fit_points_recursive(QUARTER, 0.01, -1, 3)


def staircase(steps):
    pts = []
    for i in range(steps):
        pts += [(float(i), float(i), 0.0), (float(i + 1), float(i), 0.0)]
    return pts


def test_deep_splitting_needs_no_deep_stack():
    # Each span splits at its second point, one level per point; the fit
    # runs on a thread whose stack could not hold that many nested calls.
    pts = staircase(6000)
    result = {}
    size = threading.stack_size(512 * 1024)
    try:
        t = threading.Thread(target=lambda: result.update(rows=vardel.fit_points_with_primitives(pts, TOL)))
        t.start()
        t.join()
    finally:
        threading.stack_size(size)
    assert result["rows"] == [[LINE, x, y, 0.0, 0.0, 0.0, 0.0, 0.0] for x, y, _ in pts[1:]]


FITS = {
    "fit_points_with_primitives": lambda t: vardel.fit_points_with_primitives(QUARTER, t),
    "algo fit_points_with_primitives": lambda t: fitting.fit_points_with_primitives(QUARTER[:1], t),
    "fit_points_recursive": lambda t: fitting.fit_points_recursive(QUARTER, t, 0, 90),
    "fit_points_recursive, empty span": lambda t: fitting.fit_points_recursive(QUARTER, t, 3, 3),
    "path.fit_curves": lambda t: path.fit_curves([row(MOVE, 0, 0), row(LINE, 1, 0)], t, True, True),
    "path.fit_arcs": lambda t: path.fit_arcs([row(MOVE, 0, 0)], t),
    "path.optimize_path_from_array": lambda t: path.optimize_path_from_array([row(LINE, 1, 0)], t, True),
    "Geometry.fit_curves": lambda t: vardel.Geometry.from_points([(0, 0), (1, 0)]).fit_curves(t),
    "Geometry.fit_arcs": lambda t: vardel.Geometry.from_points([(0, 0), (1, 0)]).fit_arcs(t),
}


@pytest.mark.parametrize("tolerance", [0.0, -0.0, -1.0, math.nan, -math.inf])
@pytest.mark.parametrize("name", sorted(FITS))
def test_a_tolerance_that_is_not_positive_is_refused(name, tolerance):
    # Such a tolerance never lets a one-step span pass, so the fit would not end.
    with pytest.raises(ValueError, match="^tolerance must be positive$"):
        FITS[name](tolerance)


def test_tiny_and_infinite_tolerances_still_fit():
    assert len(vardel.fit_points_with_primitives(QUARTER, 5e-324)) == 90  # one Line per step
    assert_rows(vardel.fit_points_with_primitives(QUARTER, math.inf), [[LINE, 0.0, 10.0, 0.0, 0, 0, 0, 0]])
    # Thinning alone takes any tolerance, as simplification does.
    rows = [row(MOVE, 0, 0), row(LINE, 1, 0), row(LINE, 2, 0)]
    assert path.optimize_path_from_array(rows, 0.0, False).tolist() == [row(MOVE, 0, 0), row(LINE, 2, 0)]


def test_nan_points_end_in_lines():
    pts = [(0.0, 0.0, 0.0), (math.nan, 1.0, 0.0), (2.0, math.nan, 0.0), (3.0, 0.0, 0.0)]
    rows = vardel.fit_points_with_primitives(pts, TOL)
    assert rows[-1][:4] == [LINE, 3.0, 0.0, 0.0]


# ---- building blocks -------------------------------------------------------------

@pytest.mark.parametrize("points,tolerance,expected", [
    ([], 1e-6, True),
    ([(0.0, 0.0, 0.0), (5.0, 5.0, 0.0)], 1e-6, True),
    ([(0.0, 0.0, 0.0), (1.0, 0.5, 0.0), (2.0, 0.0, 0.0)], 0.5, True),   # a distance equal to it passes
    ([(0.0, 0.0, 0.0), (1.0, 0.5, 0.0), (2.0, 0.0, 0.0)], 0.49, False),
    ([(0.0, 0.0, 9.0), (1.0, 1.0, -9.0), (2.0, 2.0, 0.0)], 1e-9, True),  # z plays no part
    # Ends that coincide: every point, ends included, strictly within the tolerance.
    ([(0.0, 0.0, 0.0), (0.5, 0.0, 0.0), (0.0, 0.0, 0.0)], 0.6, True),
    ([(0.0, 0.0, 0.0), (0.5, 0.0, 0.0), (0.0, 0.0, 0.0)], 0.5, False),
])
def test_are_points_collinear(points, tolerance, expected):
    assert fitting.are_points_collinear(points, tolerance) is expected


def test_are_points_collinear_default_and_none():
    assert fitting.are_points_collinear([(0.0, 0.0, 0.0), (1.0, 1e-7, 0.0), (2.0, 0.0, 0.0)]) is True
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        fitting.are_points_collinear(QUARTER, None)


def test_fit_circle_to_3_points():
    (cx, cy), r = fitting.fit_circle_to_3_points((1.0, 0.0), (0.0, 1.0), [-1.0, 0.0, 5.0])
    assert (cx, cy, r) == pytest.approx((0.0, 0.0, 1.0), abs=1e-12)
    assert fitting.fit_circle_to_3_points((0.0, 0.0), (1.0, 1.0), (2.0, 2.0)) is None
    assert fitting.fit_circle_to_3_points((1.0, 1.0), (1.0, 1.0), (2.0, 0.0)) is None
    with pytest.raises(ValueError, match="expected a sequence of 2 or 3 floats"):
        fitting.fit_circle_to_3_points((1.0, 0.0), (0.0, 1.0), (1.0, 2.0, 3.0, 4.0))


def test_fit_circle_to_points():
    assert fitting.fit_circle_to_points([(1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (-1.0, 0.0, 0.0)]) == (
        (0.0, 0.0), 1.0, 0.0)
    (cx, cy), r, dev = fitting.fit_circle_to_points(arc_points(3.0, -2.0, 4.0, range(0, 300, 7)))
    assert (cx, cy, r) == pytest.approx((3.0, -2.0, 4.0), abs=1e-9) and dev < 1e-9
    # A noisy circle: the largest radial error of its points.
    noisy = [(x * (1 + 0.01 * (-1) ** i), y * (1 + 0.01 * (-1) ** i), 0.0)
             for i, (x, y, _) in enumerate(arc_points(0.0, 0.0, 1.0, range(0, 360, 10)))]
    (cx, cy), r, dev = fitting.fit_circle_to_points(noisy)
    assert dev == pytest.approx(max(abs(math.hypot(x - cx, y - cy) - r) for x, y, _ in noisy))
    assert fitting.fit_circle_to_points([(0.0, 0.0, 0.0), (1.0, 1.0, 0.0)]) is None
    assert fitting.fit_circle_to_points([(0.0, 0.0, 0.0), (1.0, 0.001, 0.0), (2.0, 0.0, 0.0)]) is None
    assert fitting.fit_circle_to_points([(1.0, 1.0, 0.0)] * 4) is None  # singular


@pytest.mark.parametrize("p1,p2,center,expected", [
    ((0.0, 0.0), (2.0, 0.0), (5.0, 3.0), (1.0, 3.0)),
    ((1.0, 1.0), (1.0, 1.0, 7.0), (5.0, 3.0), (5.0, 3.0)),
    ([0.0, 0.0], [0.0, 4.0], (3.0, 9.0), (3.0, 2.0)),
])
def test_project_circle_center_to_bisector(p1, p2, center, expected):
    assert fitting.project_circle_center_to_bisector(p1, p2, center) == pytest.approx(expected)


def test_get_polyline_line_deviation():
    pts = [(0.0, 0.0, 0.0), (1.0, 2.0, 0.0), (2.0, -2.0, 0.0), (3.0, 1.0, 0.0), (4.0, 0.0, 0.0)]
    assert fitting.get_polyline_line_deviation(pts, 0, 4) == (2.0, 1)  # first of equal maxima
    assert fitting.get_polyline_line_deviation(pts, 2, 4) == pytest.approx((math.sqrt(2.0), 3))
    assert fitting.get_polyline_line_deviation(pts, 2, 2) == (0.0, 2)
    assert fitting.get_polyline_line_deviation(pts, 3, 1) == (0.0, 3)
    ring = [(0.0, 0.0, 0.0), (3.0, 4.0, 0.0), (1.0, 0.0, 0.0), (0.0, 0.0, 0.0)]
    assert fitting.get_polyline_line_deviation(ring, 0, 3) == (5.0, 1)  # distance from the start
    with pytest.raises(INTERNAL_ERROR, match="^index out of bounds: the len is 5 but the index is 5$"):
        fitting.get_polyline_line_deviation(pts, 5, 5)


@pytest.mark.parametrize("seed", range(4))
def test_get_polyline_line_deviation_measures_from_the_chord_segment(seed):
    # Points on a coarse grid: many lie exactly at, before or beyond an end
    # of their chord, and many distances tie.
    rng = np.random.default_rng(seed)
    pts = [(float(x), float(y), 0.0) for x, y in rng.integers(-3, 4, (60, 2))]
    for s, e in rng.integers(0, 60, (300, 2)).tolist():
        d = [chord_distance_sq(pts[i], pts[s], pts[e]) for i in range(s + 1, e)]
        k = max(range(len(d)), key=lambda k: (d[k], -k), default=None)  # the first of equal maxima
        expected = (0.0, s) if k is None or d[k] == 0.0 else (math.sqrt(d[k]), s + 1 + k)
        assert fitting.get_polyline_line_deviation(pts, s, e) == expected


def test_get_polyline_arc_deviation():
    r = 10.0
    on_circle = [(r, 0.0, 0.0), (0.0, r, 0.0)]
    assert fitting.get_polyline_arc_deviation(on_circle, (0.0, 0.0), r) == pytest.approx(
        r * (1 - math.cos(math.pi / 4)))  # the sagitta of a quarter chord
    # A chord longer than the diameter counts only the radial errors.
    assert fitting.get_polyline_arc_deviation([(-1.0, 0.0, 0.0), (2.0, 0.0, 0.0)], (0.0, 0.0), 1.0) == 1.0
    # A pair shorter than 1e-9 counts only its first point's radial error.
    assert fitting.get_polyline_arc_deviation([(1.5, 0.0, 0.0), (1.5, 1e-10, 0.0)], (0.0, 0.0), 1.0) == 0.5
    assert fitting.get_polyline_arc_deviation([(3.0, 0.0, 0.0)], (0.0, 0.0), 1.0) == 0.0
    # A pair with a NaN point is passed over.
    nan_pair = [(1.0, 0.0, 0.0), (math.nan, 0.0, 0.0), (0.0, 2.0, 0.0), (0.0, 3.0, 0.0)]
    assert fitting.get_polyline_arc_deviation(nan_pair, (0.0, 0.0), 1.0) == 2.0


@pytest.mark.parametrize("module", [path, fitting])
def test_row_makers(module):
    assert module.create_line_cmd((1.0, 2.0)) == [LINE, 1.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0]
    assert module.create_line_cmd([1, 2, 3]) == [LINE, 1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 0.0]
    with pytest.raises(ValueError, match="^expected a sequence of 2 or 3 floats$"):
        module.create_line_cmd((1.0,))
    assert module.create_arc_cmd((1.0, 0.0, 5.0), (0.0, 0.0), (0.0, 1.0, 9.0)) == [
        ARC, 1.0, 0.0, 5.0, 0.0, -1.0, 1.0, 0.0]
    assert module.create_arc_cmd((0.0, 1.0, 0.0), (0.0, 0.0), (1.0, 0.0, 0.0))[6] == 0.0
    assert module.create_arc_cmd((2.0, 0.0, 0.0), (1.0, 0.0), (0.0, 0.0, 0.0))[6] == 0.0  # collinear


def test_create_arc_cmd_point_forms():
    assert fitting.create_arc_cmd([1.0, 0.0], (0.0, 0.0), (0.0, 1.0)) == [ARC, 1.0, 0.0, 0.0, 0.0, -1.0, 1.0, 0.0]
    with pytest.raises(TypeError, match="^argument 'end': "):
        path.create_arc_cmd([1.0, 0.0, 0.0], (0.0, 0.0), (0.0, 1.0, 0.0))
    with pytest.raises(ValueError, match="^expected tuple of length 3, but got tuple of length 2$"):
        path.create_arc_cmd((1.0, 0.0, 0.0), (0.0, 0.0), (0.0, 1.0))
    for module in (path, fitting):
        with pytest.raises(TypeError, match="^argument 'center': "):
            module.create_arc_cmd((1.0, 0.0, 0.0), [0.0, 0.0], (0.0, 1.0, 0.0))


# ---- the top-level twin and point-list arguments -------------------------------------

@pytest.mark.parametrize("points,error,message", [
    ([(0.0, 0.0), (1.0, 1.0)], ValueError, "^expected tuple of length 3, but got tuple of length 2$"),
    ("abc", TypeError, "^argument 'points': "),
    ([[0.0, 0.0, 0.0]], TypeError, "^argument 'points': "),
    (None, TypeError, "^argument 'points': "),
])
def test_point_list_errors_are_the_same_in_both_modules(points, error, message):
    for fit in (vardel.fit_points_with_primitives, fitting.fit_points_with_primitives):
        with pytest.raises(error, match=message):
            fit(points, TOL)


def test_top_level_twin():
    assert vardel.fit_points_with_primitives is not fitting.fit_points_with_primitives
    assert vardel.fit_points_with_primitives.__module__ == "vardel"
    assert fitting.fit_points_with_primitives.__module__ == "fitting"
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        vardel.fit_points_with_primitives(QUARTER, "0.1")


# ---- command arrays ------------------------------------------------------------------

QUARTER_ARC = row(ARC, 0.0, 10.0, 0.0, -10.0, 0.0, 0.0)
CURVE = row(BEZIER, 20.0, 10.0, 0.0, 13.0, 10.0, 17.0, 10.0)


def test_fit_curves_passes_kept_curves_through_unchanged():
    rows = [row(MOVE, 10.0, 0.0), QUARTER_ARC, row(LINE, -5.0, 10.0), CURVE]
    assert path.fit_curves(rows, TOL, True, True).tolist() == rows


def test_fit_curves_refits_flattened_curves():
    rows = [row(MOVE, 10.0, 0.0, 1.0), row(ARC, 0.0, 10.0, 1.0, -10.0, 0.0, 0.0)]
    got = path.fit_curves(rows, TOL, True, False)
    assert got[0].tolist() == rows[0]
    assert_rows(got[1:], [QUARTER_ARC[:3] + [1.0] + QUARTER_ARC[4:]], abs_tol=1e-6)
    # A straight Bezier flattens and refits to one Line.
    straight = [row(MOVE, 0.0, 0.0), row(BEZIER, 3.0, 0.0, 0.0, 1.0, 0.0, 2.0, 0.0)]
    assert path.fit_curves(straight, TOL, False, True).tolist() == [row(MOVE, 0, 0), row(LINE, 3, 0)]
    assert path.fit_arcs(straight, TOL) == [row(MOVE, 0, 0), row(LINE, 3, 0)]


def test_fit_curves_runs_thin_before_they_fit():
    # Points within the tolerance of the chord are dropped before the fit.
    rows = [row(MOVE, 0, 0), row(LINE, 1, 0.004), row(LINE, 2, -0.004), row(LINE, 3, 0.0)]
    assert path.fit_curves(rows, TOL, True, True).tolist() == [row(MOVE, 0, 0), row(LINE, 3, 0)]


def test_runs_start_where_the_row_before_them_ends():
    # No Move first: the run starts at the origin. A kept arc: the run after
    # it starts at its end.
    rows = [row(LINE, 5.0, 0.0), row(LINE, 10.0, 0.0), QUARTER_ARC, row(LINE, 0.0, 15.0),
            row(LINE, 0.0, 20.0)]
    assert path.fit_curves(rows, TOL, True, True).tolist() == [
        row(LINE, 10.0, 0.0), QUARTER_ARC, row(LINE, 0.0, 20.0)]
    assert path.optimize_path_from_array(rows, TOL, False).tolist() == [
        row(LINE, 10.0, 0.0), QUARTER_ARC, row(LINE, 0.0, 20.0)]


def test_sampled_arc_in_line_rows_comes_back_as_an_arc():
    pts = arc_points(0.0, 0.0, 10.0, range(0, 91, 3))
    rows = [row(MOVE, *pts[0])] + [row(LINE, *p) for p in pts[1:]]
    expected = [row(MOVE, 10.0, 0.0), QUARTER_ARC]
    assert_rows(path.fit_curves(rows, TOL, True, True), expected)
    assert_rows(path.fit_arcs(rows, TOL), expected)
    assert_rows(path.optimize_path_from_array(rows, TOL, True), expected)
    # Without arcs the Lines are only thinned, and none can go at this tolerance.
    assert path.optimize_path_from_array(rows, TOL, False).tolist() == rows


def test_optimize_path_rewrites_only_line_runs():
    rows = [row(MOVE, 0, 0), row(LINE, 1, 0), row(LINE, 2, 0), row(LINE, 3, 0)]
    assert path.optimize_path_from_array(rows, TOL, False).tolist() == [row(MOVE, 0, 0), row(LINE, 3, 0)]
    curve_rows = [row(MOVE, 10.0, 0.0), QUARTER_ARC, CURVE, row(MOVE, 1, 1)]
    assert path.optimize_path_from_array(curve_rows, TOL, True).tolist() == curve_rows


@pytest.mark.parametrize("call", [
    lambda d: path.fit_curves(d, TOL, True, True),
    lambda d: path.optimize_path_from_array(d, TOL, False),
    lambda d: path.fit_arcs(d, TOL),
])
def test_invalid_rows_stop_the_fit(call):
    with pytest.raises(INTERNAL_ERROR, match='^invalid command: "unknown command type: 7"$'):
        call([row(MOVE, 0, 0), row(LINE, 1, 0), row(7.5, 2, 0)])


@pytest.mark.parametrize("call", [
    lambda d: path.fit_curves(d, TOL, False, False),
    lambda d: path.optimize_path_from_array(d, TOL, True),
])
def test_no_rows_give_a_0_by_0_array(call):
    for data in (None, [], np.zeros((0, 8))):
        got = call(data)
        assert isinstance(got, np.ndarray) and got.shape == (0, 0) and got.dtype == np.float64


def test_rows_are_read_as_command_rows():
    short = [[1, 0, 0], [2, 5]]
    assert path.fit_curves(short, TOL, True, True).tolist() == [row(MOVE, 0, 0), row(LINE, 5, 0)]
    assert path.fit_curves(np.array([row(MOVE, 0, 0) + [9, 9], row(LINE, 5, 0) + [9, 9]]), TOL, True, True
                           ).tolist() == [row(MOVE, 0, 0), row(LINE, 5, 0)]
    with pytest.raises(TypeError, match="^argument 'data': "):
        path.fit_curves("rows", TOL, True, True)
    with pytest.raises(TypeError, match="^argument 'preserve_arcs': "):
        path.fit_curves(None, TOL, True, 1)


def test_a_curve_too_fine_to_flatten_is_refused():
    rows = [row(MOVE, 1e6, 0.0), row(ARC, -1e6, 0.0, 0.0, -1e6, 0.0, 0.0)]
    with pytest.raises(MemoryError, match="limit"):
        path.fit_curves(rows, 1e-6, False, False)


# ---- the progress callback of path.fit_arcs --------------------------------------------

SAMPLED = [row(MOVE, 10.0, 0.0)] + [row(LINE, *p) for p in arc_points(0.0, 0.0, 10.0, range(3, 91, 3))]


def test_progress_is_reported_once_with_1():
    calls = []
    assert path.fit_arcs(SAMPLED, TOL, calls.append) == path.fit_arcs(SAMPLED, TOL)
    assert calls == [1.0] and type(calls[0]) is float
    assert path.fit_arcs([], TOL, calls.append) == [] and calls == [1.0, 1.0]


def test_no_rows_no_progress():
    calls = []
    assert path.fit_arcs(None, TOL, calls.append) is None
    assert path.fit_arcs(None, TOL, progress_callback=None) is None
    assert calls == []
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        path.fit_arcs(None, None, calls.append)


class Boom(Exception):
    pass


@pytest.mark.parametrize("callback", [
    lambda p: 1 / 0,
    lambda p: (_ for _ in ()).throw(Boom()),
    "not callable",
    lambda: None,  # wrong arity
], ids=["ZeroDivisionError", "Exception subclass", "str", "arity"])
def test_ordinary_callback_errors_are_swallowed(callback):
    expected = path.fit_arcs(SAMPLED, TOL)
    assert path.fit_arcs(SAMPLED, TOL, callback) == expected
    assert path.fit_arcs(SAMPLED, TOL) == expected  # nothing left set


@pytest.mark.parametrize("error", [KeyboardInterrupt, SystemExit, GeneratorExit])
def test_interrupts_from_the_callback_pass_through(error):
    def callback(p):
        raise error("from the callback")

    with pytest.raises(error, match="from the callback"):
        path.fit_arcs(SAMPLED, TOL, callback)


def test_reentrant_callback_that_changes_the_input():
    data = [list(r) for r in SAMPLED]
    expected = path.fit_arcs(SAMPLED, TOL)
    inner = []

    def callback(p):
        inner.append(path.fit_arcs(data, TOL, None))
        data.clear()
        data.append(["garbage"])

    assert path.fit_arcs(data, TOL, callback) == expected
    assert inner == [expected]
    assert data == [["garbage"]]


# ---- Geometry methods ----------------------------------------------------------------

def sampled_geometry():
    g = vardel.Geometry()
    g.data = np.array(SAMPLED)
    return g


@pytest.mark.parametrize("method", [
    lambda g: g.fit_curves(TOL),
    lambda g: g.fit_curves(TOL, beziers=False, arcs=True, on_progress=print),
    lambda g: g.fit_arcs(TOL),
])
def test_geometry_fit_changes_self_and_returns_a_copy(method):
    g = sampled_geometry()
    g.uniform_scalable = True
    g.last_move_to = (1.0, 2.0, 3.0)
    got = method(g)
    assert got is not g and got == g
    assert_rows(g.data, [row(MOVE, 10.0, 0.0), QUARTER_ARC])
    assert got.uniform_scalable is True and g.uniform_scalable is True  # left as it was
    assert got.last_move_to == (1.0, 2.0, 3.0)


def test_geometry_fit_options_and_pending_rows():
    g = vardel.Geometry()
    g.move_to(10.0, 0.0)
    g.arc_to(0.0, 10.0, i=-10.0, j=0.0, clockwise=False)
    g.bezier_to(20.0, 10.0, 13.0, 10.0, 17.0, 10.0)
    kept = g.copy().fit_curves(TOL)
    assert kept.data.tolist() == [row(MOVE, 10.0, 0.0), QUARTER_ARC, CURVE] and not kept._pending_data
    refit = g.copy().fit_arcs(TOL)
    assert refit.data[:2].tolist() == [row(MOVE, 10.0, 0.0), QUARTER_ARC]
    assert (refit.data[2:, 0] == LINE).all()  # a straight Bezier refits to Lines
    assert refit.data[-1].tolist() == row(LINE, 20.0, 10.0)


def test_geometry_fit_of_an_empty_path_and_an_unused_callback():
    g = vardel.Geometry()
    assert g.fit_arcs(0.0).data is None  # no rows: nothing is fitted
    calls = []
    g = sampled_geometry()
    assert g.fit_curves(TOL, True, True, calls.append) == sampled_geometry().fit_curves(TOL)
    assert calls == []


def test_geometry_fit_errors_leave_the_rows():
    g = sampled_geometry()
    before = g.data
    with pytest.raises(TypeError, match="^argument 'beziers': "):
        g.fit_curves(TOL, beziers=1)
    with pytest.raises(ValueError, match="tolerance must be positive"):
        g.fit_arcs(-1.0)
    assert (g.data == before).all()


def test_geometry_fit_inside_another_borrow():
    g = sampled_geometry()

    class Reenters:
        def __float__(self):
            g.fit_arcs(TOL)
            return 0.0

    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        g.line_to(Reenters(), 0.0)
    # A conversion of fit_curves' own argument that reads the object.
    class ReadsBack:
        def __float__(self):
            g.copy()
            return TOL

    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        g.fit_curves(ReadsBack())
    assert len(g) == len(SAMPLED)
