"""The convex hull, the convex Minkowski sum and the no-fit polygon against
literal references: every point sorted, every pairwise sum formed.

The Minkowski sum forms only the sums that can reach the hull where its turn
tests are exact; these tests hold the results to the literal methods bit for
bit, on seeded random inputs rich in collinear, repeated and coincident
points, parallel edges, integers near the limits, huge and tiny magnitudes,
infinities and NaN.
"""

import math
import struct

import numpy as np
import pytest

from core_build import run_seeds

from vardel.algo import minkowski
from vardel.shape import polygon as shape_polygon

INT64_MAX = 2**63 - 1
INT64_MIN = -(2**63)
CLIPPER_SCALE = 10000000.0


# ---- literal references ---------------------------------------------------------

def _sort_key(p):
    # Ascending x, then y; a NaN coordinate after every number (the library's
    # total order for the otherwise undefined NaN comparisons).
    x, y = p
    nx, ny = math.isnan(x), math.isnan(y)
    return (nx, 0.0 if nx else x, ny, 0.0 if ny else y)


def _chain(points):
    out = []
    for p in points:
        px, py = p
        while len(out) >= 2:
            (sx, sy), (lx, ly) = out[-2], out[-1]
            if (lx - sx) * (py - sy) - (ly - sy) * (px - sx) <= 0.0:
                out.pop()
            else:
                break
        out.append(p)
    return out


def reference_hull(points):
    """Monotone chain over every point, sorted stably."""
    if len(points) <= 2:
        return list(points)
    ordered = sorted(points, key=_sort_key)
    lower = _chain(ordered)
    upper = _chain(reversed(ordered))
    return lower[:-1] + upper[:-1]


def _trunc_i64(v):
    if math.isnan(v):
        return 0
    if v >= 9223372036854775808.0:
        return INT64_MAX
    if v < -9223372036854775808.0:
        return INT64_MIN
    return int(v)


def reference_minkowski(poly_a, poly_b):
    """Hull of every sum b + a (outer loop over a), summed in float64."""
    if not poly_a or not poly_b:
        return []
    sums = [(float(bx) + float(ax), float(by) + float(ay)) for ax, ay in poly_a for bx, by in poly_b]
    hull = reference_hull(sums)
    if len(hull) <= 2:
        return []
    return [[(_trunc_i64(x), _trunc_i64(y)) for x, y in hull]]


def _neg(v):
    return INT64_MAX if v == INT64_MIN else -v


def reference_no_fit(subject, tool):
    if not subject or not tool:
        return []
    to_int = lambda p: (_trunc_i64(p[0] * CLIPPER_SCALE), _trunc_i64(p[1] * CLIPPER_SCALE))
    s = [to_int(p) for p in subject]
    t = [to_int(p) for p in tool]
    tx, ty = float(t[0][0]), float(t[0][1])
    out = []
    for poly in reference_minkowski(s, [(_neg(x), _neg(y)) for x, y in t]):
        out.append([(_trunc_i64(float(x) + tx) / CLIPPER_SCALE, _trunc_i64(float(y) + ty) / CLIPPER_SCALE)
                    for x, y in poly])
    return out


def bits(points):
    """The exact bits of a point list (-0.0 and NaN payloads included)."""
    return [struct.pack("<dd", x, y) if isinstance(x, float) else (x, y) for x, y in points]


# ---- inputs ----------------------------------------------------------------------

def float_cloud(rng, n):
    """One random point set of n points in one of several hard forms."""
    kind = rng.integers(0, 9)
    if kind == 0:  # a small integer grid: collinear and repeated points everywhere
        p = rng.integers(-3, 4, (n, 2)).astype(float)
    elif kind == 1:  # normal scatter
        p = rng.normal(0.0, 100.0, (n, 2))
    elif kind == 2:  # on a circle, some pulled just inside
        a = rng.uniform(0, 2 * math.pi, n)
        r = 1.0 - rng.choice([0.0, 1e-17, 1e-12, 2.0**-24, 1e-6, 0.5], n)
        p = np.column_stack([r * np.cos(a), r * np.sin(a)]) * 10.0 ** rng.integers(-5, 6)
    elif kind == 3:  # the extreme points' polygon and points near its edges
        c = rng.normal(0.0, 1.0, (8, 2))
        i = rng.integers(0, 8, n)
        t = rng.uniform(0.0, 1.0, n)
        e = c[i] + (c[(i + 1) % 8] - c[i]) * t[:, None]
        p = e * (1.0 - rng.choice([0.0, 2.0**-20, 2.0**-24, 2.0**-28, 1e-3], n))[:, None]
    elif kind == 4:  # far from the origin, small spread
        p = 1e9 + rng.normal(0.0, 1.0, (n, 2))
    elif kind == 5:  # huge and tiny magnitudes
        p = rng.normal(0.0, 1.0, (n, 2)) * 10.0 ** rng.choice([-320, -300, -150, 150, 300, 307])
    elif kind == 6:  # integers near 2^53, where not every integer is a float
        p = (2.0**53 + rng.integers(-8, 9, (n, 2))).astype(float)
    elif kind == 7:  # on a few lines
        d = rng.normal(0.0, 1.0, 2)
        p = rng.integers(-5, 6, (n, 1)) * d + rng.integers(0, 2, (n, 1)) * rng.normal(0.0, 1.0, 2)
    else:  # normal scatter with repeated points
        p = rng.normal(0.0, 1.0, (n, 2))
        p = p[rng.integers(0, n, n)]
    p = np.array(p, dtype=float)
    special = rng.integers(0, 40)
    if special == 0:
        p[rng.integers(0, n), rng.integers(0, 2)] = math.nan
    elif special == 1:
        p[rng.integers(0, n), rng.integers(0, 2)] = rng.choice([math.inf, -math.inf])
    elif special == 2:
        p[rng.integers(0, n)] = (-0.0, 0.0)
    return [(float(x), float(y)) for x, y in p]


def int_polygon(rng, n):
    kind = rng.integers(0, 7)
    if kind == 0:  # small grid
        p = rng.integers(-4, 5, (n, 2))
    elif kind == 1:  # convex-ish, rounded to integers (parallel and collinear edges)
        a = np.sort(rng.uniform(0, 2 * math.pi, n))
        r = float(rng.choice([3.0, 10.0, 1e3, 1e7]))
        p = np.round(np.column_stack([r * np.cos(a), r * np.sin(a)])).astype(np.int64)
    elif kind == 2:  # near the int64 limits
        lim = np.array([INT64_MIN, INT64_MIN + 1, -(2**62), 0, 2**62, INT64_MAX - 1, INT64_MAX], dtype=np.int64)
        p = lim[rng.integers(0, len(lim), (n, 2))]
    elif kind == 3:  # around 2^52 and 2^53, where the sums stop being exact
        base = int(rng.choice([2**26, 2**51, 2**52, 2**53]))
        d = rng.integers(-3, 4, (n, 2))
        p = np.column_stack([base + d[:, 0], d[:, 1] * base])
    elif kind == 4:  # extents whose product is near 2^53
        ex = int(rng.choice([2**26, 2**26 + 1, 94906265, 94906266]))
        c = rng.integers(0, 2, (n, 2))
        p = np.column_stack([c[:, 0] * ex, c[:, 1] * ex + rng.integers(-1, 2, n)])
    elif kind == 5:  # large random integers
        p = rng.integers(-(2**62), 2**62, (n, 2))
    else:  # a few integers, scaled: repeats and collinear sums
        p = rng.integers(-2, 3, (n, 2)) * int(rng.choice([1, 1000, 2**40]))
    return [(int(x), int(y)) for x, y in np.asarray(p, dtype=np.int64).tolist()]


# ---- tests -----------------------------------------------------------------------

@pytest.mark.slow
def test_hull_matches_the_literal_method():
    rng = np.random.default_rng(7001)
    hull = shape_polygon.get_polygon_convex_hull
    for case in range(10_000):
        n = int(rng.integers(0, 40)) if case % 10 else int(rng.integers(40, 400))
        pts = float_cloud(rng, n) if n else []
        got = hull(pts)
        want = reference_hull(pts)
        assert bits(got) == bits(want), (case, pts)


@pytest.mark.slow
@pytest.mark.parametrize("kind", range(9))
def test_large_hulls_match_the_literal_method(kind):
    rng = np.random.default_rng(7100 + kind)
    for _ in range(1):
        pts = float_cloud(rng, 30_000)
        assert bits(shape_polygon.get_polygon_convex_hull(pts)) == bits(reference_hull(pts))


@pytest.mark.slow
def test_hull_sort_matches_the_literal_method_in_the_core():
    # 100,000 point sets, most of them past the size where the sort counts
    # digits instead of comparing, held bit for bit to a stable comparison
    # sort and the literal chains; four seeds run side by side.
    run_seeds("hull_tool", (8001, 8002, 8003, 8004), 25000)


def test_rounded_sums_keep_every_sum():
    # Sums near 4e18 round to clusters a few units of rounding apart, and
    # the hull's rounded turn tests then keep such a cluster deep inside the
    # sum as vertices: only the full set of sums gives that result.
    a = [(-369682769133552336, -452710597447350851), (-4113431935368415547, -2541604629824660580),
         (3891034764709396302, 2779807860552453692), (-607732828587314384, -3796403968333977084)]
    b = [(-74, 997), (-790, 614), (-963, -270), (-935, -355), (-836, -549), (359, -933), (972, -234), (989, -148)]
    got = minkowski.get_polygon_minkowski_sum_convex(a, b)
    assert got == reference_minkowski(a, b)
    assert (-369682769133552384, -452710597447349824) in got[0]  # a sum of a point inside poly_a


@pytest.mark.parametrize("a, b, want", [
    # parallel edges: collinear sums along them dropped
    ([(0, 0), (10, 0), (10, 10), (0, 10)], [(0, 0), (10, 0), (10, 10), (0, 10)],
     [[(0, 0), (20, 0), (20, 20), (0, 20)]]),
    ([(0, 0), (4, 0), (4, 4), (0, 4), (2, 2), (2, 0)], [(0, 0), (1, 1)], [[(0, 0), (4, 0), (5, 1), (5, 5), (1, 5), (0, 4)]]),
    ([(0, 0)], [(0, 0), (1, 1)], []),                      # two sums only
    ([(0, 0), (1, 1), (2, 2)], [(0, 0), (3, 3)], []),      # all sums collinear
    ([(5, 5), (5, 5), (5, 5)], [(0, 0), (1, 0), (0, 1)], [[(5, 5), (6, 5), (5, 6)]]),
])
def test_minkowski_sum_cases(a, b, want):
    assert minkowski.get_polygon_minkowski_sum_convex(a, b) == want == reference_minkowski(a, b)


@pytest.mark.slow
def test_minkowski_sum_matches_the_literal_method():
    rng = np.random.default_rng(7002)
    f = minkowski.get_polygon_minkowski_sum_convex
    for case in range(100_000):
        a = int_polygon(rng, int(rng.integers(0, 8)))
        b = int_polygon(rng, int(rng.integers(0, 8)))
        assert f(a, b) == reference_minkowski(a, b), (case, a, b)


@pytest.mark.slow
@pytest.mark.parametrize("radius", [10.0, 1e6, 3e7, 1e9, 2.0**61])
def test_large_minkowski_sums_match_the_literal_method(radius):
    # Convex polygons with hundreds of vertices, some edges parallel, with
    # and without exact turn tests.
    rng = np.random.default_rng(int(radius) % 1000 + 7200)
    for n, m in [(60, 45), (200, 150)]:
        polys = []
        for k in (n, m):
            a = np.sort(rng.uniform(0, 2 * math.pi, k))
            p = np.round(np.column_stack([radius * np.cos(a), radius * np.sin(a)]))
            p = np.vstack([p, np.round(p[: k // 4] * 0.5), p[: k // 8]])  # inside points and repeats
            polys.append([(int(x), int(y)) for x, y in p])
        a, b = polys
        assert minkowski.get_polygon_minkowski_sum_convex(a, b) == reference_minkowski(a, b)
        square = [(0, 0), (int(radius), 0), (int(radius), int(radius)), (0, int(radius))]
        assert minkowski.get_polygon_minkowski_sum_convex(a, square) == reference_minkowski(a, square)


@pytest.mark.slow
def test_no_fit_polygon_matches_the_literal_method():
    rng = np.random.default_rng(7003)
    for case in range(10_000):
        subject = float_cloud(rng, int(rng.integers(1, 8)))
        tool = float_cloud(rng, int(rng.integers(1, 8)))
        got = minkowski.get_no_fit_polygon(subject, tool)
        want = reference_no_fit(subject, tool)
        assert [bits(p) for p in got] == [bits(p) for p in want], (case, subject, tool)
