"""Point containment, centroid, hull, edges and the plain polygon transforms."""

import math

import numpy as np
import pytest

import vardel

P = vardel.shape.polygon
NAN = float("nan")
INF = math.inf
DBL_MAX = 1.7976931348623157e308
DEG = 0.017453292519943295

UNIT_SQUARE = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
# A "U": the notch between x = 1 and x = 2 is open at the top.
U_SHAPE = [(0, 0), (3, 0), (3, 3), (2, 3), (2, 1), (1, 1), (1, 3), (0, 3)]
# A tiny triangle: its hypotenuse is so short that the raw cross product of a
# point well off it stays below the on-edge threshold.
TINY = [(0.0, 0.0), (1e-5, 0.0), (0.0, 1e-5)]


def signbit(v):
    return math.copysign(1.0, v) < 0


@pytest.mark.parametrize(
    "point, polygon, expected",
    [
        ((0.5, 0.5), UNIT_SQUARE, True),
        ((1.5, 0.5), UNIT_SQUARE, False),  # outside the box
        ((1.0, 0.5), UNIT_SQUARE, True),  # on the right edge
        ((0.0, 0.0), UNIT_SQUARE, True),  # a vertex
        ((0.5, 1e-10), UNIT_SQUARE, True),
        ((0.5, -1e-10), UNIT_SQUARE, False),
        ((0.5, 0.5), UNIT_SQUARE[::-1], True),  # orientation does not matter
        ((0.5, 0.5), [(0, 0), (1, 1)], False),  # fewer than 3 points
        ((NAN, 0.5), UNIT_SQUARE, False),
        ((0.5, NAN), UNIT_SQUARE, False),
        ((1.5, 2.0), U_SHAPE, False),  # in the notch, inside the box
        ((0.5, 2.0), U_SHAPE, True),
        ((2.5, 2.0), U_SHAPE, True),
        ((1.5, 1.0), U_SHAPE, True),  # on the notch's floor
        # the ray runs along a step's horizontal edge, which is skipped; the
        # edge rising to it counts (upper end on the ray), the one leaving it
        # upwards does not (lower end on the ray)
        ((0.5, 1.0), [(0, 0), (2, 0), (2, 1), (3, 1), (3, 3), (0, 3)], True),
        # the ray passes a vertex going from below to above: one crossing
        ((-0.5, 0.0), [(0, -1), (1, 0), (0, 1), (-1, 0)], True),
        # both edges of the grazed vertex lie above the ray: no crossing
        ((-1.0, 0.0), [(0, 0), (2, 2), (-2, 2)], False),
        # both lie below it: two crossings
        ((0.5, 1.0), [(0, 0), (2, 0), (1, 1)], False),
        # the on-edge threshold is on the raw cross product, not a distance
        ((0.6e-5, 0.6e-5), TINY, True),
        # a NaN vertex neither crashes nor widens the box
        ((5.0, 0.5), [(0, 0), (1, 0), (NAN, NAN), (0, 1)], False),
    ],
)
def test_point_inside_polygon(point, polygon, expected):
    assert P.is_point_inside_polygon(point, polygon) is expected


@pytest.mark.parametrize(
    "polygon, expected",
    [
        (UNIT_SQUARE, (0.5, 0.5)),
        (UNIT_SQUARE[::-1], (0.5, 0.5)),
        ([(10, 10), (12, 10), (12, 12), (10, 12)], (11.0, 11.0)),
        ([(0, 0), (3, 0), (0, 3)], (1.0, 1.0)),
        ([(0, 0), (1, 0), (2, 0)], (1.0, 0.0)),  # collinear: vertex mean
        ([(3, 4)], (3.0, 4.0)),
        ([(0, 0), (4, 2)], (2.0, 1.0)),
        ([], (0.0, 0.0)),
    ],
)
def test_centroid(polygon, expected):
    assert P.get_polygon_centroid(polygon) == pytest.approx(expected, abs=1e-12)


def test_centroid_of_tiny_area_is_the_vertex_mean():
    # area 5e-10 lies below 1e-9, so the area formula is not used
    tri = [(0.0, 0.0), (1e-5, 0.0), (0.0, 1e-4)]
    assert P.get_polygon_centroid(tri) == pytest.approx((1e-5 / 3, 1e-4 / 3), rel=1e-12)


@pytest.mark.parametrize(
    "polygon, expected",
    [
        ([(0, 0), (1, 1), (2, 0), (1, 0.2), (1, 2)], [(0, 0), (2, 0), (1, 2)]),
        # clockwise square with a repeated and a collinear point
        (
            [(1, 1), (1, 0), (1, 0), (0.5, 0), (0, 0), (0, 1)],
            [(0, 0), (1, 0), (1, 1), (0, 1)],
        ),
        ([(2, 0), (0, 0), (1, 0)], [(0, 0), (2, 0)]),
        ([(2, 0), (0, 0)], [(2, 0), (0, 0)]),  # two points: unchanged
        ([(5, 5)], [(5, 5)]),
        ([], []),
    ],
)
def test_convex_hull(polygon, expected):
    assert P.get_polygon_convex_hull(polygon) == [tuple(map(float, p)) for p in expected]


def test_convex_hull_of_nan_points_does_not_fail():
    pts = [(NAN, 0.0), (0.0, 0.0), (1.0, NAN), (1.0, 1.0), (NAN, NAN), (0.0, 1.0)] * 20
    hull = P.get_polygon_convex_hull(pts)
    # NaN points have no defined place, but each chain holds at most n points
    assert isinstance(hull, list) and len(hull) <= 2 * len(pts) - 2
    assert all(p in pts or any(map(math.isnan, p)) for p in hull)


@pytest.mark.parametrize(
    "polygon, expected",
    [
        ([], []),
        ([(1, 2)], []),
        ([(0, 0), (1, 0)], [((0, 0), (1, 0)), ((1, 0), (0, 0))]),
        (
            [(0, 0), (1, 0), (0, 1)],
            [((0, 0), (1, 0)), ((1, 0), (0, 1)), ((0, 1), (0, 0))],
        ),
    ],
)
def test_edges(polygon, expected):
    assert P.get_polygon_edges(polygon) == expected


@pytest.mark.parametrize(
    "flip_h, flip_v, expected",
    [
        (True, False, [(-0.0, 1.0), (-2.0, -3.0)]),
        (False, True, [(0.0, -1.0), (2.0, 3.0)]),
        (True, True, [(-0.0, -1.0), (-2.0, 3.0)]),
        (False, False, [(0.0, 1.0), (2.0, -3.0)]),
    ],
)
def test_flip_polygon(flip_h, flip_v, expected):
    result = P.flip_polygon([(0.0, 1.0), (2.0, -3.0)], flip_h, flip_v)
    assert result == expected
    # flipping negates: zero changes its sign bit
    assert signbit(result[0][0]) is flip_h
    assert P.flip_polygons([[(0.0, 1.0), (2.0, -3.0)], []], flip_h, flip_v) == [expected, []]


@pytest.mark.parametrize(
    "scale, scale_y, expected",
    [
        (2.0, None, [(2.0, -4.0), (0.0, 6.0)]),
        (2.0, 0.5, [(2.0, -1.0), (0.0, 1.5)]),
        (-1.0, 1.0, [(-1.0, -2.0), (-0.0, 3.0)]),
    ],
)
def test_scale_polygon(scale, scale_y, expected):
    assert P.scale_polygon([(1.0, -2.0), (0.0, 3.0)], scale, scale_y) == expected


def test_rotate_polygon_uses_degrees():
    c = math.cos(90 * DEG)
    assert c > 0.0  # cos of the float pi/2 is a tiny positive number
    [(x, y)] = P.rotate_polygon([(1.0, 0.0)], 90.0)
    assert (x, y) == (c, 1.0)
    r = 30 * DEG
    pts = [(2.0, 1.0), (-1.0, 3.0)]
    expected = [
        (math.cos(r) * x - math.sin(r) * y, math.cos(r) * y + math.sin(r) * x) for x, y in pts
    ]
    assert P.rotate_polygon(pts, 30.0) == expected
    assert P.rotate_polygons([pts, [], [(1.0, 0.0)]], 30.0) == [
        expected,
        [],
        [(math.cos(r), math.sin(r))],
    ]
    assert P.rotate_polygon([], 45.0) == []


def test_translate_polygon():
    pts = [(1.0, 2.0), (-3.0, 0.5)]
    assert P.translate_polygon(pts, 10.0, -1.0) == [(11.0, 1.0), (7.0, -0.5)]
    assert P.translate_polygons([pts, []], 10.0, -1.0) == [[(11.0, 1.0), (7.0, -0.5)], []]


@pytest.mark.parametrize(
    "polygons, expected",
    [
        (
            [[(2, 3), (4, 5)], [(1, 7)]],
            ([[(1.0, 0.0), (3.0, 2.0)], [(0.0, 4.0)]], 1.0, 3.0),
        ),
        ([[(-2, -3)], []], ([[(0.0, 0.0)], []], -2.0, -3.0)),
        ([[], []], ([[], []], 0.0, 0.0)),
        ([], ([], 0.0, 0.0)),
    ],
)
def test_normalize_polygons(polygons, expected):
    assert P.normalize_polygons(polygons) == expected


# A NaN coordinate leaves the bounds as they are, but one of the first
# vertex, which the bounds of one polygon start from, stays.
@pytest.mark.parametrize(
    "bounds, polygons, expected",
    [
        (lambda ps: P.get_polygon_bounds(ps[0]), [[(NAN, 5.0), (2.0, NAN), (3.0, 1.0)]], (NAN, 1.0, NAN, 5.0)),
        (lambda ps: P.get_polygon_bounds(ps[0]), [[(3.0, 1.0), (NAN, 5.0), (2.0, NAN)]], (2.0, 1.0, 3.0, 5.0)),
        (P.get_polygon_group_bounds, [[(NAN, 5.0), (2.0, NAN)], [(3.0, 1.0)]], (2.0, 1.0, 3.0, 5.0)),
    ],
    ids=["nan-first", "nan-later", "group"],
)
def test_polygon_bounds_with_nan(bounds, polygons, expected):
    assert [repr(v) for v in bounds(polygons)] == [repr(v) for v in expected]


# Points at an infinity bound the group at that infinity, and an axis of
# nothing but NaN is NaN, as for one ring: no starting value is left
# standing. Finite bounds are kept, the largest doubles and the first of
# equal zeros included.
@pytest.mark.parametrize(
    "polygons, expected",
    [
        ([[(INF, 0.0), (INF, 1.0), (INF, 2.0)]], (INF, 0.0, INF, 2.0)),
        ([[(-INF, 0.0), (-INF, 1.0)]], (-INF, 0.0, -INF, 1.0)),
        ([[(NAN, 1.0), (NAN, 2.0)]], (NAN, 1.0, NAN, 2.0)),
        ([[(DBL_MAX, -DBL_MAX), (DBL_MAX, -DBL_MAX)]], (DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX)),
        ([[(-0.0, 0.0), (0.0, -0.0)]], (-0.0, 0.0, -0.0, 0.0)),
        ([[(0.0, INF)], [], [(1.0, -INF)]], (0.0, -INF, 1.0, INF)),
        ([[(NAN, NAN)], [(INF, -INF)]], (INF, -INF, INF, -INF)),
    ],
)
def test_group_bounds_at_infinities_and_nan(polygons, expected):
    want = [repr(v) for v in expected]
    arrays = [np.array(p, dtype=np.float64).reshape(-1, 2) for p in polygons]
    assert [repr(v) for v in P.get_polygon_group_bounds(polygons)] == want
    assert [repr(v) for v in P.polygon_group_bounds_numpy(arrays)] == want
    if len(polygons) == 1:
        assert [repr(v) for v in P.get_polygon_bounds(polygons[0])] == want
        assert [repr(v) for v in P.polygon_bounds_numpy(arrays[0])] == want


def test_normalize_polygons_skips_nan_for_the_minimum():
    moved, min_x, min_y = P.normalize_polygons([[(NAN, 5.0), (2.0, NAN), (3.0, 1.0)]])
    assert (min_x, min_y) == (2.0, 1.0)
    assert math.isnan(moved[0][0][0]) and moved[0][0][1] == 4.0
    assert moved[0][1][0] == 0.0 and math.isnan(moved[0][1][1])
    assert moved[0][2] == (1.0, 0.0)


# ---- many probes of one polygon: the prepared form against the literal loops ----

def _ulps_off(v, k):
    for _ in range(abs(k)):
        v = math.nextafter(v, math.inf if k > 0 else -math.inf)
    return v


def _circle(rng, n, r=1.0, cx=0.0, cy=0.0):
    return [(cx + r * math.cos(2 * math.pi * k / n), cy + r * math.sin(2 * math.pi * k / n)) for k in range(n)]


def _staircase(rng, steps):
    """Only horizontal and vertical edges: a staircase up, a wall down."""
    pts, x, y = [(0.0, 0.0)], 0.0, 0.0
    for _ in range(steps):
        x += rng.choice((1.0, 2.0))
        pts.append((x, y))
        y += rng.choice((1.0, 3.0))
        pts.append((x, y))
    pts.append((0.0, y))
    return pts


def _spikes(rng, n):
    """A comb: every tooth runs the full height, so bands would hold each
    tooth many times over."""
    pts = []
    for k in range(n // 2):
        pts += [(2.0 * k, 0.0), (2.0 * k + 1.0, 100.0)]
    return pts + [(float(n), -1.0), (0.0, -1.0)]


def _star(rng, n):
    """Long thin spikes out of a small core, a few of them repeated vertices."""
    pts = []
    for k in range(n):
        a = 2 * math.pi * k / n
        r = 10.0 if k % 2 else rng.uniform(0.5, 1.0)
        pts.append((r * math.cos(a), r * math.sin(a)))
        if rng.random() < 0.1:
            pts.append(pts[-1])
    return pts


def _grid_polygon(rng, n):
    """A random polygon on integer points, self-crossings and repeats allowed."""
    return [(float(rng.randrange(-6, 7)), float(rng.randrange(-6, 7))) for _ in range(n)]


def _spoilt(rng, pts, values):
    """Some vertices given NaN, infinite or -0.0 coordinates, the first one
    among them at times."""
    pts = list(pts)
    for _ in range(rng.randrange(1, 4)):
        k = 0 if rng.random() < 0.2 else rng.randrange(len(pts))
        x, y = pts[k]
        v = rng.choice(values)
        pts[k] = rng.choice(((v, y), (x, v), (v, v)))
    return pts


def _scaled(pts, s):
    return [(x * s, y * s) for x, y in pts]


def _probes(rng, pts):
    """Vertices, edge midpoints, points a few ulps off them, points on the
    vertices' y lines, random points in and outside the box, NaN and infinite
    probes."""
    finite = [p for p in pts if all(math.isfinite(v) for v in p)] or [(0.0, 0.0)]
    xs, ys = [p[0] for p in finite], [p[1] for p in finite]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    w, h = (x1 - x0) or 1.0, (y1 - y0) or 1.0
    out = list(pts)
    for a, b in zip(pts, pts[1:] + pts[:1]):
        m = (0.5 * a[0] + 0.5 * b[0], 0.5 * a[1] + 0.5 * b[1])
        out.append(m)
        for k in (-3, -1, 1, 3):
            out.append((_ulps_off(m[0], k), m[1]) if math.isfinite(m[0]) else m)
            out.append((m[0], _ulps_off(m[1], k)) if math.isfinite(m[1]) else m)
    for y in rng.sample(ys, min(len(ys), 40)):
        out.append((rng.uniform(x0 - 0.1 * w, x1 + 0.1 * w), y))
        out.append((rng.uniform(x0, x1), _ulps_off(y, rng.choice((-1, 1)))))
    for _ in range(200):
        out.append((rng.uniform(x0 - 0.2 * w, x1 + 0.2 * w), rng.uniform(y0 - 0.2 * h, y1 + 0.2 * h)))
    out += [(x0, y0), (x1, y1), (x0 - w, y0), (x0, y1 + h), (NAN, y0), (x0, NAN), (NAN, NAN),
            (math.inf, y0), (-math.inf, y1), (x0, math.inf), (x1, -math.inf), (-0.0, -0.0)]
    return out


def _run_pip_tool(polygons):
    import subprocess

    from core_build import driver, env

    tool = driver("pip_tool")
    if tool is None:
        pytest.skip("the point-in-polygon driver can be neither found nor built")
    text = []
    for pts, probes in polygons:
        text.append(f"polygon {len(pts)}\n" + "".join(f"{x!r} {y!r}\n" for x, y in pts))
        text.append(f"probes {len(probes)}\n" + "".join(f"{x!r} {y!r}\n" for x, y in probes))
    done = subprocess.run([tool], input="".join(text), capture_output=True, text=True, timeout=600, env=env())
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    return [lines[k:k + 5] for k in range(0, len(lines), 5)]


SPECIALS = (NAN, math.inf, -math.inf, -0.0)

# (shape, banded): whether the prepared form must have built bands for it, so
# that the index itself is what gets compared (None: either may hold).
PREPARED_CASES = {
    "circles": (lambda rng: _circle(rng, rng.choice((40, 300, 3000)), rng.uniform(0.5, 50)), True),
    "circles, huge": (lambda rng: _scaled(_circle(rng, 500), 1e300), True),
    "circles, tiny": (lambda rng: _scaled(_circle(rng, 500, 3.0, 1.0, -2.0), 1e-300), True),
    "circles, subnormal": (lambda rng: _scaled(_circle(rng, 500, 3.0, 1.0, -2.0), 1e-310), None),
    "circles, far from the origin": (lambda rng: _circle(rng, 700, 1e-3, 1e9, -1e9), True),
    "staircase": (lambda rng: _staircase(rng, rng.choice((20, 400))), True),
    "star with repeated vertices": (lambda rng: _star(rng, 400), None),
    "comb": (lambda rng: _spikes(rng, rng.choice((64, 2000))), False),
    "random on a grid": (lambda rng: _grid_polygon(rng, rng.choice((3, 5, 40, 400))), None),
    "random floats": (lambda rng: [(rng.uniform(-1, 1), rng.gauss(0, 1)) for _ in range(rng.choice((3, 50, 500)))], None),
    "circles with NaN, inf, -0.0": (lambda rng: _spoilt(rng, _circle(rng, 200, 2.0), SPECIALS), None),
    "circles with NaN only past the first": (
        lambda rng: [p if k == 0 or k % 37 else (NAN, p[1] if k % 2 else NAN)
                     for k, p in enumerate(_circle(rng, 400))], True),
    "grid with NaN, inf, -0.0": (lambda rng: _spoilt(rng, _grid_polygon(rng, 60), SPECIALS), None),
    "too few vertices": (lambda rng: _grid_polygon(rng, rng.choice((0, 1, 2))), False),
}


@pytest.mark.slow
@pytest.mark.parametrize("kind", list(PREPARED_CASES))
def test_prepared_polygon_matches_the_literal_test_probe_by_probe(kind):
    import random

    shape, banded = PREPARED_CASES[kind]
    cases = []
    for seed in range(12):
        rng = random.Random(f"{kind} {seed}")
        pts = shape(rng)
        cases.append((pts, _probes(rng, pts) if pts else [(0.0, 0.0), (NAN, 1.0)]))
    for (pts, probes), (layout, literal, plain, at_once, lazily) in zip(cases, _run_pip_tool(cases)):
        assert len(literal) == len(probes)
        for name, got in (("plain", plain), ("prepared", at_once), ("prepared lazily", lazily)):
            wrong = [probes[k] for k in range(len(probes)) if got[k] != literal[k]]
            assert not wrong, f"{name} differs at {wrong[:5]}"
        if banded is not None:
            assert layout == ("banded" if banded else "plain")
