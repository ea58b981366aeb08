"""The closest-point search and the enclosure test against literal references
(tests/core/queries_tool.cpp: every row measured in full, every contour of the
container flattened and tested), compiled from this checkout's core sources.

The module passes over Bezier rows that cannot come near enough to win or
tie, over blocks of a long Bezier's samples that cannot either, and over
contours whose vertices cannot reach the probe; these tests hold its answers
to the references bit for bit on seeded inputs rich in equal distances, far
rows, long curves with loops, cusps and turns back on themselves, degenerate
curves, NaN, infinities, -0.0, spiral arcs, probes on contour boundaries,
nested holes, and curves too long to sample.
"""

import math
import subprocess

import numpy as np
import pytest

from core_build import driver, env
from helpers import ARC, BEZIER, INTERNAL_ERROR, L, M, geometry, one_row_circle, row, square

pytestmark = pytest.mark.slow

NAN, INF = math.nan, math.inf


def reference(args, groups):
    """The driver's answer lines for the row groups it reads."""
    tool = driver("queries_tool")
    if tool is None:
        pytest.skip("the query driver can be neither found nor built")
    text = "".join("".join(" ".join(repr(float(v)) for v in r) + "\n" for r in rows) + "--\n"
                   for rows in groups)
    done = subprocess.run([tool, *args], input=text, capture_output=True, text=True, timeout=300, env=env())
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


def answer(call, show):
    """The module's answer in the driver's form."""
    try:
        return show(call())
    except INTERNAL_ERROR as e:
        return f"error: internal: {e}"
    except MemoryError as e:
        return f"error: memory: {e}"
    except ValueError as e:
        return f"error: value: {e}"


def closest_text(found):
    if found is None:
        return "none"
    index, t, (x, y) = found
    return f"{index} {t!r} {x!r} {y!r}"


def same_closest(expected, got):
    # The driver writes the shortest round-trip form; the module's floats are
    # compared through the same parse, -0.0 and NaN included.
    if expected.startswith("error") or expected == "none":
        return expected == got
    e, g = expected.split(), got.split()
    return len(e) == len(g) and e[0] == g[0] and all(repr(float(a)) == repr(float(b)) for a, b in zip(e[1:], g[1:]))


def check_closest(rows, queries):
    expected = reference(["closest", *[repr(float(v)) for q in queries for v in q]], [rows])
    g = geometry(rows)
    for (x, y), want in zip(queries, expected):
        got = answer(lambda: g.find_closest_point(x, y), closest_text)
        assert same_closest(want, got), (x, y, want, got)


def check_encloses(container, contents):
    expected = reference(["encloses"], [container] + contents)
    outer = geometry(container)
    for content, want in zip(contents, expected):
        got = answer(lambda: outer.encloses(geometry(content)), lambda v: "true" if v else "false")
        assert got == want, (content, want, got)


def B(x, y, c1x, c1y, c2x, c2y):
    return row(BEZIER, x, y, 0, c1x, c1y, c2x, c2y)


def A(x, y, i, j, clockwise=False):
    return row(ARC, x, y, 0, i, j, 1.0 if clockwise else 0.0)


# ---- closest point ------------------------------------------------------------------

def grid_path(seed, scale=1.0):
    """Rows of every kind on a coarse grid (so that distances repeat), with
    repeated and mirrored curves (equal distances), degenerate Beziers, far
    rows, -0.0, and now and then a NaN or an infinity."""
    rng = np.random.default_rng(seed)

    def g():
        return float(rng.integers(-8, 9)) * 0.5

    rows = [M(g(), g())]
    x, y = rows[0][1], rows[0][2]
    for _ in range(int(rng.integers(5, 40))):
        kind = rng.choice(["line", "arc", "bezier", "bezier", "move", "repeat", "mirror", "flat", "far", "odd"])
        if kind == "line":
            rows.append(L(g(), g()))
        elif kind == "arc":
            ex, ey = g(), g()
            rows.append(A(ex, ey, (ex - x) / 2, (ey - y) / 2, bool(rng.integers(2))))
        elif kind == "bezier":
            rows.append(B(g(), g(), g(), g(), g(), g()))
        elif kind == "move":
            rows.append(M(g(), g()))
        elif kind == "repeat" and rows[-1][0] == BEZIER:
            # The same curve again from the same start: an exact tie.
            rows += [M(x, y), rows[-1], M(rows[-1][1], rows[-1][2])]
        elif kind == "mirror":
            # A curve and its mirror image in x = 0, each from a Move.
            p = [g() for _ in range(8)]
            rows += [M(p[0], p[1]), B(*p[2:])]
            rows += [M(-p[0], p[1]), B(-p[2], p[3], -p[4], p[5], -p[6], p[7])]
        elif kind == "flat":
            # A Bezier with every point equal, or its controls on its ends.
            ex, ey = (x, y) if rng.integers(2) else (g(), g())
            rows.append(B(ex, ey, x, y, ex, ey) if rng.integers(2) else B(x, y, x, y, x, y))
        elif kind == "far":
            d = float(rng.choice([1e4, 1e7, -1e9]))
            rows += [M(d, d), B(d + g(), d + g(), d + g(), d, d, d + g()), M(g(), g())]
        elif kind == "odd":
            v = float(rng.choice([NAN, INF, -INF, -0.0]))
            p = [g() for _ in range(6)]
            p[int(rng.integers(6))] = v
            rows.append(B(*p))
        x, y = rows[-1][1], rows[-1][2]
    if scale != 1.0:
        rows = [[r[0]] + [v * scale for v in r[1:]] for r in rows]
    return rows


def queries_for(rows, seed, scale=1.0):
    rng = np.random.default_rng(seed + 1)
    ends = [(r[1], r[2]) for r in rows]
    picks = [ends[int(i)] for i in rng.integers(0, len(ends), 6)]
    picks += [(float(rng.integers(-20, 21)) * 0.25 * scale, float(rng.integers(-20, 21)) * 0.25 * scale)
              for _ in range(8)]
    picks += [(0.0, 0.0), (-0.0, 1.0 * scale), (NAN, 0.0), (INF, 0.0), (3e6 * scale, -2e6 * scale)]
    return picks


@pytest.mark.parametrize("seed", range(40))
def test_closest_on_grid_paths(seed):
    rows = grid_path(seed)
    check_closest(rows, queries_for(rows, seed))


@pytest.mark.parametrize("scale", [1e-300, 1e-160, 1e-9, 1e150, 1e300])
def test_closest_at_extreme_scales(scale):
    # Tiny scales reach the subnormal range; huge ones pass the range where
    # rows may be passed over.
    for seed in range(3):
        rows = grid_path(100 + seed, scale)
        check_closest(rows, queries_for(rows, seed, scale))


def test_closest_on_a_long_smooth_walk():
    # The shape of the benchmark: most rows far from the query.
    rng = np.random.default_rng(7)
    heading = np.cumsum(rng.normal(0.0, 0.3, 1500))
    ends = np.vstack([[0.0, 0.0], np.cumsum(np.column_stack([np.cos(heading), np.sin(heading)]), axis=0)])
    rows = [M(0.0, 0.0)]
    for k in range(1500):
        (x0, y0), (x1, y1) = ends[k], ends[k + 1]
        h = heading[k]
        rows.append(B(x1, y1, x0 + math.cos(h) / 3, y0 + math.sin(h) / 3,
                      x1 - math.cos(h) / 3, y1 - math.sin(h) / 3))
    lo, hi = ends.min(axis=0), ends.max(axis=0)
    queries = [tuple(map(float, rng.uniform(lo, hi))) for _ in range(10)]
    queries += [tuple(map(float, ends[k])) for k in (0, 1, 700, 1500)]
    check_closest(rows, queries)


def long_bezier_path(seed):
    """One to three long Beziers (control polygons of a few units to some
    thousands, so that their samples are taken in blocks): loops, cusps,
    curves that turn back along themselves, straight ones, repeated ones
    (exact ties), now and then far from the origin."""
    rng = np.random.default_rng(seed)
    offset = float(rng.choice([0.0, 0.0, 1e6, -1e9, 3e12]))
    size = float(rng.choice([2.0, 30.0, 800.0, 5000.0]))
    rows = []
    for _ in range(int(rng.integers(1, 4))):
        x0, y0 = (rng.uniform(-1, 1, 2) * size).tolist()
        kind = rng.choice(["random", "loop", "cusp", "back", "straight", "repeat"])
        p = (rng.uniform(-1, 1, 6) * size).tolist()
        if kind == "loop":
            p = [x0 + size, y0, x0 + 2 * size, y0 + size, x0 - size, y0 + size]
        elif kind == "cusp":
            p = [x0 + size, y0, x0 + size, y0 + size, x0, y0 + size]
        elif kind == "back":
            # Out and back over the same line: samples on the way back lie
            # on those of the way out.
            p = [x0, y0, p[0], p[1], p[0], p[1]]
        elif kind == "straight":
            p = [p[0], p[1], x0 + (p[0] - x0) / 3, y0 + (p[1] - y0) / 3,
                 x0 + 2 * (p[0] - x0) / 3, y0 + 2 * (p[1] - y0) / 3]
        if kind == "repeat" and rows:
            rows += [M(*rows[-2][1:3]), rows[-1]]
            continue
        rows += [M(x0 + offset, y0 + offset), B(*[v + offset for v in p])]
    return rows


def long_bezier_queries(rows, seed):
    """Points on and near the curves' samples, inside their loops, at their
    ends, on axes of symmetry, and far away."""
    rng = np.random.default_rng(seed + 7)
    out = []
    start = (0.0, 0.0)
    for r in rows:
        if r[0] == BEZIER:
            xs, ys = (start[0], r[4], r[6], r[1]), (start[1], r[5], r[7], r[2])
            for t in rng.uniform(0, 1, 3).tolist() + [0.5, 0.0]:
                px, py = cubic_at(*xs, t), cubic_at(*ys, t)
                out.append((px, py))
                out.append((px + float(rng.normal()) * 0.01, py + float(rng.normal()) * 0.01))
            out.append(((xs[0] + xs[3]) / 2, (ys[0] + ys[3]) / 2))
            out.append((sum(xs) / 4, sum(ys) / 4))
        start = (r[1], r[2])
    out += [(out[0][0] + 1e6, out[0][1]), (out[0][0], out[0][1] - 3e4)]
    return out


@pytest.mark.parametrize("seed", range(16))
def test_closest_on_long_beziers(seed):
    rows = long_bezier_path(seed)
    check_closest(rows, long_bezier_queries(rows, seed))


def test_closest_on_the_benchmark_arch():
    # A control polygon of 1.6e4 units, some 3.2 million samples; the queries
    # on its axis of symmetry see equal distances on both sides.
    rows = [M(0, 0), B(8000, 0, 0, 4000, 8000, 4000)]
    check_closest(rows, [(4000.0, 1500.0), (4000.0, 3000.0), (4000.0, 3100.0), (100.0, -50.0), (8000.5, 1.0),
                         (4000.0, 1e6), (0.0, 0.0), (2000.0, 2250.0), (-1e5, 2e5)])


@pytest.mark.parametrize("rows", [
    [],
    [M(1, 1)],
    [B(1, 1, 0, 1, 1, 0)],                        # a lone Bezier from the origin
    [L(3, 4)],
    [M(0, 0), B(0, 0, 0, 0, 0, 0)],               # a point
    [M(0, 0), B(2, 0, 1, 1, 1, 1), M(0, 0), B(2, 0, 1, 1, 1, 1)],  # a tie: the first wins
    # A curve too long to sample, far away after a near one: its refusal stands.
    [M(0, 0), L(1, 0), M(1e7, 1e7), B(1e7 + 2e6, 1e7, 1e7, 1e7 + 1e6, 1e7 + 2e6, 1e7 + 1e6)],
    # A Line too short to project onto is measured from its start, 5e-7
    # farther than its end; the straight Bezier before it is nearer still.
    [M(1 - 2e-7, -1), B(1 - 2e-7, 1, 1 - 2e-7, -0.5, 1 - 2e-7, 0.5), M(1, 0), L(1 - 5e-7, 0)],
    # The same straight Bezier ties with the Line after it at distance 1.
    [M(1, -1), B(1, 1, 1, -0.5, 1, 0.5), M(1, 0), L(1, 0)],
    # A row that does not decode, after a far curve.
    [M(0, 0), L(1, 0), M(50, 50), B(51, 50, 50, 51, 51, 51), row(7, 1, 1)],
])
def test_closest_edge_inputs(rows):
    check_closest(rows, [(0.5, 0.25), (60.0, 60.0), (NAN, NAN), (-0.0, -0.0)])


# ---- enclosure ----------------------------------------------------------------------

def half_arc_circle(cx, cy, r, clockwise):
    """Two half arcs from (cx + r, cy)."""
    return [M(cx + r, cy), A(cx - r, cy, -r, 0, clockwise), A(cx + r, cy, r, 0, clockwise)]


def bezier_circle(cx, cy, r, clockwise):
    """Four quarter Beziers from (cx + r, cy)."""
    k, sign = 0.5522847498 * r, -1.0 if clockwise else 1.0
    angles = [sign * q * math.pi / 2 for q in range(5)]
    rows = [M(cx + r, cy)]
    for a0, a1 in zip(angles, angles[1:]):
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        rows.append(B(x1, y1, x0 - sign * k * math.sin(a0), y0 + sign * k * math.cos(a0),
                      x1 + sign * k * math.sin(a1), y1 - sign * k * math.cos(a1)))
    return rows


def plate(seed, one_row=False):
    """A plate (counter-clockwise, now and then clockwise) with holes of
    every kind on a grid, islands in some holes and holes in some islands,
    repeated contours, and odd contours: open, spiral, degenerate, with a NaN
    or an infinity, or drawn before any Move. With one_row, every circle of
    arcs is one Arc row."""
    rng = np.random.default_rng(seed)
    circle = one_row_circle if one_row else half_arc_circle
    cols, lines = 6, 5
    out = []
    if seed % 4 == 3:
        out += [L(0.5, 0.5), L(1.5, 0.5), L(0.5, 0.5)]   # rows before the first Move
    out += square(0, 0, 2.0 * lines, clockwise=seed % 5 == 4, width=2.0 * cols)
    for k in range(cols * lines):
        cx, cy = 2.0 * (k % cols) + 1.0, 2.0 * (k // cols) + 1.0
        kind = rng.choice(["circle", "bcircle", "square", "nested", "twice", "spiral", "open", "odd", "tiny",
                           "none"])
        cw = bool(rng.integers(4))  # mostly clockwise, as holes are
        if kind == "circle":
            out += circle(cx, cy, 0.5, cw)
        elif kind == "bcircle":
            out += bezier_circle(cx, cy, 0.5, cw)
        elif kind == "square":
            out += square(cx - 0.5, cy - 0.5, 1.0, clockwise=cw)
        elif kind == "nested":
            out += circle(cx, cy, 0.75, True) + square(cx - 0.5, cy - 0.5, 1.0) + circle(cx, cy, 0.25, True)
        elif kind == "twice":
            out += circle(cx, cy, 0.5, cw) * 2
        elif kind == "spiral":
            # An arc whose end radius is larger than its start radius: its
            # flattened vertices leave its exact bounds.
            out += [M(cx + 0.3, cy), A(cx - 0.7, cy, -0.3, 0, cw), L(cx + 0.3, cy)]
        elif kind == "open":
            out += [M(cx - 0.5, cy), L(cx + 0.5, cy), L(cx, cy + 0.5)]
        elif kind == "odd":
            c = square(cx - 0.5, cy - 0.5, 1.0, clockwise=cw)
            c[int(rng.integers(1, 4))][int(rng.integers(1, 3))] = float(rng.choice([NAN, INF, -INF]))
            out += c
        elif kind == "tiny":
            out += square(cx, cy, 1e-5)  # area below 1e-9: not a valid contour
    return out


def probes_for(container, seed):
    """Lone Moves (the probe is the Move's point) at random points, at
    contour vertices and at the extremes of the circles, small squares, and
    contents probed at the origin."""
    rng = np.random.default_rng(seed + 1)
    ends = [(r[1], r[2]) for r in container if all(math.isfinite(v) for v in r[1:3])]
    contents = [[M(*ends[int(i)])] for i in rng.integers(0, len(ends), 8)]
    for _ in range(8):
        cx, cy = 2.0 * float(rng.integers(0, 6)) + 1.0, 2.0 * float(rng.integers(0, 5)) + 1.0
        dx, dy = [(0.5, 0.0), (-0.5, 0.0), (0.0, 0.5), (0.0, -0.5), (0.7, 0.0), (0.9, 0.2),
                  (0.25, 0.0), (0.0, 0.0)][int(rng.integers(8))]
        contents.append([M(cx + dx, cy + dy)])
    contents += [[M(*map(float, rng.uniform(0.0, 10.0, 2)))] for _ in range(6)]
    contents += [square(2.0 * float(rng.integers(0, 6)) + 1.6, 2.0 * float(rng.integers(0, 5)) + 1.6, 0.2)
                 for _ in range(4)]
    contents += [[L(1.0, 1.0), L(1.2, 1.0)], [M(-0.0, 5.0)], [M(NAN, 1.0)], [M(1.0, 1.0), row(9, 1, 1)]]
    return contents


@pytest.mark.parametrize("seed", range(30))
def test_encloses_on_plates(seed):
    container = plate(seed)
    check_encloses(container, probes_for(container, seed))


@pytest.mark.parametrize("seed", range(10))
def test_encloses_on_plates_with_one_row_circles(seed):
    container = plate(seed, one_row=True)
    contents = probes_for(container, seed) + [one_row_circle(2.0 * (k % 6) + 1.0, 2.0 * (k // 6) + 1.0, 0.2)
                                              for k in range(0, 30, 7)]
    check_encloses(container, contents)


def cubic_at(a, b, c, d, t):
    """One coordinate of a Bezier at t, as the core evaluates it."""
    u = 1.0 - t
    return (t * t) * t * d + ((u * 3.0) * (t * t) * c + (((u * u) * 3.0) * t * b + u * (u * u) * a))


def test_encloses_probe_on_a_vertex_rounded_out_of_its_box():
    # The samples of a straight Bezier on x = 0.1 round to a little more than
    # 0.1; a probe on such a vertex lies on the hole's edge, so inside it.
    v = 0.1
    hole = [M(v, 0), L(v - 1, 0), L(v - 1, 1), L(v, 1), B(v, 0, v, 2 / 3, v, 1 / 3)]
    probe = (cubic_at(v, v, v, v, 0.2), cubic_at(1.0, 2 / 3, 1 / 3, 0.0, 0.2))
    assert probe[0] > v
    check_encloses(square(-5, -5, 20) + hole, [[M(*probe)], [M(v, probe[1])]])


@pytest.mark.parametrize("container", [
    [],
    [M(0, 0)],
    square(0, 0, 4),
    square(0, 0, 4, clockwise=True),
    # Probes on the box of a contour's vertices: the boundary counts as inside.
    square(0, 0, 4) + square(1, 1, 1, clockwise=True) + square(1, 1, 1),
    # A contour of huge coordinates, tested in full.
    square(-1e300, -1e300, 1.5e300) + square(1, 1, 1, clockwise=True),
])
def test_encloses_edge_containers(container):
    contents = [[M(x, y)] for x in (1.0, 2.0, 0.0, 3.5) for y in (1.0, 1.5, 2.0, 4.0)]
    check_encloses(container, contents + [square(2.5, 2.5, 0.5), [], [L(1, 1)]])


def test_encloses_keeps_the_refusal_of_a_far_contour():
    # A half circle too long to flatten, closed by a Line, far from the probe.
    r = 6e5
    container = square(0, 0, 4) + [M(1e7 + r, 1e7), A(1e7 - r, 1e7, -r, 0), L(1e7 + r, 1e7)]
    check_encloses(container, [[M(1.0, 1.0)]])
