"""Benchmarks of vardel against peer libraries on the same inputs.

    python bench/run.py [--repeats N] [--only SUBSTRING] [--markdown]

Installs nothing: the peers (bench/requirements.txt) are used when they can be
imported and shown as missing otherwise. Every input is generated from a fixed
seed. For each workload the candidates are timed in the same process with
their repeats interleaved (one sample of each in turn), and the table gives
the median time per call and the ratio peer / vardel (above 1: vardel is
faster). With --markdown the table is printed as the README's markdown, with
the machine, the command and how long the run took.
"""

import argparse
import gc
import importlib.metadata
import math
import os
import platform
import statistics
import sys
import tempfile
import time

import numpy as np

try:
    import vardel
except ImportError:  # run from a checkout without an installed build
    sys.exit("vardel is not importable: build it and put it on PYTHONPATH")

try:
    import shapely
except ImportError:
    shapely = None

try:
    import pyclipr
except ImportError:
    pyclipr = None

SAMPLE_SECONDS = 0.02  # one sample runs the call this long, roughly
CLIPPER_SCALE = 1e7    # the scale vardel itself works at


def find(dotted):
    """The vardel function at `dotted`, or None when it is not registered."""
    obj = vardel
    for part in dotted.split("."):
        obj = getattr(obj, part, None)
        if obj is None:
            return None
    return obj


# Inputs ---------------------------------------------------------------------

def star_polygon(rng, n, radius=100.0, jitter=0.3, center=(0.0, 0.0)):
    """A simple polygon: n vertices at increasing angles, radii jittered."""
    angles = np.sort(rng.uniform(0.0, 2.0 * math.pi, n))
    radii = radius * (1.0 - jitter * rng.uniform(0.0, 1.0, n))
    xs = center[0] + radii * np.cos(angles)
    ys = center[1] + radii * np.sin(angles)
    return np.column_stack([xs, ys])


def as_tuples(array):
    return [(float(x), float(y)) for x, y in array]


def numpy_shoelace(a):
    # Element-wise products of slices and a sum (np.roll copies, np.dot would
    # measure a threaded BLAS on a loaded machine): the fastest NumPy form.
    x, y = a[:, 0], a[:, 1]
    return 0.5 * (float(np.sum(x[:-1] * y[1:] - x[1:] * y[:-1])) + float(x[-1] * y[0] - x[0] * y[-1]))


def numpy_bounds(a):
    # Per-column reductions: far faster than min(axis=0) over an (n, 2) array.
    x, y = a[:, 0], a[:, 1]
    return (float(x.min()), float(y.min()), float(x.max()), float(y.max()))


def convex_polygon(rng, n, radius):
    """n points on a circle, counter-clockwise from the smallest (x, then y)."""
    a = np.sort(rng.uniform(0.0, 2.0 * math.pi, n))
    p = np.column_stack([radius * np.cos(a), radius * np.sin(a)])
    start = np.lexsort((p[:, 1], p[:, 0]))[0]
    return np.roll(p, -start, axis=0)


def numpy_minkowski(a, b):
    """Sum of two convex polygons (counter-clockwise from their smallest
    point) by merging their edge directions: O(n + m) after one argsort."""
    ea = np.roll(a, -1, axis=0) - a
    eb = np.roll(b, -1, axis=0) - b
    edges = np.vstack([ea, eb])
    angle = np.arctan2(edges[:, 1], edges[:, 0])
    angle = np.where(angle <= -math.pi / 2, angle + 2 * math.pi, angle)  # one turn from -90 degrees
    steps = edges[np.argsort(angle, kind="stable")]
    return a[0] + b[0] + np.vstack([np.zeros((1, 2)), np.cumsum(steps[:-1], axis=0)])


_build_folder = None


def build_folder():
    """One temporary folder for the run's compiled peers, removed at exit (a
    loaded shared object stays mapped once its file is gone)."""
    global _build_folder
    if _build_folder is None:
        _build_folder = tempfile.TemporaryDirectory(prefix="vardel-bench-")
    return _build_folder.name


def compile_c(name, src, python=False, limited=False):
    """Compiles src into a shared object in a temporary folder and returns its
    path (None without a C compiler). With python, it is an extension module
    (under the stable ABI when limited), named for importing."""
    import subprocess
    import sysconfig
    folder = build_folder()  # the names differ, so one folder holds them all
    suffix = ".abi3.so" if limited else sysconfig.get_config_var("EXT_SUFFIX") if python else ".so"
    out = f"{folder}/{name}{suffix}"
    flags = ["-O2", "-ffp-contract=off", "-shared", "-fPIC"]
    if python:
        flags += ["-I", sysconfig.get_paths()["include"]]
    if limited:
        flags += ["-DPy_LIMITED_API=0x030B0000"]
    try:
        with open(f"{folder}/{name}.c", "w") as f:
            f.write(src)
        subprocess.run(["cc", *flags, "-o", out, f"{folder}/{name}.c"], check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    return out


def c_shoelace():
    """The floor of the area: the library's sequential sum (each vertex
    relative to the first) as a plain C loop over the array in place,
    compiled here (None without a C compiler)."""
    import ctypes
    src = r"""
    double shoelace(const double* p, long n) {
        if (n < 3) return 0.0;
        const double x0 = p[0], y0 = p[1];
        double sum = 0.0, px = p[0] - x0, py = p[1] - y0;
        for (long i = 1; i <= n; ++i) {
            const long k = i == n ? 0 : i;
            const double qx = p[2*k] - x0, qy = p[2*k+1] - y0;
            sum = (sum + px * qy) - qx * py;
            px = qx;
            py = qy;
        }
        return 0.5 * sum;
    }
    """
    path = compile_c("shoelace", src)
    if path is None:
        return None
    lib = ctypes.CDLL(path)
    lib.shoelace.restype = ctypes.c_double
    lib.shoelace.argtypes = [ctypes.c_void_p, ctypes.c_long]
    return lambda a: lib.shoelace(a.ctypes.data, len(a))


# The floor of a small call: a minimal fast-call function that unpacks two
# tuples of 2 or 3 floats and returns the 3-tuple of their midpoint, with no
# keywords and one error text. Under the stable ABI (the module's own rule)
# tuples and floats are reached through calls; the full API reads them inline.
MIDPOINT_SRC = r"""
#include <Python.h>
#ifndef Py_LIMITED_API
#undef PyTuple_Size
#undef PyTuple_GetItem
#undef PyFloat_AsDouble
#define PyTuple_Size PyTuple_GET_SIZE
#define PyTuple_GetItem PyTuple_GET_ITEM
#define PyFloat_AsDouble(o) (PyFloat_CheckExact(o) ? PyFloat_AS_DOUBLE(o) : PyFloat_AsDouble(o))
#endif
static int read_point(PyObject* o, double* out) {
    if (!PyTuple_Check(o) || (PyTuple_Size(o) != 2 && PyTuple_Size(o) != 3)) {
        PyErr_SetString(PyExc_TypeError, "expected a point");
        return -1;
    }
    out[2] = 0.0;
    for (Py_ssize_t i = 0; i < PyTuple_Size(o); ++i) {
        out[i] = PyFloat_AsDouble(PyTuple_GetItem(o, i));
        if (out[i] == -1.0 && PyErr_Occurred()) return -1;
    }
    return 0;
}
static PyObject* midpoint(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
    double a[3], b[3];
    if (nargs != 2) {
        PyErr_SetString(PyExc_TypeError, "expected two points");
        return NULL;
    }
    if (read_point(args[0], a) < 0 || read_point(args[1], b) < 0) return NULL;
    PyObject* x = PyFloat_FromDouble((a[0] + b[0]) * 0.5);
    PyObject* y = PyFloat_FromDouble((a[1] + b[1]) * 0.5);
    PyObject* z = PyFloat_FromDouble((a[2] + b[2]) * 0.5);
    PyObject* r = x && y && z ? PyTuple_Pack(3, x, y, z) : NULL;
    Py_XDECREF(x);
    Py_XDECREF(y);
    Py_XDECREF(z);
    return r;
}
static PyMethodDef methods[] = {
    {"midpoint", (PyCFunction)(void (*)(void))midpoint, METH_FASTCALL, NULL}, {NULL, NULL, 0, NULL}};
static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, NAME, NULL, -1, methods};
PyMODINIT_FUNC INIT(void) { return PyModule_Create(&module); }
"""


def c_midpoint(limited):
    """The minimal midpoint as an extension function (None without a compiler)."""
    import importlib.util
    name = "floor_limited" if limited else "floor_full"
    src = f'#define NAME "{name}"\n#define INIT PyInit_{name}\n' + MIDPOINT_SRC
    path = compile_c(name, src, python=True, limited=limited)
    if path is None:
        return None
    spec = importlib.util.spec_from_file_location(name, path)
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod.midpoint


# Workloads --------------------------------------------------------------------

class Workload:
    def __init__(self, name, function, call, peers, note=""):
        self.name = name
        self.function = function  # dotted vardel name, for the skip note
        self.call = call          # None when the function is not registered
        self.peers = peers        # list of (peer name, callable or None)
        self.note = note


def workloads():
    rng = np.random.default_rng(20260101)
    items = []

    def add(name, function, make_call, peers, note=""):
        f = find(function)
        items.append(Workload(name, function, make_call(f) if f else None, peers, note))

    have_shapely = shapely is not None
    have_clipr = pyclipr is not None

    # Call overhead: two tuples in, a small result out.
    a, b = (1.0, 2.0), (4.0, 6.0)
    floor_limited, floor_full = c_midpoint(limited=True), c_midpoint(limited=False)
    add("midpoint of two tuples", "shape.point.midpoint", lambda f: lambda: f(a, b),
        [("minimal fast-call C, stable ABI (floor)", (lambda: floor_limited(a, b)) if floor_limited else None),
         ("minimal fast-call C, full API", (lambda: floor_full(a, b)) if floor_full else None),
         ("math.dist", lambda: math.dist(a, b))])

    # Area of a 1,000-point list of tuples.
    poly1k = star_polygon(rng, 1000)
    pts1k = as_tuples(poly1k)
    add("get_polygon_area, 1k tuples", "shape.polygon.get_polygon_area",
        lambda f: lambda: f(pts1k),
        [("shapely Polygon().area", (lambda: shapely.Polygon(pts1k).area) if have_shapely else None),
         ("numpy shoelace on asarray", lambda: numpy_shoelace(np.asarray(pts1k)))])

    # Array measures on 100,000 points.
    poly100k = star_polygon(rng, 100_000)
    floor = c_shoelace()
    add("polygon_area_numpy, 100k", "shape.polygon.polygon_area_numpy",
        lambda f: lambda: f(poly100k),
        [("C loop of the same sum, in place (floor)", (lambda: floor(poly100k)) if floor else None),
         ("numpy shoelace", lambda: numpy_shoelace(poly100k))])
    add("get_polygon_area, 100k float64 array", "shape.polygon.get_polygon_area",
        lambda f: lambda: f(poly100k),
        [("numpy shoelace", lambda: numpy_shoelace(poly100k))])
    add("polygon_bounds_numpy, 100k", "shape.polygon.polygon_bounds_numpy",
        lambda f: lambda: f(poly100k),
        [("numpy min/max", lambda: numpy_bounds(poly100k))])

    # One point against a 1,000-vertex polygon.
    point = (3.0, -2.0)
    prepared = None
    if have_shapely:
        prepared = shapely.Polygon(poly1k)
        shapely.prepare(prepared)
    add("point_in_polygon_numpy, 1k vertices", "shape.polygon.point_in_polygon_numpy",
        lambda f: lambda: f(point, poly1k),
        [("shapely contains_xy, built per call",
          (lambda: shapely.contains_xy(shapely.Polygon(poly1k), *point)) if have_shapely else None),
         ("shapely contains_xy, prepared once",
          (lambda: shapely.contains_xy(prepared, *point)) if have_shapely else None)])

    # 2,000 query points against a 1,000-vertex polygon.
    queries = rng.uniform(-110.0, 110.0, (2000, 2))
    query_pts = as_tuples(queries)
    add("point_in_polygon_numpy, 2000 points", "shape.polygon.point_in_polygon_numpy",
        lambda f: lambda: [f(q, poly1k) for q in query_pts],
        [("shapely contains_xy, prepared, vectorised",
          (lambda: shapely.contains_xy(prepared, queries[:, 0], queries[:, 1])) if have_shapely else None)])

    # Union of 1,000 random 16-gons scattered over a square.
    centers = rng.uniform(0.0, 2000.0, (1000, 2))
    gons = [as_tuples(star_polygon(rng, 16, radius=40.0, center=c)) for c in centers]
    gon_arrays = [np.array(g) for g in gons]
    shapely_gons = [shapely.Polygon(g) for g in gons] if have_shapely else None

    def clipr_union(arrays, as_clip_too=False):
        c = pyclipr.Clipper()
        c.scaleFactor = int(CLIPPER_SCALE)
        c.addPaths(arrays, pyclipr.Subject)
        if as_clip_too:  # the way vardel calls the engine: the set in both roles
            c.addPaths(arrays, pyclipr.Clip)
        return c.execute(pyclipr.Union, pyclipr.FillRule.NonZero)

    add("get_polygons_union, 1000 16-gons", "shape.polygon.get_polygons_union",
        lambda f: lambda: f(gons),
        [("pyclipr Union", (lambda: clipr_union(gon_arrays)) if have_clipr else None),
         ("pyclipr Union, set as subject and clip",
          (lambda: clipr_union(gon_arrays, True)) if have_clipr else None),
         ("shapely union_all, built per call",
          (lambda: shapely.union_all([shapely.Polygon(g) for g in gons])) if have_shapely else None),
         ("shapely union_all, prebuilt",
          (lambda: shapely.union_all(shapely_gons)) if have_shapely else None)])

    # Union of the 8,000 overlapping quadrilaterals of a true no-fit polygon:
    # every pair of edges of a 100-vertex and an 80-vertex star part, turned
    # counter-clockwise (flat ones dropped), as the docs' recipe builds them.
    # Its own generator, so that the rows after it keep their inputs.
    nfp_rng = np.random.default_rng(20260102)
    scale = int(CLIPPER_SCALE)
    part_a = vardel.to_clipper(as_tuples(star_polygon(nfp_rng, 100, radius=50.0)), scale)
    part_b = [(-x, -y) for x, y in vardel.to_clipper(as_tuples(star_polygon(nfp_rng, 80, radius=20.0)), scale)]
    nfp_quads = []
    for quad in vardel.algo.minkowski.convolve_point_sequences(part_a, part_b):
        quad = vardel.from_clipper(quad, scale)
        area = vardel.shape.polygon.get_polygon_signed_area(quad)
        if area != 0.0:
            nfp_quads.append(quad if area > 0.0 else quad[::-1])
    nfp_arrays = [np.array(q) for q in nfp_quads]
    shapely_quads = [shapely.Polygon(q) for q in nfp_quads] if have_shapely else None

    add(f"get_polygons_union, {len(nfp_quads):,} no-fit quadrilaterals", "shape.polygon.get_polygons_union",
        lambda f: lambda: f(nfp_quads),
        [("pyclipr Union", (lambda: clipr_union(nfp_arrays)) if have_clipr else None),
         ("pyclipr Union, set as subject and clip",
          (lambda: clipr_union(nfp_arrays, True)) if have_clipr else None),
         ("shapely union_all, prebuilt",
          (lambda: shapely.union_all(shapely_quads)) if have_shapely else None)])

    # Mitre offset of a 10,000-vertex polygon.
    poly10k = star_polygon(rng, 10_000, radius=1000.0, jitter=0.05)
    pts10k = as_tuples(poly10k)

    def clipr_offset():
        o = pyclipr.ClipperOffset()
        o.scaleFactor = int(CLIPPER_SCALE)
        o.miterLimit = 2.0
        o.addPaths([poly10k], pyclipr.JoinType.Miter, pyclipr.EndType.Polygon)
        return o.execute(5.0)

    add("offset_polygon, 10k vertices", "shape.polygon.offset_polygon",
        lambda f: lambda: f(pts10k, 5.0),
        [("pyclipr offset, mitre", clipr_offset if have_clipr else None),
         ("shapely buffer, mitre",
          (lambda: shapely.Polygon(pts10k).buffer(5.0, join_style="mitre", mitre_limit=2.0))
          if have_shapely else None)])

    # Convex hull of scattered points.
    for size, label in ((10_000, "1e4"), (1_000_000, "1e6")):
        cloud = rng.normal(0.0, 100.0, (size, 2))
        cloud_pts = as_tuples(cloud)
        add(f"get_polygon_convex_hull, {label} points", "shape.polygon.get_polygon_convex_hull",
            lambda f, pts=cloud_pts: lambda: f(pts),
            [("shapely MultiPoint().convex_hull, tuples",
              (lambda pts=cloud_pts: shapely.MultiPoint(pts).convex_hull) if have_shapely else None),
             ("shapely multipoints(array).convex_hull",
              (lambda c=cloud: shapely.multipoints(c).convex_hull) if have_shapely else None)])

    # Intersection of two star polygons.
    for size, label in ((10_000, "1e4"), (100_000, "1e5")):
        s1 = star_polygon(rng, size, radius=100.0, jitter=0.01)
        s2 = star_polygon(rng, size, radius=100.0, jitter=0.01, center=(30.0, 10.0))
        t1, t2 = as_tuples(s1), as_tuples(s2)

        def clipr_intersection(s1=s1, s2=s2):
            c = pyclipr.Clipper()
            c.scaleFactor = int(CLIPPER_SCALE)
            c.addPath(s1, pyclipr.Subject)
            c.addPath(s2, pyclipr.Clip)
            return c.execute(pyclipr.Intersection, pyclipr.FillRule.NonZero)

        add(f"get_polygons_intersection, 2 x {label}", "shape.polygon.get_polygons_intersection",
            lambda f, t1=t1, t2=t2: lambda: f(t1, t2),
            [("pyclipr Intersection, arrays", clipr_intersection if have_clipr else None),
             ("shapely intersection, built per call",
              (lambda t1=t1, t2=t2: shapely.intersection(shapely.Polygon(t1), shapely.Polygon(t2)))
              if have_shapely else None)])

    # Convex Minkowski sums and no-fit polygons against a NumPy edge merge.
    for size in (10, 100, 1000):
        ia = np.round(convex_polygon(rng, size, 1e6))
        ib = np.round(convex_polygon(rng, size, 4e5))
        ia_pts = [(int(x), int(y)) for x, y in ia]
        ib_pts = [(int(x), int(y)) for x, y in ib]
        add(f"minkowski_sum_convex, {size} x {size}", "algo.minkowski.get_polygon_minkowski_sum_convex",
            lambda f, a=ia_pts, b=ib_pts: lambda: f(a, b),
            [("numpy edge merge, arrays", lambda a=ia, b=ib: numpy_minkowski(a, b)),
             ("numpy edge merge, from and to lists",
              lambda a=ia_pts, b=ib_pts: numpy_minkowski(np.array(a, float), np.array(b, float)).tolist())])
        for radius in (1.0, 100.0):
            fa = convex_polygon(rng, size, radius)
            fb = convex_polygon(rng, size, radius * 0.4)
            fa_pts, fb_pts = as_tuples(fa), as_tuples(fb)
            add(f"no_fit_polygon, {size} x {size}, radius {radius:g}", "algo.minkowski.get_no_fit_polygon",
                lambda f, a=fa_pts, b=fb_pts: lambda: f(a, b),
                [("numpy edge merge of subject and -tool", lambda a=fa, b=fb: numpy_minkowski(a, -b) + b[0])])

    # Flattening an arc of radius 100 (a quarter turn) at 0.01.
    arc_row = [3.0, 0.0, 100.0, 0.0, -100.0, 0.0, 0.0, 0.0]
    steps = int(math.ceil(100.0 * (math.pi / 2) / 0.01))

    def numpy_arc():
        t = np.linspace(0.0, math.pi / 2, steps + 1)
        p = np.column_stack([100.0 * np.cos(t), 100.0 * np.sin(t), np.zeros_like(t)])
        return np.hstack([p[:-1], p[1:]]).tolist()

    add("linearize_arc, r=100 quarter at 0.01", "shape.arc.linearize_arc",
        lambda f: lambda: f(arc_row, (100.0, 0.0, 0.0), 0.01),
        [("numpy cos/sin to segment lists (floor)", numpy_arc)])
    add("linearize_arc_from_array, same arc", "shape.arc.linearize_arc_from_array",
        lambda f: lambda: f(arc_row, (100.0, 0.0, 0.0), 0.01),
        [("numpy cos/sin to segment lists (floor)", numpy_arc)])

    # Flattening a cubic Bezier into 10,000 pieces.
    q = [(0.0, 0.0, 0.0), (30.0, 80.0, 0.0), (70.0, 80.0, 0.0), (100.0, 0.0, 0.0)]
    ctrl = np.array(q)

    def numpy_bezier(n=10_000):
        t = np.linspace(0.0, 1.0, n + 1)[:, None]
        u = 1.0 - t
        p = u**3 * ctrl[0] + 3 * u * u * t * ctrl[1] + 3 * u * t * t * ctrl[2] + t**3 * ctrl[3]
        return np.hstack([p[:-1], p[1:]]).tolist()

    add("linearize_bezier, 10k pieces", "shape.bezier.linearize_bezier",
        lambda f: lambda: f(*q, 10_000),
        [("numpy Bernstein to segment lists (floor)", numpy_bezier)])
    add("linearize_bezier_adaptive, tol 1e-6", "shape.bezier.linearize_bezier_adaptive",
        lambda f: lambda: f(*[p[:2] for p in q], 1e-6, 20), [])
    add("linearize_bezier_segment, tol 0.001", "shape.bezier.linearize_bezier_segment",
        lambda f: lambda: f(*q, 0.001), [])

    # Area and length of a closed 10,000-row path, straight and mixed.
    ring = star_polygon(rng, 10_000, radius=1000.0, jitter=0.05)
    straight = command_rows(ring, mixed=False)
    mixed = command_rows(ring, mixed=True)
    g_straight, g_mixed = geometry_of(straight), geometry_of(mixed)
    mixed_vertices = np.array(vardel.path.get_subpath_vertices_from_array(mixed, 0))
    closed_ring = np.vstack([ring, ring[:1]])

    def numpy_area_length(v):
        d = np.diff(v, axis=0)
        return numpy_shoelace(v), float(np.sum(np.hypot(d[:, 0], d[:, 1])))

    add("Geometry area + distance, 10k lines", "Geometry.area",
        lambda f: lambda: (g_straight.area(), g_straight.distance()),
        [("shapely Polygon().area + .length, built per call",
          (lambda: (lambda p: (p.area, p.length))(shapely.Polygon(ring))) if have_shapely else None),
         ("numpy shoelace + hypot sum", lambda: numpy_area_length(closed_ring))])
    add("Geometry area + distance, 10k mixed rows", "Geometry.area",
        lambda f: lambda: (g_mixed.area(), g_mixed.distance()),
        [("numpy on its flattened vertices (floor)", lambda: numpy_area_length(mixed_vertices))])

    # Linearizing a 10,000-row path of Lines, quarter arcs and Beziers.
    path_rows = mixed_path(10_000)
    add("linearize_geometry, 10k mixed rows", "path.linearize_geometry",
        lambda f: lambda: f(path_rows, 0.05),
        [("numpy flattening + numpy Douglas-Peucker", lambda: numpy_linearize(path_rows, 0.05, numpy_dp)),
         ("numpy flattening + shapely simplify",
          (lambda: numpy_linearize(path_rows, 0.05, shapely_dp)) if have_shapely else None)])

    # Self-intersection of a closed 10,000-row path of Lines (a simple ring).
    closed10k = closed_ring
    ring_rows = np.zeros((len(closed10k), 8))
    ring_rows[:, 0] = 2.0
    ring_rows[0, 0] = 1.0
    ring_rows[:, 1:3] = closed10k
    ring_line = shapely.LineString(closed10k) if have_shapely else None
    add("check_self_intersection, 10k lines", "path.check_self_intersection",
        lambda f: lambda: f(ring_rows, False),
        [("shapely LineString().is_simple, built per call",
          (lambda: shapely.LineString(closed10k).is_simple) if have_shapely else None),
         ("shapely is_simple, prebuilt", (lambda: ring_line.is_simple) if have_shapely else None)])

    # Growing a 1,000-vertex outline with four 50-vertex holes by 5 (mitre joins).
    shell = star_polygon(rng, 1000, radius=1000.0, jitter=0.05)
    holes = [star_polygon(rng, 50, radius=100.0, jitter=0.2, center=c)[::-1]
             for c in ((400.0, 400.0), (-400.0, 400.0), (-400.0, -400.0), (400.0, -400.0))]
    g_holed = geometry_of(sum((command_rows(r, mixed=False) for r in [shell] + holes), []))
    holed = shapely.Polygon(shell, holes) if have_shapely else None
    add("Geometry.grow, 1k outline + 4 holes", "Geometry.grow",
        lambda f: lambda: g_holed.grow(5.0),
        [("shapely buffer, mitre, prebuilt",
          (lambda: holed.buffer(5.0, join_style="mitre", mitre_limit=2.0)) if have_shapely else None)])

    # Fitting lines and arcs to 100,000 points of an outline of lines and arcs.
    outline = line_arc_outline(100_000)
    outline_pts = [(float(x), float(y), 0.0) for x, y in outline]
    add("fit_points_with_primitives, 100k points", "fit_points_with_primitives",
        lambda f: lambda: f(outline_pts, 0.01),
        [("numpy Douglas-Peucker (lines only)", lambda: numpy_dp(outline, 0.01)),
         ("shapely simplify (lines only), built per call",
          (lambda: shapely_dp(outline, 0.01)) if have_shapely else None)],
        note="no peer fits arcs; Douglas-Peucker thinning of the same points, which only "
             "keeps vertices, is the closest measure")

    # Douglas-Peucker on 1,000,000 points of a noisy spiral.
    t = np.linspace(0.0, 40.0 * math.pi, 1_000_000)
    spiral = np.column_stack([t * np.cos(t), t * np.sin(t)]) + rng.normal(0.0, 1e-3, (1_000_000, 2))
    spiral_pts = as_tuples(spiral)
    add("simplify_polyline, 1M points", "algo.simplify.simplify_polyline",
        lambda f: lambda: f(spiral_pts, 0.01),
        [("shapely simplify, preserve_topology=False",
          (lambda: shapely_dp(spiral, 0.01)) if have_shapely else None),
         ("numpy Douglas-Peucker", lambda: numpy_dp(spiral, 0.01))],
        note="vardel reads a list of 1M tuples; the peers take the array")
    # --- contour nesting ---
    # A sheet of separate unit squares on a grid, at 1e4 and 1e5 (the growth
    # from one to the other is the check), and rings nested inside each other.
    nest_sheets = {n: nesting_squares(n) for n in (10_000, 100_000)}
    for n, (sheet, sheet_contours, sheet_coords) in nest_sheets.items():
        shapes = nesting_shapes(sheet_coords) if have_shapely else None
        peer = (lambda s=shapes: nesting_parity_counts(s)) if have_shapely else None
        peer_row = [("shapely STRtree contains query + parity count", peer)]
        for name, call in [("normalize_winding_orders", lambda f, c=sheet_contours: lambda: f(c)),
                           ("split_inner_and_outer_contours", lambda f, c=sheet_contours: lambda: f(c)),
                           ("filter_to_external_contours", lambda f, c=sheet_contours: lambda: f(c)),
                           ("remove_inner_edges", lambda f, g=sheet: lambda: f(g)),
                           ("split_into_components", lambda f, g=sheet: lambda: f(g))]:
            add(f"{name}, {n // 1000}k separate squares", f"path.{name}", call, peer_row)
        buffer_peer = (lambda s=shapes: shapely.buffer(s[0], 0.2, join_style="mitre", mitre_limit=2.0)) \
            if have_shapely else None
        add(f"Geometry.grow(0.2), {n // 1000}k separate squares", "Geometry.grow",
            lambda f, g=sheet: lambda: g.grow(0.2),
            [("shapely buffer of the polygon array, mitre", buffer_peer)])
    # Copies of one unit square, as a drawing of duplicated entities holds
    # them, at 2e3 and 2e4 (the growth from one to the other is the check).
    for n in (2_000, 20_000):
        copies = vardel.Geometry()
        copies.data = np.tile(nesting_squares(1)[0].data, (n, 1))
        copy_contours = copies.split_into_contours()
        for name, call in [("normalize_winding_orders", lambda f, c=copy_contours: lambda: f(c)),
                           ("filter_to_external_contours", lambda f, c=copy_contours: lambda: f(c)),
                           ("remove_inner_edges", lambda f, g=copies: lambda: f(g)),
                           ("split_into_components", lambda f, g=copies: lambda: f(g))]:
            add(f"{name}, {n // 1000}k identical squares", f"path.{name}", call, [])
    rings, ring_shapes = nesting_rings(1000)
    add("split_into_components, 1k nested circles of arcs", "path.split_into_components",
        lambda f: lambda: f(rings),
        [("shapely STRtree contains query + parity count",
          (lambda: nesting_parity_counts(ring_shapes())) if have_shapely else None)],
        note="every ring holds every smaller one: the containing pairs are quadratic in number")
    # --- closest point and enclosure ---
    nearest_points = None
    if have_shapely:
        from shapely.ops import nearest_points
    # The nearest point of a long path of Beziers; the peer gets a dense
    # flattening (ten pieces per curve) and builds its line per call.
    for size, label in ((10_000, "1e4"), (100_000, "1e5")):
        walk, walk_flat = queries_bezier_walk(rng, size)
        g_walk = geometry_of(walk)
        qx, qy = queries_probe_point(walk)
        add(f"Geometry.find_closest_point, {label} Beziers", "Geometry.find_closest_point",
            lambda f, g=g_walk, qx=qx, qy=qy: lambda: g.find_closest_point(qx, qy),
            [("shapely nearest_points, built per call from a dense flattening",
              (lambda pts=walk_flat, qx=qx, qy=qy: nearest_points(
                  shapely.LineString(pts), shapely.Point(qx, qy))) if have_shapely else None)])

    # The nearest point of one long Bezier (a control polygon of 1.6e4 units,
    # 3.2 million samples) and of short ones (160 and 3,200 samples), from a
    # point inside the arch; the peer gets a flattening of 0.1 (the long
    # curve's 1.6e5 points) and builds its line per call.
    for control_length, label in ((16_000.0, "control length 1.6e4"), (16.0, "control length 16"),
                                  (0.8, "control length 0.8")):
        w = control_length / 2
        arch = np.array([[1.0, 0, 0, 0, 0, 0, 0, 0], [4.0, w, 0, 0, 0, w / 2, w, w / 2]])
        s = np.linspace(0.0, 1.0, max(2, int(control_length / 0.1)) + 1)[:, None]
        arch_flat = (3 * (1 - s) ** 2 * s * np.array([0.0, w / 2]) + 3 * (1 - s) * s * s * np.array([w, w / 2])
                     + s ** 3 * np.array([w, 0.0]))
        g_arch, qx, qy = geometry_of(arch), w / 2 + 0.37 * w / 8, 3 * w / 16
        add(f"Geometry.find_closest_point, one Bezier of {label}", "Geometry.find_closest_point",
            lambda f, g=g_arch, qx=qx, qy=qy: lambda: g.find_closest_point(qx, qy),
            [("shapely nearest_points, built per call from a flattening at 0.1",
              (lambda pts=arch_flat, qx=qx, qy=qy: nearest_points(
                  shapely.LineString(pts), shapely.Point(qx, qy))) if have_shapely else None)])

    # A segment against a comb of 1e5 vertices (25,000 teeth, the segment
    # across all of them at a slant) and against a star of 1e5 vertices (17
    # pieces); the peer's polygon is built and prepared once, vardel reads
    # the list of tuples per call.
    teeth = 25_000
    comb = [p for k in range(teeth) for p in ((2.0 * k, 0.0), (2.0 * k, 10.0), (2.0 * k + 1, 10.0),
                                              (2.0 * k + 1, 1.0))] + [(2.0 * teeth, 1.0), (2.0 * teeth, 0.0)]
    clip_star = star_polygon(np.random.default_rng(31), 100_000)
    for shape, pts, p1, p2 in (("comb", comb, (-1.0, 5.0, 0.0), (2.0 * teeth + 1, 5.5, 0.0)),
                               ("star", as_tuples(clip_star), (-120.0, 0.8, 0.0), (120.0, 0.9, 0.0))):
        prepared_shape, line = None, None
        if have_shapely:
            prepared_shape, line = shapely.Polygon(pts), shapely.LineString([p1[:2], p2[:2]])
            shapely.prepare(prepared_shape)
        for fn, peer, op in (("clip_line_segment_with_polygons", "intersection", shapely and shapely.intersection),
                             ("subtract_polygons_from_line_segment", "difference", shapely and shapely.difference)):
            add(f"{fn}, {shape} of 1e5 vertices", f"algo.clipping.{fn}",
                lambda f, pts=pts, p1=p1, p2=p2: lambda: f(p1, p2, [pts]),
                [(f"shapely {peer}, prepared polygon",
                  (lambda op=op, line=line, poly=prepared_shape: op(line, poly)) if have_shapely else None)])

    # A plate with circular holes drawn with arcs against one small square on
    # the material between them.
    for size, label in ((10_000, "1e4"), (100_000, "1e5")):
        plate_rows, plate_shell, plate_holes, plate_piece = queries_holed_plate(size)
        g_plate, g_piece = geometry_of(plate_rows), geometry_of(command_rows(plate_piece, mixed=False))
        add(f"Geometry.encloses, plate with {label} arc holes", "Geometry.encloses",
            lambda f, g=g_plate, piece=g_piece: lambda: g.encloses(piece),
            [("shapely contains, built per call",
              (lambda shell=plate_shell, holes=plate_holes, piece=plate_piece:
               shapely.Polygon(shell, holes).contains(shapely.Polygon(piece))) if have_shapely else None)])
    # --- intersection tests ---
    # Two circles of radius 2000, each two half arcs (some 125,000 pieces each
    # at the 0.1 resolution), their boxes overlapping: apart, then crossing.
    # The peer is handed the same flattening and builds its lines per call.
    for crossing in (False, True):
        ga, gb, fa, fb = intersect_circles(2000.0, crossing)
        add(f"Geometry.intersects_with, two r=2000 circles {'crossing' if crossing else 'apart'}",
            "Geometry.intersects_with", lambda f, ga=ga, gb=gb: lambda: ga.intersects_with(gb),
            [("shapely intersects, built per call",
              (lambda fa=fa, fb=fb: shapely.intersects(shapely.LineString(fa), shapely.LineString(fb)))
              if have_shapely else None)])
    # A circle of radius 1e6 (two half arcs, some 31 million pieces at 0.1)
    # and a unit square at its centre, inside its box but far from its
    # pieces, or on its rim where the halves meet (targets: 50 ms and
    # 100 ms); and the circle's own self test.
    g_huge = intersect_circles(1e6, False)[0]
    for where, corner in (("at its centre", (-0.5, -0.5)), ("on its rim", (1e6 - 0.5, -0.5))):
        g_square = intersect_geometry(np.array(corner) + [[0, 0], [1, 0], [1, 1], [0, 1], [0, 0]])
        add(f"Geometry.intersects_with, r=1e6 circle and a unit square {where}", "Geometry.intersects_with",
            lambda f, g=g_huge, s=g_square: lambda: g.intersects_with(s), [],
            note="no peer: the flattening alone is 31 million pieces")
    add("Geometry.has_self_intersections, r=1e6 circle", "Geometry.has_self_intersections",
        lambda f, g=g_huge: lambda: g.has_self_intersections(False), [])
    # Two polylines side by side that never meet, vertical and wavy with one
    # far row added, or horizontal; at 1e4 and 1e5 rows for the growth.
    for n in (10_000, 100_000):
        for vertical in (True, False):
            ga, gb, pa, pb = intersect_polylines(n, vertical)
            add(f"Geometry.intersects_with, two {'vertical + far row' if vertical else 'horizontal'} "
                f"polylines, {n // 1000}k rows", "Geometry.intersects_with",
                lambda f, ga=ga, gb=gb: lambda: ga.intersects_with(gb),
                [("shapely intersects, built per call",
                  (lambda pa=pa, pb=pb: shapely.intersects(shapely.LineString(pa), shapely.LineString(pb)))
                  if have_shapely else None)])
        # A zig-zag plus one far row: simple.
        gz, pz = intersect_zigzag(n)
        add(f"Geometry.has_self_intersections, zig-zag + far row, {n // 1000}k rows",
            "Geometry.has_self_intersections", lambda f, gz=gz: lambda: gz.has_self_intersections(False),
            [("shapely is_simple, built per call",
              (lambda pz=pz: shapely.LineString(pz).is_simple) if have_shapely else None)])

    # --- cleanup ---
    # Duplicate segments of a finely digitised vertical edge (every end x
    # equal), and duplicate points of a list with half of them distinct.
    for size, label in ((10_000, "1e4"), (100_000, "1e5")):
        edge = cleanup_vertical_edge(size)
        g_edge = geometry_of(edge)
        add(f"remove_duplicate_segments, vertical edge of {label} lines", "path.remove_duplicate_segments",
            lambda f, e=edge: lambda: f(e, 1e-6),
            [("python dict keyed on the rows", lambda e=edge: cleanup_dict_of_rows(e))])
        add(f"Geometry.cleanup, vertical edge of {label} lines", "Geometry.cleanup",
            lambda f, g=g_edge: lambda: g.cleanup(1e-6),
            [("python dict keyed on the rows", lambda e=edge: cleanup_dict_of_rows(e))])
        points = cleanup_half_distinct_points(size)
        add(f"path.remove_duplicates, {label} points, half distinct", "path.remove_duplicates",
            lambda f, p=points: lambda: f(p),
            [("list(dict.fromkeys(points))", lambda p=points: list(dict.fromkeys(p)))])
    # --- appending ---
    # Rows appended to one Geometry in chunks of 10, at 1e4 and 1e5 rows (the
    # growth from one to the other is the check), against stacking the chunks
    # and appending them at once.
    for size, label in ((10_000, "1e4"), (100_000, "1e5")):
        chunks = append_chunks(size, 10)
        add(f"Geometry.append_data, {label} rows in chunks of 10", "Geometry.append_data",
            lambda f, c=chunks: lambda: append_each(c),
            [("one np.vstack + one append_data", lambda c=chunks: append_stacked(c))])
    return items


def nesting_squares(n, per_row=317):
    """n separate unit squares 2 apart on a grid: one Geometry of them all,
    its contours, and their corner coordinates as an (n, 5, 2) array."""
    q = np.arange(n)
    x, y = 2.0 * (q % per_row), 2.0 * (q // per_row)
    coords = np.empty((n, 5, 2))
    for k, (dx, dy) in enumerate([(0, 0), (1, 0), (1, 1), (0, 1), (0, 0)]):
        coords[:, k, 0], coords[:, k, 1] = x + dx, y + dy
    rows = np.zeros((n, 5, 8))
    rows[:, :, 0] = 2.0
    rows[:, 0, 0] = 1.0
    rows[:, :, 1:3] = coords
    g = vardel.Geometry()
    g.data = rows.reshape(-1, 8)
    return g, g.split_into_contours(), coords


def nesting_rings(n):
    """n concentric circles of radius 1, 2, ..., each two half arcs, as one
    Geometry, and a function that gives their outlines (points about 0.1
    apart, as vardel flattens them) as shapely shapes: built on the first
    call, which only the peer makes, then kept."""
    rows = []
    for k in range(n):
        r = 1.0 + k
        rows += [[1.0, r, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0], [3.0, -r, 0.0, 0.0, -r, 0.0, 0.0, 0.0],
                 [3.0, r, 0.0, 0.0, r, 0.0, 0.0, 0.0]]
    kept = []

    def shapes():
        if not kept:
            outlines = []
            for k in range(n):
                r = 1.0 + k
                t = np.linspace(0.0, 2.0 * math.pi, math.ceil(2.0 * math.pi * r / 0.1) + 1)
                outlines.append(np.column_stack([r * np.cos(t), r * np.sin(t)]))
            kept.append(nesting_shapes(outlines))
        return kept[0]

    return geometry_of(rows), shapes


def nesting_shapes(outlines):
    """The outlines as shapely polygons, and their first vertices as points."""
    polygons = shapely.polygons(outlines) if isinstance(outlines, np.ndarray) else \
        np.array([shapely.Polygon(c) for c in outlines])
    return polygons, shapely.points(np.array([c[0] for c in outlines]))


def nesting_parity_counts(shapes):
    """For each polygon, whether an odd number of the others contain its
    first vertex: a tree over the points and a `contains` query, per call."""
    polygons, firsts = shapes
    holder, probe = shapely.STRtree(firsts).query(polygons, predicate="contains")
    return np.bincount(probe[probe != holder], minlength=len(polygons)) % 2 == 1


def queries_bezier_walk(rng, n):
    """n Beziers of unit chord along a smooth random walk (the heading turns a
    little at each step, controls along the tangents), with a flattening of
    ten pieces per curve as one point array."""
    heading = np.cumsum(rng.normal(0.0, 0.3, n))
    ends = np.vstack([[0.0, 0.0], np.cumsum(np.column_stack([np.cos(heading), np.sin(heading)]), axis=0)])
    tangent = np.column_stack([np.cos(heading), np.sin(heading)])
    into = np.vstack([tangent[:1], tangent[:-1]])  # the heading each curve starts with
    c1 = ends[:-1] + into / 3.0
    c2 = ends[1:] - tangent / 3.0
    rows = np.zeros((n + 1, 8))
    rows[0, 0] = 1.0
    rows[1:, 0] = 4.0
    rows[1:, 1:3] = ends[1:]
    rows[1:, 4:6] = c1
    rows[1:, 6:8] = c2
    t = (np.arange(1, 11) / 10.0)[None, :, None]
    u = 1.0 - t
    p = (u**3 * ends[:-1, None] + 3 * u * u * t * c1[:, None] + 3 * u * t * t * c2[:, None]
         + t**3 * ends[1:, None])
    return rows, np.vstack([ends[:1], p.reshape(-1, 2)])


def queries_probe_point(rows):
    """A point near the middle of the path's bounds, off the path."""
    xy = rows[:, 1:3]
    lo, hi = xy.min(axis=0), xy.max(axis=0)
    return float((lo[0] + hi[0]) / 2 + 0.37), float((lo[1] + hi[1]) / 2 + 0.21)


def queries_holed_plate(n, radius=0.5, per_row=317):
    """A counter-clockwise plate with n clockwise circular holes on a grid of
    pitch 2, each hole two half arcs; the holes flattened at 0.1 for the peer;
    a small square between the holes near the middle."""
    rows_of_holes = -(-n // per_row)
    w, h = 2.0 * per_row, 2.0 * rows_of_holes
    shell = [(0.0, 0.0), (w, 0.0), (w, h), (0.0, h)]
    rows = [[1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]]
    rows += [[2.0, x, y, 0.0, 0.0, 0.0, 0.0, 0.0] for x, y in shell[1:] + shell[:1]]
    m = max(2, math.ceil(math.pi * radius / 0.1))
    turn = np.linspace(0.0, -2.0 * math.pi, 2 * m + 1)[:-1]
    ring = radius * np.column_stack([np.cos(turn), np.sin(turn)])
    holes = []
    for k in range(n):
        cx, cy = 2.0 * (k % per_row) + 1.0, 2.0 * (k // per_row) + 1.0
        rows += [[1.0, cx + radius, cy, 0.0, 0.0, 0.0, 0.0, 0.0],
                 [3.0, cx - radius, cy, 0.0, -radius, 0.0, 1.0, 0.0],
                 [3.0, cx + radius, cy, 0.0, radius, 0.0, 1.0, 0.0]]
        holes.append(ring + (cx, cy))
    x0, y0 = 2.0 * (per_row // 2) + 1.7, 2.0 * (rows_of_holes // 2) + 1.7
    piece = [(x0, y0), (x0 + 0.2, y0), (x0 + 0.2, y0 + 0.2), (x0, y0 + 0.2)]
    return np.array(rows), shell, holes, piece


def intersect_geometry(xy):
    """A Move to the first point, then a Line to each next one."""
    rows = np.zeros((len(xy), 8))
    rows[:, 0] = 2.0
    rows[0, 0] = 1.0
    rows[:, 1:3] = xy
    g = vardel.Geometry()
    g.data = rows
    return g


def intersect_circle_points(cx, cy, radius, start_angle):
    """A circle flattened as its arcs are at 0.1: two half arcs of
    ceil(pi r / 0.1) pieces each."""
    n = math.ceil(math.pi * radius / 0.1)
    t = start_angle + np.linspace(0.0, 2.0 * math.pi, 2 * n + 1)
    return np.column_stack([cx + radius * np.cos(t), cy + radius * np.sin(t)])


def intersect_circles(radius, crossing):
    """Circle a about the origin and circle b (both clockwise, two half arcs
    each), b apart from a with their boxes overlapping, or crossing it."""
    a = vardel.Geometry()
    a.move_to(radius, 0.0)
    a.arc_to(-radius, 0.0, -radius, 0.0, False)
    a.arc_to(radius, 0.0, radius, 0.0, False)
    c = 1.5 * radius if not crossing else 0.5 * radius
    b = vardel.Geometry()
    b.move_to(c + radius, c)
    b.arc_to(c - radius, c, -radius, 0.0, False)
    b.arc_to(c + radius, c, radius, 0.0, False)
    return a, b, intersect_circle_points(0.0, 0.0, radius, 0.0), intersect_circle_points(c, c, radius, 0.0)


def intersect_polylines(n, vertical):
    """Two wavy polylines of n rows, one the other moved across by half its
    wave's height: never meeting, their boxes overlapping. Along y with one
    far row added to the first (to 100 times its length away), or along x."""
    k = np.arange(n + 1.0)
    along, across = 0.1 * k, 2.0 * np.sin(0.005 * k)
    a = np.column_stack([across, along] if vertical else [along, across])
    b = a + ((1.0, 0.0) if vertical else (0.0, 1.0))
    if vertical:
        a = np.vstack([a, [[a[-1, 0], 10.0 * n]]])
    return intersect_geometry(a), intersect_geometry(b), a, b


def intersect_zigzag(n):
    """A zig-zag of n rows between x = 0 and x = 10, then one far row up."""
    k = np.arange(n + 1.0)
    zig = np.column_stack([np.where(k % 2, 10.0, 0.0), 0.05 * k])
    pts = np.vstack([zig, [[zig[-1, 0], 50.0 * (n + 1)]]])
    return intersect_geometry(pts), pts


def cleanup_vertical_edge(n):
    """A Move and n Lines up the y axis in steps of 0.01: every end x is 0."""
    rows = np.zeros((n + 1, 8))
    rows[:, 0] = 2.0
    rows[0, 0] = 1.0
    rows[:, 2] = 0.01 * np.arange(n + 1)
    return rows


def cleanup_dict_of_rows(rows):
    """The rows without exact repeats of a (start, row) pair within a
    subpath, through a dict: what a plain Python pass would do."""
    kept, seen, start = [], {}, (0.0, 0.0, 0.0)
    for r in rows.tolist():
        end = (r[1], r[2], r[3])
        if r[0] == 1.0:
            seen = {}
            kept.append(r)
        else:
            key = (start, tuple(r))
            if key not in seen:
                seen[key] = None
                kept.append(r)
        start = end
    return kept


def cleanup_half_distinct_points(n):
    """n point tuples in a seeded order, each of n / 2 distinct points twice."""
    rng = np.random.default_rng(24)
    distinct = rng.uniform(-100.0, 100.0, (n // 2, 2))
    both = np.vstack([distinct, distinct])[rng.permutation(2 * (n // 2))]
    return as_tuples(both)


def append_chunks(n, per_chunk):
    """n Line rows as arrays of per_chunk rows each."""
    rows = np.zeros((n, 8))
    rows[:, 0] = 2.0
    rows[:, 1] = np.arange(n)
    return [rows[k:k + per_chunk].copy() for k in range(0, n, per_chunk)]


def append_each(chunks):
    g = vardel.Geometry()
    for c in chunks:
        g.append_data(c)
    return g


def append_stacked(chunks):
    g = vardel.Geometry()
    g.append_data(np.vstack(chunks))
    return g


def line_arc_outline(n_points, radius=5.0, side=20.0):
    """A closed chain of rounded squares side by side: straight sides and
    quarter arcs at the corners, sampled evenly, about n_points points."""
    per_square = 4 * side + 2 * math.pi * radius
    squares = 10
    step = squares * per_square / n_points
    pts = []
    for k in range(squares):
        x0 = k * (side + 2 * radius + 5.0)
        corners = [(x0 + side, 0.0, -math.pi / 2), (x0 + side, side, 0.0),
                   (x0, side, math.pi / 2), (x0, 0.0, math.pi)]
        for i, (cx, cy, a0) in enumerate(corners):
            # The side leading into this corner, then the corner's quarter arc.
            px, py = corners[i - 1][0] + radius * math.cos(corners[i - 1][2] + math.pi / 2), \
                corners[i - 1][1] + radius * math.sin(corners[i - 1][2] + math.pi / 2)
            qx, qy = cx + radius * math.cos(a0), cy + radius * math.sin(a0)
            m = max(1, int(math.hypot(qx - px, qy - py) / step))
            pts += [(px + (qx - px) * j / m, py + (qy - py) * j / m) for j in range(m)]
            m = max(1, int(radius * math.pi / 2 / step))
            pts += [(cx + radius * math.cos(a0 + math.pi / 2 * j / m),
                     cy + radius * math.sin(a0 + math.pi / 2 * j / m)) for j in range(m)]
    return np.array(pts)


def command_rows(ring, mixed):
    """A closed path through the ring's points: a Move, then Lines, or in
    turn a Line, a half circle over the chord and a straight Bezier."""
    rows = [[1.0, ring[0][0], ring[0][1], 0.0, 0.0, 0.0, 0.0, 0.0]]
    points = list(ring[1:]) + [ring[0]]
    for k, (x, y) in enumerate(points):
        px, py = rows[-1][1], rows[-1][2]
        kind = k % 3 if mixed else 0
        if kind == 1:
            rows.append([3.0, x, y, 0.0, (x - px) / 2, (y - py) / 2, 0.0, 0.0])
        elif kind == 2:
            rows.append([4.0, x, y, 0.0, px + (x - px) / 3, py + (y - py) / 3,
                         px + 2 * (x - px) / 3, py + 2 * (y - py) / 3])
        else:
            rows.append([2.0, x, y, 0.0, 0.0, 0.0, 0.0, 0.0])
    return rows


def geometry_of(rows):
    g = vardel.Geometry()
    g.data = np.array(rows, dtype=np.float64)
    return g



def mixed_path(n_rows, per_subpath=100):
    """Rows stepping right: a Line, a quarter arc (centre above the start), a
    Bezier, again; a new subpath every `per_subpath` rows."""
    rows = []
    x = y = 0.0
    for i in range(n_rows):
        if i % per_subpath == 0:
            x, y = 0.0, 5.0 * (i // per_subpath)
            rows.append([1.0, x, y, 0.0, 0.0, 0.0, 0.0, 0.0])
            continue
        kind = i % 3
        if kind == 0:
            rows.append([2.0, x + 1.0, y, 0.0, 0.0, 0.0, 0.0, 0.0])
            x += 1.0
        elif kind == 1:
            rows.append([3.0, x + 1.0, y + 1.0, 0.0, 0.0, 1.0, 0.0, 0.0])
            x, y = x + 1.0, y + 1.0
        else:
            rows.append([4.0, x + 1.0, y - 1.0, 0.0, x + 0.3, y + 0.5, x + 0.7, y - 1.5])
            x, y = x + 1.0, y - 1.0
    return rows


def numpy_flatten(rows, step):
    """Point arrays per subpath, curves cut as vardel cuts them (arcs by the
    mean radius, Beziers by their control polygon), one NumPy call per row."""
    out, current, pts = [], np.zeros(3), []
    for r in rows:
        kind, end = r[0], np.array(r[1:4])
        if kind == 1.0:
            if pts:
                out.append(np.vstack(pts))
            pts = [end[None, :]]
        elif kind == 2.0:
            pts.append(end[None, :])
        elif kind == 3.0:
            c = current[:2] + r[4:6]
            r0, r1 = math.hypot(*(current[:2] - c)), math.hypot(*(end[:2] - c))
            a0 = math.atan2(current[1] - c[1], current[0] - c[0])
            sweep = math.atan2(end[1] - c[1], end[0] - c[0]) - a0
            if r[6] != 0.0 and sweep > 1e-9:
                sweep -= 2 * math.pi
            elif r[6] == 0.0 and sweep < -1e-9:
                sweep += 2 * math.pi
            n = max(2, math.ceil(abs(sweep) * (r0 + r1) * 0.5 / step))
            t = np.arange(1, n + 1) / n
            rad = r0 + (r1 - r0) * t
            ang = a0 + sweep * t
            pts.append(np.column_stack([c[0] + np.cos(ang) * rad, c[1] + np.sin(ang) * rad,
                                        current[2] + (end[2] - current[2]) * t]))
        else:
            ctrl = np.array([current[:2], r[4:6], r[6:8], end[:2]])
            length = np.hypot(*np.diff(ctrl, axis=0).T).sum()
            n = max(2, math.ceil(length / step))
            t = (np.arange(1, n + 1) / n)[:, None]
            u = 1.0 - t
            p = u**3 * ctrl[0] + 3 * u * u * t * ctrl[1] + 3 * u * t * t * ctrl[2] + t**3 * ctrl[3]
            pts.append(np.column_stack([p, np.zeros(n)]))
        current = end
    if pts:
        out.append(np.vstack(pts))
    return out


def numpy_dp(pts, tolerance):
    """Douglas-Peucker on an explicit stack, each span's distances in one call."""
    keep = np.zeros(len(pts), dtype=bool)
    keep[0] = keep[-1] = True
    xy = pts[:, :2]
    stack = [(0, len(pts) - 1)]
    while stack:
        s, e = stack.pop()
        if e - s <= 1:
            continue
        a, ch = xy[s], xy[e] - xy[s]
        l2 = ch @ ch
        d = xy[s + 1:e] - a
        dist = (d * d).sum(axis=1) if l2 < 1e-12 else (d[:, 0] * ch[1] - d[:, 1] * ch[0]) ** 2 / l2
        i = int(np.argmax(dist))
        if dist[i] > tolerance * tolerance:
            keep[s + 1 + i] = True
            stack += [(s, s + 1 + i), (s + 1 + i, e)]
    return pts[keep]


def shapely_dp(pts, tolerance):
    if len(pts) < 2:
        return pts
    return shapely.get_coordinates(
        shapely.simplify(shapely.linestrings(pts), tolerance, preserve_topology=False), include_z=True)


def numpy_linearize(rows, tolerance, simplify):
    """Move + Line rows of each thinned subpath, as an (n, 8) array."""
    parts = []
    for pts in numpy_flatten(rows, 0.25 * tolerance):
        kept = simplify(pts, tolerance)
        block = np.zeros((len(kept), 8))
        block[:, 0] = 2.0
        block[0, 0] = 1.0
        block[:, 1:4] = kept
        parts.append(block)
    return np.vstack(parts) if parts else np.zeros((0, 8))


# Timing -----------------------------------------------------------------------

def calibrate(fn):
    """Calls per sample so that one sample takes about SAMPLE_SECONDS."""
    number = 1
    while True:
        t0 = time.perf_counter()
        for _ in range(number):
            fn()
        elapsed = time.perf_counter() - t0
        if elapsed >= SAMPLE_SECONDS / 4 or number >= 1 << 20:
            return max(1, int(number * SAMPLE_SECONDS / max(elapsed, 1e-9)))
        number *= 4


def measure(candidates, repeats):
    """Median seconds per call of each candidate, samples interleaved.

    The collector stays on while timing, as in a caller's process, so each
    candidate pays for the collections its own allocations set off. Collecting
    before each sample keeps one candidate's garbage out of the next one's
    time; the inputs are frozen out of the collector beforehand (see main)."""
    numbers = [calibrate(fn) for fn in candidates]
    samples = [[] for _ in candidates]
    for _ in range(repeats):
        for i, fn in enumerate(candidates):
            n = numbers[i]
            gc.collect()
            t0 = time.perf_counter()
            for _ in range(n):
                fn()
            samples[i].append((time.perf_counter() - t0) / n)
    return [statistics.median(s) for s in samples]


def fmt_time(seconds):
    """In the largest unit that leaves a digit before the point."""
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if seconds >= scale or unit == "ns":
            return f"{fmt_number(seconds / scale)} {unit}"


def fmt_number(value):
    """Three significant digits (two below 0.1, as for a ratio of 0.0032)."""
    if value >= 100:
        return f"{value:.0f}"
    if value >= 10:
        return f"{value:.1f}"
    if value >= 0.1:
        return f"{value:.2f}"
    return f"{value:.2g}"


def fmt_duration(seconds):
    minutes, rest = divmod(round(seconds), 60)
    return f"{minutes} min {rest} s" if minutes else f"{rest} s"


def machine():
    """Date, cores, processor and versions, as the README gives them."""
    model = "?"
    try:
        with open("/proc/cpuinfo") as f:
            model = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass

    def version(dist):
        try:
            return importlib.metadata.version(dist)
        except importlib.metadata.PackageNotFoundError:
            return "missing"

    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    text = (f"{time.strftime('%Y-%m-%d')}, {cores} cores, {model}, Python {platform.python_version()}, "
            f"NumPy {np.__version__}, shapely {version('shapely')}, pyclipr {version('pyclipr')}")
    # Set on some machines for older OpenBLAS builds; a current NumPy runs
    # slower with them, so a run says when they were set.
    blas = [f"{k}={os.environ[k]}" for k in ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE") if k in os.environ]
    return text + (f" ({', '.join(blas)})" if blas else "")


class Text:
    """The table as aligned columns, for reading in a terminal."""
    header = f"{'workload':40} {'candidate':44} {'median':>9} {'peer/vardel':>11}"

    def start(self):
        print(self.header)
        print("-" * len(self.header))

    def row(self, workload, candidate, median="", ratio=""):
        print(f"{workload:40} {candidate:44} {median:>9} {ratio:>11}".rstrip())


class Markdown:
    """The table as the README's markdown."""

    def start(self):
        print("| workload | candidate | median | peer / vardel |")
        print("|---|---|---:|---:|")

    def row(self, workload, candidate, median="", ratio=""):
        print("|" + "|".join(f" {cell} " if cell else " " for cell in (workload, candidate, median, ratio)) + "|")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeats", type=int, default=15, help="samples per candidate")
    parser.add_argument("--only", default="", help="run the workloads whose name contains this")
    parser.add_argument("--markdown", action="store_true", help="print the table as the README's markdown")
    args = parser.parse_args(argv)
    started = time.perf_counter()
    command = " ".join(["python bench/run.py", *(sys.argv[1:] if argv is None else argv)])

    print(f"vardel from {getattr(vardel, '__file__', '?')}")
    print(f"{machine()}; `{command}`" if args.markdown else machine())
    print()
    table = Markdown() if args.markdown else Text()
    items = [w for w in workloads() if args.only in w.name]
    # The inputs (a million tuples among them) would sit in the oldest
    # generation, and every full collection that a call's allocations set off
    # would walk them all: a candidate that builds many lists would pay for
    # the size of this benchmark's heap. Frozen, a collection walks only what
    # the calls made.
    gc.collect()
    gc.freeze()
    table.start()
    notes = []
    for w in items:
        if w.call is None:
            notes.append(f"{w.name}: skipped, {w.function} is not registered")
            continue
        present = [(n, fn) for n, fn in w.peers if fn is not None]
        missing = [n for n, fn in w.peers if fn is None]
        times = measure([w.call] + [fn for _, fn in present], args.repeats)
        base = times[0]
        table.row(w.name, "vardel", fmt_time(base))
        for (n, _), t in zip(present, times[1:]):
            table.row("", n, fmt_time(t), fmt_number(t / base) + "x")
        for n in missing:
            table.row("", n, "missing")
        if w.note:
            table.row("", f"note: {w.note}")
        sys.stdout.flush()
    print()
    for n in notes:
        print(n)
    print(f"run took {fmt_duration(time.perf_counter() - started)}")


if __name__ == "__main__":
    main()
