"""A scaling sweep of the whole public surface.

    python bench/sweep.py [--only WORD] [--sizes 1000,10000,100000] [--no-million]

Every function of every module and every Geometry method runs on a generated
input of n points or rows (a sheet of rounded parts drawn with Lines, Arcs and
a Bezier; star polygons; noisy polylines; separate squares) at n = 1e3, 1e4
and 1e5, and at 1e6 where the call took under CHEAP_AT_1E5 at 1e5 (printed, not
judged). Beside
each call a plain copy of the same number of bytes as its input is timed, and
the growth of the call's time per 10x is printed next to the copy's. A call
is flagged when it grows more than GROWTH_MARGIN times as fast as the copy,
on average per 10x, the copy's growth taken as at least linear (measured
twice before it counts), or takes over SLOW_AT_1E5 at 1e5. Calls
whose work does not depend on an input size (a point, a segment, one arc) run
once on the example of tests/examples.py and are flagged only when slow.

The sweep runs with glibc's allocator keeping the memory it frees
(MALLOC_TUNABLES below; it starts itself again with them when they are not
set): otherwise a result over the allocator's largest mapping threshold
(32 MiB) is mapped afresh by the system on every call, page by page, and
the cost of that mapping, which depends on the machine and not on the call,
makes the calls with large results grow faster than the copy at 1e5.

The sweep exits with status 1 when a call is flagged that README.md does not
list among the known flags (the table under "Known flags of the sweep"), and
names the listed ones that no longer flag.
"""

import argparse
import gc
import math
import os
import re
import sys
import time

import numpy as np

MALLOC_TUNABLES = "glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=4294967296"
if MALLOC_TUNABLES not in os.environ.get("GLIBC_TUNABLES", "") and __name__ == "__main__":
    tunables = ":".join(t for t in (os.environ.get("GLIBC_TUNABLES", ""), MALLOC_TUNABLES) if t)
    os.execve(sys.executable, [sys.executable, *sys.argv], {**os.environ, "GLIBC_TUNABLES": tunables})

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path[:0] = [HERE, os.path.join(ROOT, "tests")]

try:
    import vardel
except ImportError:
    sys.exit("vardel is not importable: build it and put it on PYTHONPATH")

import expected_surface  # noqa: E402
from memory import sheet_rows  # noqa: E402

GROWTH_MARGIN = 1.3   # a call may grow this much faster than the copy
SLOW_AT_1E5 = 1.0     # seconds at n = 1e5
CHEAP_AT_1E5 = 0.02   # seconds at 1e5 under which 1e6 runs too
SAMPLE_SECONDS = 0.01
NOISE_FLOOR = 5e-4    # growth between times both below this is not judged
README = os.path.join(ROOT, "README.md")
KNOWN_HEADING = "Known flags of the sweep"


# Inputs, built once per kind and size ---------------------------------------

_cache = {}


def cached(fn):
    def wrapper(n):
        key = (fn.__name__, n)
        if key not in _cache:
            _cache[key] = fn(n)
            # Out of the collector's walks, as bench/run.py does with its
            # inputs: a call's collections then pay for what it made, not
            # for the size of the sweep's heap.
            gc.collect()
            gc.freeze()
        return _cache[key]
    wrapper.__name__ = fn.__name__
    return wrapper


def rng_for(n, salt):
    return np.random.default_rng(1000 * n + salt)


@cached
def star_array(n):
    """An outline of n vertices: a seven-lobed flower, counter-clockwise,
    its vertices evenly spaced in angle (a dense but smooth outline)."""
    a = np.linspace(0.0, 2.0 * math.pi, n, endpoint=False)
    r = 100.0 * (1.0 + 0.2 * np.sin(7.0 * a))
    return np.column_stack([r * np.cos(a), r * np.sin(a)])


@cached
def star(n):
    return [tuple(p) for p in star_array(n).tolist()]


@cached
def star_shifted(n):
    return [(x + 30.0, y + 20.0) for x, y in star(n)]


@cached
def star_shifted_array(n):
    return np.array(star_shifted(n))


@cached
def comb(n):
    """A strip with n / 4 square teeth, counter-clockwise, as a rack or a
    row of finger joints: a segment along y = 0.5 crosses every tooth."""
    pts = []
    for k in range(max(1, n // 4)):
        x = 2.0 * k
        pts += [(x, 0.0), (x, 1.0), (x + 1.0, 1.0), (x + 1.0, 0.0)]
    pts += [(pts[-1][0] + 1.0, -1.0), (0.0, -1.0)]
    return pts[::-1]


@cached
def cloud(n):
    return [tuple(p) for p in rng_for(n, 2).uniform(-100.0, 100.0, (n, 2)).tolist()]


@cached
def convex_int(n):
    """n integer points on a circle, counter-clockwise: a convex polygon."""
    a = np.sort(rng_for(n, 3).uniform(0.0, 2.0 * math.pi, n))
    pts = sorted({(int(round(1e6 * math.cos(t))), int(round(1e6 * math.sin(t)))) for t in a},
                 key=lambda p: math.atan2(p[1], p[0]))
    return pts


@cached
def convex(n):
    a = np.linspace(0.0, 2.0 * math.pi, n, endpoint=False)
    return [(100.0 * math.cos(t), 100.0 * math.sin(t)) for t in a]


@cached
def wavy3(n):
    """A noisy polyline of n 3-D points along a gentle wave, 0.1 apart."""
    x = 0.1 * np.arange(n)
    y = 5.0 * np.sin(x / 7.0) + rng_for(n, 4).normal(0.0, 0.01, n)
    return [(a, b, 0.0) for a, b in zip(x.tolist(), y.tolist())]


@cached
def wavy(n):
    return [(x, y) for x, y, _ in wavy3(n)]


@cached
def wavy_rows(n):
    return [[1.0 if k == 0 else 2.0, x, y, z, 0.0, 0.0, 0.0, 0.0] for k, (x, y, z) in enumerate(wavy3(n))]


@cached
def circle_points(n):
    a = np.linspace(0.0, 1.5 * math.pi, n)
    return [(10.0 * math.cos(t), 10.0 * math.sin(t)) for t in a]


@cached
def circle_points3(n):
    return [(x, y, 0.0) for x, y in circle_points(n)]


@cached
def wavy_int(n):
    return [(int(round(10 * x)), int(round(10 * y))) for x, y in wavy(n)]


@cached
def gons(n):
    """n points as n / 16 separate 16-gons on a grid."""
    a = np.linspace(0.0, 2.0 * math.pi, 16, endpoint=False)
    ring = np.column_stack([np.cos(a), np.sin(a)])
    out = []
    for k in range(max(1, n // 16)):
        c = np.array([3.0 * (k % 300), 3.0 * (k // 300)])
        out.append([tuple(p) for p in (ring + c).tolist()])
    return out


@cached
def gon_arrays(n):
    return [np.array(g) for g in gons(n)]


@cached
def sheet(n):
    """A sheet of rounded parts, n command rows as lists of 8 floats."""
    return sheet_rows(n)


@cached
def sheet_array(n):
    return np.array(sheet(n), dtype=np.float64)


@cached
def sheet_other(n):
    """The sheet moved half a part up and right: every part crosses four."""
    a = sheet_array(n).copy()
    a[:, 1:3] += 7.0
    curves = a[:, 0] == 4.0
    a[curves, 4:8] += 7.0
    return a


@cached
def sheet_doubled(n):
    half = sheet(max(1, n // 2))
    return half + half


def geometry_of(rows):
    g = vardel.Geometry()
    g.data = np.asarray(rows, dtype=np.float64)
    return g


@cached
def sheet_geometry(n):
    return geometry_of(sheet_array(n))


@cached
def sheet_contours(n):
    return sheet_geometry(n).split_into_contours()


@cached
def star_geometry(n):
    return vardel.Geometry.from_points(star(n), True)


@cached
def sheet_dict(n):
    return sheet_geometry(n).to_dict()


@cached
def squares_geometry(n):
    """n / 5 separate unit squares (five rows each) on a grid."""
    k = max(1, n // 5)
    q = np.arange(k)
    x, y = 2.0 * (q % 317), 2.0 * (q // 317)
    rows = np.zeros((k, 5, 8))
    rows[:, :, 0] = 2.0
    rows[:, 0, 0] = 1.0
    for j, (dx, dy) in enumerate([(0, 0), (1, 0), (1, 1), (0, 1), (0, 0)]):
        rows[:, j, 1], rows[:, j, 2] = x + dx, y + dy
    return geometry_of(rows.reshape(-1, 8))


IDENTITY = [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0], [0.0, 0.0, 0.0, 1.0]]
SMALL_SQUARE = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
KERNEL = [0.06, 0.24, 0.4, 0.24, 0.06]
PART = geometry_of(sheet_rows(9))  # one part of the sheet
FAR_PART = geometry_of(np.array(sheet_rows(9)) + np.array([0, -50.0, -50.0, 0, 0, 0, 0, 0]))


# "The same bytes" is the input as it sits in memory: a point tuple of
# floats with its list slot, a row list of eight floats with its slot.
POINT_BYTES = 8 + 56 + 2 * 24
ROW_BYTES = 8 + 56 + 8 * 8 + 8 * 24


def nbytes_of(x):
    """The bytes of an input: an array's, a Geometry's rows (64 a row), or a
    list's by its first item's kind."""
    if isinstance(x, np.ndarray):
        return x.nbytes
    if isinstance(x, vardel.Geometry):
        return 64 * len(x)
    if isinstance(x, (list, tuple)) and x:
        first = x[0]
        if isinstance(first, tuple):
            return POINT_BYTES * len(x)
        if isinstance(first, list) and first and isinstance(first[0], float):
            return ROW_BYTES * len(x)
        return sum(nbytes_of(item) for item in x)
    return 8


def nbytes_points(pts):
    return nbytes_of(pts)


def nbytes_rows(n):
    return ROW_BYTES * n


# The cases: key -> function of n giving (thunk, bytes of its input) ----------

def P(mod):
    obj = vardel
    for part in mod.split("."):
        obj = getattr(obj, part)
    return obj


def fresh(g):
    """A copy for calls that change their Geometry in place."""
    return g.copy()


def cases():
    sp = P("shape.polygon")
    sa, sb, sl = P("shape.arc"), P("shape.bezier"), P("shape.line")
    mk, simp, clip, smooth, fit = (P("algo.minkowski"), P("algo.simplify"), P("algo.clipping"),
                                   P("algo.smooth"), P("algo.fitting"))
    path = vardel.path
    G = vardel.Geometry
    quarter = [3.0, 0.0, 10.0, 0.0, -10.0, 0.0, 0.0, 0.0]   # from (10, 0), length 5 pi
    bez = [4.0, 40.0, 0.0, 0.0, 10.0, 20.0, 30.0, 20.0]      # control polygon length about 64.7
    c = {}

    def pts_case(key, fn, inp=star):
        c[key] = lambda n: ((lambda x=inp(n): fn(x)), nbytes_points(inp(n)))

    def rows_case(key, fn, inp=sheet):
        c[key] = lambda n: ((lambda x=inp(n): fn(x)), nbytes_of(inp(n)))

    def geo_case(key, fn, inp=sheet_geometry, copy=False):
        if copy:
            c[key] = lambda n: ((lambda g=inp(n): fn(fresh(g))), nbytes_of(inp(n)))
        else:
            c[key] = lambda n: ((lambda g=inp(n): fn(g)), nbytes_of(inp(n)))

    # top level
    pts_case("to_clipper", lambda p: vardel.to_clipper(p, 10**7))
    c["from_clipper"] = lambda n: ((lambda p=convex_int(n): vardel.from_clipper(p, 10**7)), POINT_BYTES * n)
    for key, f in [("clip_line_segment_with_polygons", vardel.clip_line_segment_with_polygons),
                   ("algo.clipping.clip_line_segment_with_polygons", clip.clip_line_segment_with_polygons),
                   ("algo.clipping.subtract_polygons_from_line_segment", clip.subtract_polygons_from_line_segment)]:
        c[key] = lambda n, f=f: ((lambda p=comb(n), e=2.0 * max(1, n // 4) + 1.0: f((-1.0, 0.5, 0.0), (e, 0.5, 0.0), [p])),
                                 nbytes_of(comb(n)))
    for key, f in [("is_arc_inside_polygons", vardel.is_arc_inside_polygons),
                   ("shape.arc.is_arc_inside_polygons", sa.is_arc_inside_polygons)]:
        pts_case(key, lambda p, f=f: f((1.0, 2.0), (3.0, 2.0), (1.0, 0.0), False, [p]))
    for key, f in [("is_bezier_inside_polygons", vardel.is_bezier_inside_polygons),
                   ("shape.bezier.is_bezier_inside_polygons", sb.is_bezier_inside_polygons)]:
        pts_case(key, lambda p, f=f: f((1.0, 1.0), (2.0, 3.0), (4.0, 3.0), (5.0, 1.0), [p]))
    for key, f in [("fit_points_with_primitives", vardel.fit_points_with_primitives),
                   ("algo.fitting.fit_points_with_primitives", fit.fit_points_with_primitives)]:
        pts_case(key, lambda p, f=f: f(p, 0.01), wavy3)

    # shape.arc, shape.bezier: the size is the number of pieces
    c["shape.arc.is_arc_clockwise"] = lambda n: ((lambda p=circle_points(n): sa.is_arc_clockwise(p, (0.0, 0.0))), POINT_BYTES * n)
    c["shape.arc.linearize_arc"] = lambda n: (
        (lambda r=5 * math.pi / n: sa.linearize_arc(quarter, (10.0, 0.0, 0.0), r)), POINT_BYTES * n)
    c["shape.arc.linearize_arc_from_array"] = lambda n: (
        (lambda r=5 * math.pi / n: sa.linearize_arc_from_array(quarter, (10.0, 0.0, 0.0), r)), POINT_BYTES * n)
    q0, q1, q2, q3 = (0.0, 0.0, 0.0), (10.0, 20.0, 0.0), (30.0, 20.0, 0.0), (40.0, 0.0, 1.0)
    p0, p1, p2, p3 = (0.0, 0.0), (10.0, 20.0), (30.0, 20.0), (40.0, 0.0)
    c["shape.bezier.linearize_bezier"] = lambda n: ((lambda: sb.linearize_bezier(q0, q1, q2, q3, n)), POINT_BYTES * n)
    c["shape.bezier.linearize_bezier_from_array"] = lambda n: (
        (lambda s=64.7 / n: sb.linearize_bezier_from_array(bez, (0.0, 0.0, 0.0), s)), POINT_BYTES * n)
    # Flatness bounds: pieces grow as one over the square root of the
    # tolerance (the fourth root of the squared one).
    c["shape.bezier.linearize_bezier_segment"] = lambda n: (
        (lambda t=(100.0 / n) ** 2: sb.linearize_bezier_segment(q0, q1, q2, q3, t)), POINT_BYTES * n)
    c["shape.bezier.linearize_bezier_adaptive"] = lambda n: (
        (lambda t=(100.0 / n) ** 4: sb.linearize_bezier_adaptive(p0, p1, p2, p3, t, 30)), POINT_BYTES * n)
    c["shape.bezier.flatten_bezier"] = lambda n: (
        (lambda t=(100.0 / n) ** 2: sb.flatten_bezier(q0, q1, q2, q3, t, 30, [])), POINT_BYTES * n)

    # shape.polygon on point lists and arrays
    for name in ["get_polygon_area", "get_polygon_signed_area", "get_polygon_perimeter", "get_polygon_bounds",
                 "get_polygon_centroid", "is_polygon_convex", "get_polygon_edges", "is_clockwise"]:
        f = getattr(path if name == "is_clockwise" else sp, name)
        pts_case(("path." if name == "is_clockwise" else "shape.polygon.") + name, f)
    pts_case("shape.polygon.clean_polygon", lambda p: sp.clean_polygon(p, 1e-6))
    pts_case("shape.polygon.get_polygon_convex_hull", sp.get_polygon_convex_hull, cloud)
    pts_case("shape.polygon.is_point_inside_polygon", lambda p: sp.is_point_inside_polygon((3.0, -2.0), p))
    pts_case("shape.polygon.offset_polygon", lambda p: sp.offset_polygon(p, 0.1))
    pts_case("shape.polygon.flip_polygon", lambda p: sp.flip_polygon(p, True, False))
    pts_case("shape.polygon.rotate_polygon", lambda p: sp.rotate_polygon(p, 30.0))
    pts_case("shape.polygon.scale_polygon", lambda p: sp.scale_polygon(p, 2.0, 3.0))
    pts_case("shape.polygon.translate_polygon", lambda p: sp.translate_polygon(p, 1.0, 2.0))
    for name, args in [("get_polygons_intersection", ()), ("get_polygons_difference", ()),
                       ("polygons_intersect", (0.0,))]:
        f = getattr(sp, name)
        c["shape.polygon." + name] = lambda n, f=f, args=args: (
            (lambda a=star(n), b=star_shifted(n): f(a, b, *args)), 2 * POINT_BYTES * n)
    c["shape.polygon.polygons_intersect_numpy"] = lambda n: (
        (lambda a=star_array(n), b=star_shifted_array(n): sp.polygons_intersect_numpy(a, b, 0.0)), 32 * n)
    for name, args in [("normalize_polygons", ()), ("translate_polygons", (1.0, 2.0)),
                       ("get_polygon_group_bounds", ()), ("get_polygons_union", ()),
                       ("flip_polygons", (True, True)), ("rotate_polygons", (45.0,))]:
        f = getattr(sp, name)
        c["shape.polygon." + name] = lambda n, f=f, args=args: ((lambda g=gons(n): f(g, *args)), POINT_BYTES * n)
    for name, args in [("polygon_group_bounds_numpy", ()), ("flip_polygons_numpy", (True, False)),
                       ("normalize_polygons_numpy", ()), ("rotate_polygons_numpy", (30.0,)),
                       ("translate_polygons_numpy", (1.0, 2.0))]:
        f = getattr(sp, name)
        c["shape.polygon." + name] = lambda n, f=f, args=args: ((lambda g=gon_arrays(n): f(g, *args)), nbytes_of(gon_arrays(n)))
    for name, args in [("polygon_area_numpy", ()), ("polygon_bounds_numpy", ()), ("polygon_perimeter_numpy", ()),
                       ("flip_polygon_numpy", (True, False)), ("rotate_polygon_numpy", (30.0,)),
                       ("translate_polygon_numpy", (1.0, 2.0)), ("to_clipper_numpy", (1000,))]:
        f = getattr(sp, name)
        c["shape.polygon." + name] = lambda n, f=f, args=args: ((lambda a=star_array(n): f(a, *args)), 16 * n)
    c["shape.polygon.point_in_polygon_numpy"] = lambda n: (
        (lambda a=star_array(n): sp.point_in_polygon_numpy((3.0, -2.0), a)), 16 * n)
    pts_case("shape.line.get_line_segment_polygon_intersections",
             lambda p: sl.get_line_segment_polygon_intersections((-200.0, 0.5), (200.0, 0.5), [p]))

    # algo.minkowski: an n-gon against a small tool
    c["algo.minkowski.get_polygon_minkowski_sum_convex"] = lambda n: (
        (lambda a=convex_int(n): mk.get_polygon_minkowski_sum_convex(a, [(0, 0), (10, 0), (10, 10), (0, 10)])),
        POINT_BYTES * n)
    pts_case("algo.minkowski.get_no_fit_polygon", lambda p: mk.get_no_fit_polygon(p, SMALL_SQUARE), convex)
    pts_case("algo.minkowski.get_inner_fit_polygon",
             lambda p: mk.get_inner_fit_polygon([(-500.0, -500.0), (500.0, -500.0), (500.0, 500.0), (-500.0, 500.0)],
                                                p), convex)
    c["algo.minkowski.calculate_input_scale"] = lambda n: ((lambda g=gons(n): mk.calculate_input_scale(g)), POINT_BYTES * n)
    pts_case("algo.minkowski.convolve_point_sequences",
             lambda p: mk.convolve_point_sequences(p, [(0, 0), (10, 0), (10, 10)]), wavy_int)

    # algo.simplify, algo.smooth, algo.fitting
    pts_case("algo.simplify.simplify_polyline", lambda p: simp.simplify_polyline(p, 0.1), wavy)
    rows_case("algo.simplify.simplify_polyline_to_array", lambda r: simp.simplify_polyline_to_array(r, 0.1), wavy_rows)
    pts_case("algo.smooth.smooth_circularly", lambda p: smooth.smooth_circularly(p, KERNEL), wavy3)
    pts_case("algo.smooth.smooth_polyline", lambda p: smooth.smooth_polyline(p, 2, 30.0, False), wavy3)
    pts_case("algo.smooth.smooth_sub_segment", lambda p: smooth.smooth_sub_segment(p, KERNEL), wavy3)
    pts_case("algo.smooth.resample_polyline", lambda p: smooth.resample_polyline(p, 0.05, False), wavy3)
    pts_case("algo.fitting.are_points_collinear", lambda p: fit.are_points_collinear(p, 1e-6), wavy3)
    pts_case("algo.fitting.fit_circle_to_points", fit.fit_circle_to_points, circle_points3)
    pts_case("algo.fitting.fit_points_recursive", lambda p: fit.fit_points_recursive(p, 0.01, 0, len(p) - 1), wavy3)
    pts_case("algo.fitting.get_polyline_line_deviation",
             lambda p: fit.get_polyline_line_deviation(p, 0, len(p) - 1), wavy3)
    pts_case("algo.fitting.get_polyline_arc_deviation",
             lambda p: fit.get_polyline_arc_deviation(p, (0.0, 0.0), 10.0), wavy3)
    for prefix, mod in [("algo.fitting.", fit), ("path.", path)]:
        rows_case(prefix + "flatten_to_points", lambda r, m=mod: m.flatten_to_points(r, 0.1))
        rows_case(prefix + "linearize_geometry", lambda r, m=mod: m.linearize_geometry(r, 0.1))

    # path on command rows
    rows_case("path.remove_duplicate_segments", lambda r: path.remove_duplicate_segments(r, 1e-6), sheet_doubled)
    rows_case("path.fit_curves", lambda r: path.fit_curves(r, 0.01, True, True), wavy_rows)
    rows_case("path.optimize_path_from_array", lambda r: path.optimize_path_from_array(r, 0.01, True), wavy_rows)
    rows_case("path.fit_arcs", lambda r: path.fit_arcs(r, 0.01), wavy_rows)
    rows_case("path._get_segment_key", lambda r: path._get_segment_key(r, 1, 1e-6))
    for name in ["get_bounding_rect_from_array", "get_total_distance_from_array", "get_area_from_array"]:
        rows_case("path." + name, getattr(path, name))
    rows_case("path.extract_overcut_rows", lambda r: path.extract_overcut_rows(r, 0.5))
    rows_case("path.get_subpath_vertices_from_array", lambda r: path.get_subpath_vertices_from_array(r, 0))
    rows_case("path.get_subpath_area_from_array", lambda r: path.get_subpath_area_from_array(r, 0))
    rows_case("path.get_path_winding_order_from_array", lambda r: path.get_path_winding_order_from_array(r, 0))
    rows_case("path.get_point_tangent_at_py", lambda r: path.get_point_tangent_at_py(r, len(r) // 2, 0.5))
    rows_case("path.get_outward_normal_at_from_array",
              lambda r: path.get_outward_normal_at_from_array(r, len(r) // 2, 0.5))
    rows_case("path.is_closed", lambda r: path.is_closed(r, 1e-6))
    rows_case("path.check_self_intersection", lambda r: path.check_self_intersection(r, False))
    rows_case("path.check_self_intersection_from_array_py",
              lambda r: path.check_self_intersection_from_array_py(r, False), sheet_array)
    c["path.check_intersection"] = lambda n: (
        (lambda a=sheet(n), b=sheet_other(n).tolist(): path.check_intersection(a, b, False)), 2 * nbytes_rows(n))
    c["path.check_intersection_from_array"] = lambda n: (
        (lambda a=sheet_array(n), b=sheet_other(n): path.check_intersection_from_array(a, b, False)), 128 * n)
    rows_case("path.apply_affine_transform_to_array", lambda r: path.apply_affine_transform_to_array(r, IDENTITY),
              sheet_array)
    pts_case("path.remove_duplicates", path.remove_duplicates, lambda n: cloud(n // 2) + cloud(n // 2))

    # path on Geometry objects and contour lists
    geo_case("path.does_enclose", lambda g: path.does_enclose(g, PART))
    geo_case("path.grow_geometry", lambda g: path.grow_geometry(g, 0.5))
    geo_case("path.reverse_contour", path.reverse_contour, star_geometry)
    geo_case("path.close_all_contours", path.close_all_contours, copy=True)
    geo_case("path.remove_inner_edges", path.remove_inner_edges)
    geo_case("path.close_geometry_gaps", lambda g: path.close_geometry_gaps(g, 0.1), copy=True)
    geo_case("path.split_into_contours", path.split_into_contours)
    geo_case("path.split_into_components", path.split_into_components)
    geo_case("path.map_geometry_to_frame", lambda g: path.map_geometry_to_frame(g, (0.0, 0.0), (2.0, 0.0), (0.0, 2.0)))
    for name in ["normalize_winding_orders", "filter_to_external_contours", "split_inner_and_outer_contours",
                 "get_valid_contours_data"]:
        f = getattr(path, name)
        c["path." + name] = lambda n, f=f: ((lambda cs=sheet_contours(n): f(cs)), nbytes_of(sheet_contours(n)))

    # Geometry
    geo_case("Geometry.__len__", len)
    geo_case("Geometry.__hash__", hash)
    geo_case("Geometry.__repr__", repr)
    c["Geometry.__eq__"] = lambda n: ((lambda g=sheet_geometry(n), h=fresh(sheet_geometry(n)): g == h), 128 * n)
    c["Geometry.__ne__"] = lambda n: ((lambda g=sheet_geometry(n), h=fresh(sheet_geometry(n)): g != h), 128 * n)
    geo_case("Geometry.__reduce_ex__", lambda g: g.__reduce_ex__(2))
    # Set, then read back.
    c["Geometry.data"] = lambda n: ((lambda g=vardel.Geometry(), a=sheet_array(n): (setattr(g, "data", a), g.data)),
                                    64 * n)
    geo_case("Geometry._pending_data", lambda g: g._pending_data)
    geo_case("Geometry.last_move_to", lambda g: g.last_move_to)
    geo_case("Geometry.uniform_scalable", lambda g: g.uniform_scalable)
    for name, args in [("move_to", (1.0, 2.0, 0.0)), ("line_to", (1.0, 2.0, 0.0)),
                       ("arc_to", (0.0, 10.0, -10.0, 0.0, False, 0.0)),
                       ("bezier_to", (4.0, 0.0, 1.0, 2.0, 3.0, 2.0, 0.0)), ("close_path", ()),
                       ("arc_to_as_bezier", (0.0, 10.0, -10.0, 0.0, False, 0.0))]:
        # One row onto a path of n rows: the path's own copy grows by one a call.
        c["Geometry." + name] = lambda n, name=name, args=args: (
            (lambda g=fresh(sheet_geometry(n)): getattr(g, name)(*args)), 64 * n)

    def pending(n):
        g = fresh(sheet_geometry(n))
        g.arc_to_as_bezier(0.0, 10.0, -10.0, 0.0, False, 0.0)
        return g
    geo_case("Geometry.sync_to_data", lambda g: (g.arc_to_as_bezier(0.0, 1.0, -1.0, 0.0), g.sync_to_data()), pending)
    geo_case("Geometry._sync_to_numpy", lambda g: g._sync_to_numpy(), pending)
    geo_case("Geometry.clear", G.clear, copy=True)
    c["Geometry.extend"] = lambda n: ((lambda g=sheet_geometry(n): vardel.Geometry().extend(g)), 64 * n)
    c["Geometry.append_data"] = lambda n: ((lambda a=sheet_array(n): vardel.Geometry().append_data(a)),
                                           64 * n)
    geo_case("Geometry.is_empty", G.is_empty)
    geo_case("Geometry.copy", G.copy)
    geo_case("Geometry._get_last_point", G._get_last_point)
    geo_case("Geometry.get_command_at", lambda g: g.get_command_at(len(g) // 2))
    geo_case("Geometry.iter_commands", lambda g: list(g.iter_commands()))
    geo_case("Geometry.get_typed_command_at", lambda g: g.get_typed_command_at(len(g) // 2))
    geo_case("Geometry.iter_typed_commands", lambda g: list(g.iter_typed_commands()))
    pts_case("Geometry.from_points", lambda p: G.from_points(p, True))
    for name in ["area", "distance", "rect", "segments", "has_self_intersections", "remove_inner_edges",
                 "split_into_contours", "split_into_components", "split_inner_and_outer_contours", "to_dict",
                 "dump", "flip_x", "flip_y"]:
        geo_case("Geometry." + name, getattr(G, name))
    geo_case("Geometry.is_closed", lambda g: g.is_closed(1e-6))
    geo_case("Geometry.find_closest_point", lambda g: g.find_closest_point(3.0, 4.0))
    geo_case("Geometry.get_point_and_tangent_at", lambda g: g.get_point_and_tangent_at(len(g) // 2, 0.5))
    geo_case("Geometry.get_outward_normal_at", lambda g: g.get_outward_normal_at(len(g) // 2, 0.5))
    c["Geometry.intersects_with"] = lambda n: (
        (lambda g=sheet_geometry(n), h=geometry_of(sheet_other(n)): g.intersects_with(h)), 128 * n)
    geo_case("Geometry.encloses", lambda g: g.encloses(FAR_PART))
    geo_case("Geometry.simplify", lambda g: g.simplify(0.1), lambda n: geometry_of(wavy_rows(n)), copy=True)
    geo_case("Geometry.linearize", lambda g: g.linearize(0.1), copy=True)
    geo_case("Geometry.fit_curves", lambda g: g.fit_curves(0.01, True, True, None),
             lambda n: geometry_of(wavy_rows(n)), copy=True)
    geo_case("Geometry.fit_arcs", lambda g: g.fit_arcs(0.01), lambda n: geometry_of(wavy_rows(n)), copy=True)
    geo_case("Geometry.cleanup", lambda g: g.cleanup(1e-6), lambda n: geometry_of(sheet_doubled(n)), copy=True)
    geo_case("Geometry.close_gaps", lambda g: g.close_gaps(0.5), copy=True)
    geo_case("Geometry.transform", lambda g: g.transform(IDENTITY))
    geo_case("Geometry.upgrade_to_scalable", G.upgrade_to_scalable, copy=True)
    geo_case("Geometry.to_polygons", lambda g: g.to_polygons(0.1))
    c["Geometry.from_dict"] = lambda n: ((lambda d=sheet_dict(n): G.from_dict(d)), nbytes_rows(n))
    c["Geometry.load"] = lambda n: ((lambda d=sheet_dict(n): G.load(d)), nbytes_rows(n))
    geo_case("Geometry.grow", lambda g: g.grow(0.5))
    geo_case("Geometry.map_to_frame", lambda g: g.map_to_frame((0.0, 0.0), (2.0, 0.0), (0.0, 2.0)))
    return c


# Timing ---------------------------------------------------------------------

def best_time(fn, budget=SAMPLE_SECONDS, samples=3):
    """The smallest time per call over `samples` samples of about `budget`."""
    t0 = time.perf_counter()
    fn()
    first = time.perf_counter() - t0
    number = max(1, int(budget / max(first, 1e-7)))
    if first > 2.0:
        return first
    if first > 0.2:
        samples = 1
    best = first
    for _ in range(samples):
        gc.collect()
        t0 = time.perf_counter()
        for _ in range(number):
            fn()
        best = min(best, (time.perf_counter() - t0) / number)
    return best


def copy_thunk(nbytes):
    # The bytes copied into a buffer made beforehand: a plain memcpy, whose
    # growth is that of the caches alone, not of how the allocator gets
    # fresh memory from the system.
    src = np.ones(max(nbytes, 8), dtype=np.uint8)
    dst = np.empty_like(src)
    return lambda: np.copyto(dst, src)


_copy_overhead = []
_copy_times = {}


def copy_time(nbytes, budget=SAMPLE_SECONDS, samples=5):
    """The copy's time without the fixed cost of a call that copies
    nothing, so that its growth is that of the bytes; measured once a size
    unless asked for again with another budget."""
    if not _copy_overhead:
        _copy_overhead.append(best_time(copy_thunk(8), samples=9))
    key = (nbytes, budget)
    if key not in _copy_times:
        _copy_times[key] = max(best_time(copy_thunk(nbytes), budget, samples) - _copy_overhead[0], 1e-9)
    return _copy_times[key]


def per_decade(values):
    """The average growth per 10x over the sizes measured."""
    return (values[-1] / values[0]) ** (1.0 / (len(values) - 1))


def growth_flagged(times, copies, margin):
    """Whether the call grows more than `margin` times as fast as the copy,
    on average per 10x over the sizes measured (the caches make the copy's
    growth uneven from one 10x to the next, and a call's steps need not fall
    where the copy's do). The copy's growth counts as at least linear: below
    that it is its fixed cost showing, not its bytes. Times below the noise
    floor are not judged."""
    if len(times) < 2 or times[-1] < NOISE_FLOOR:
        return False
    return per_decade(times) > margin * max(per_decade(copies), 10.0)


def fmt_time(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if seconds >= scale or unit == "ns":
            v = seconds / scale
            return f"{v:.0f} {unit}" if v >= 100 else f"{v:.3g} {unit}"


def known_flags():
    """The calls README.md lists under the known flags: the first cell of
    each table row there, a name in backticks."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    start = text.find(KNOWN_HEADING)
    if start < 0:
        return set()
    section = text[start:]
    stop = re.search(r"\n#+ ", section[len(KNOWN_HEADING):])
    if stop:
        section = section[:len(KNOWN_HEADING) + stop.start()]
    return set(re.findall(r"^\| `([A-Za-z_.]+)` \|", section, flags=re.M))


def surface_keys():
    """Every public callable's key, as the example table names it."""
    keys = [expected_surface.name_of(s) for s in expected_surface.TOP_FUNCTIONS]
    for mod, sigs in expected_surface.FUNCTIONS.items():
        keys += [f"{mod}.{expected_surface.name_of(s)}" for s in sigs]
    keys += ["Geometry"] + [f"Geometry.{expected_surface.name_of(s)}" for s in expected_surface.GEOMETRY_METHODS]
    keys += [f"Geometry.{p}" for p in expected_surface.GEOMETRY_PROPERTIES]
    keys += ["Geometry.__len__", "Geometry.__hash__", "Geometry.__repr__", "Geometry.__eq__", "Geometry.__ne__"]
    seen = set()
    return [k for k in keys if not (k in seen or seen.add(k))]


def quiet_import(name):
    """Imports a module with standard error closed: building the example
    table makes calls whose refusals print their diagnostic line."""
    sys.stderr.flush()
    saved = os.dup(2)
    try:
        with open(os.devnull, "w") as null:
            os.dup2(null.fileno(), 2)
            return __import__(name)
    finally:
        os.dup2(saved, 2)
        os.close(saved)


def measure_case(make, n):
    """(time of the call, time of the copy) at n; the call's exception
    propagates."""
    fn, nbytes = make(n)
    return best_time(fn), copy_time(nbytes)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--only", default="", help="run the calls whose key contains this")
    parser.add_argument("--sizes", default="1000,10000,100000")
    parser.add_argument("--no-million", action="store_true", help="never run at 1e6")
    args = parser.parse_args(argv)
    sizes = [int(s) for s in args.sizes.split(",")]
    started = time.perf_counter()

    examples = quiet_import("examples")  # the fixed-size calls run on their example
    table = cases()
    keys = [k for k in surface_keys() if args.only in k]
    known = known_flags()
    flagged = {}
    print(f"vardel from {getattr(vardel, '__file__', '?')}")
    print(f"{'call':52} {'n':>8} {'time':>9} {'x10':>7} {'copy x10':>9}  flag")
    for key in keys:
        if key not in table:
            ex = examples.EXAMPLES.get(key)
            if ex is None:
                print(f"{key:52} no case and no example")
                flagged[key] = "no case"
                continue

            def once(ex=ex, key=key):
                a, kw = ex.make()
                return examples.call(key, a, kw)
            t = best_time(once, samples=3)
            flag = "slow" if t > SLOW_AT_1E5 else ""
            print(f"{key:52} {'fixed':>8} {fmt_time(t):>9} {'':>7} {'':>9}  {flag}")
            if flag:
                flagged[key] = f"{fmt_time(t)} on its example"
            sys.stdout.flush()
            continue
        times, copies, run_sizes = [], [], []
        for n in sizes + ([] if args.no_million else [10 * sizes[-1]]):
            if n > sizes[-1] and not (times and times[-1] < CHEAP_AT_1E5):
                break
            try:
                t, cp = measure_case(table[key], n)
            except Exception as e:  # a case that no longer fits its call
                print(f"{key:52} {n:>8} error: {type(e).__name__}: {e}")
                flagged[key] = f"error at {n}: {type(e).__name__}"
                break
            times.append(t)
            copies.append(cp)
            run_sizes.append(n)
            k = len(times) - 1
            grow = f"{t / times[k - 1]:.1f}" if k else ""
            cgrow = f"{cp / copies[k - 1]:.1f}" if k else ""
            print(f"{key if k == 0 else '':52} {n:>8} {fmt_time(t):>9} {grow:>7} {cgrow:>9}")
            sys.stdout.flush()
        if key in flagged:
            continue
        reasons = []
        # Growth is judged up to 1e5: at 1e6 every fresh buffer is tens of
        # megabytes, which the system maps page by page, and the copy into a
        # buffer made beforehand no longer stands for that; the 1e6 row is
        # printed for reading.
        judged = [k for k, n in enumerate(run_sizes) if n <= sizes[-1]]
        times, copies, run_sizes = ([v[k] for k in judged] for v in (times, copies, run_sizes))
        slow = [t for n, t in zip(run_sizes, times) if n == 100_000 and t > SLOW_AT_1E5]
        if not slow and growth_flagged(times, copies, GROWTH_MARGIN):
            # Measured again, with more samples, before it counts.
            again = [best_time(table[key](n)[0], 0.05, 5) for n in run_sizes]
            again_copies = [copy_time(table[key](n)[1], 0.05, 5) for n in run_sizes]
            if growth_flagged(again, again_copies, GROWTH_MARGIN):
                reasons.append(f"x{per_decade(again):.1f} per 10x against the copy's x{per_decade(again_copies):.1f} "
                               f"from {run_sizes[0]:.0e} to {run_sizes[-1]:.0e}")
        at_1e5 = [t for n, t in zip(run_sizes, times) if n == 100_000]
        if at_1e5 and at_1e5[0] > SLOW_AT_1E5:
            reasons.append(f"{fmt_time(at_1e5[0])} at 1e5")
        if reasons:
            flagged[key] = "; ".join(reasons)
            print(f"{'':52} {'':>8} {'':>9} {'':>7} {'':>9}  FLAG: {flagged[key]}")

    print()
    unknown = sorted(k for k in flagged if k not in known)
    for key, why in flagged.items():
        print(f"flagged: {key}: {why}" + ("" if key in known else "  (not among the README's known flags)"))
    stale = sorted(k for k in known if k not in flagged and (not args.only or args.only in k))
    for key in stale:
        print(f"listed in the README but not flagged now: {key}")
    print(f"sweep took {time.perf_counter() - started:.0f} s; {len(flagged)} flagged, {len(unknown)} not known")
    return 1 if unknown else 0


if __name__ == "__main__":
    sys.exit(main())
