"""Segment clipping against polygons, held bit for bit to a literal reference
(tests/core/clip_tool.cpp: every piece's midpoint tested against every
polygon with the plain point-in-polygon test), compiled from this checkout's
core sources.

The module tests the midpoints of one segment's pieces together, running the
point-in-polygon test itself only on probes near an edge's x-range and
counting the certain crossings in runs; these cases put probes within
rounding of edges: combs, sheared combs and stars crossed by many pieces,
segments through vertices and along edges, thin teeth, overlapping and
degenerate polygons, NaN, infinities, -0.0, and scales on both sides of the
range where the runs are counted.
"""

import math
import random
import subprocess

import pytest

from vardel.algo import clipping

from core_build import driver, env
from helpers import INTERNAL_ERROR

NAN, INF = math.nan, math.inf


def reference(cases):
    """The driver's two answer lines per case."""
    tool = driver("clip_tool")
    if tool is None:
        pytest.skip("the clipping driver can be neither found nor built")
    text = []
    for p1, p2, polygons in cases:
        text.append("segment " + " ".join(repr(float(v)) for v in (*p1, *p2)) + "\n")
        text.append(f"polygons {len(polygons)}\n")
        for polygon in polygons:
            text.append(f"polygon {len(polygon)}\n" + "".join(f"{x!r} {y!r}\n" for x, y in polygon))
    done = subprocess.run([tool], input="".join(text), capture_output=True, text=True, timeout=600, env=env())
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert len(lines) == 2 * len(cases)
    return [lines[k:k + 2] for k in range(0, len(lines), 2)]


def pieces_text(call):
    """The module's pieces in the driver's form: shortest round-trip floats
    (repr, as the driver's to_chars; -0.0 and NaN kept)."""
    try:
        pieces = call()
    except INTERNAL_ERROR as e:
        return f"error: internal: {e}"
    return " ; ".join(" ".join(repr(v) for point in piece for v in point) for piece in pieces)


def _normal(line):
    """The driver's line with each number in repr's form (its to_chars form
    writes 5.0 as "5")."""
    return " ; ".join(" ".join(repr(float(v)) for v in piece.split()) for piece in line.split(" ; ")) \
        if line and not line.startswith("error") else line


def check(cases):
    for (p1, p2, polygons), (inside, outside) in zip(cases, reference(cases)):
        got_inside = pieces_text(lambda: clipping.clip_line_segment_with_polygons(p1, p2, polygons))
        got_outside = pieces_text(lambda: clipping.subtract_polygons_from_line_segment(p1, p2, polygons))
        assert got_inside == _normal(inside), (p1, p2, "clip")
        assert got_outside == _normal(outside), (p1, p2, "subtract")


# ---- shapes ---------------------------------------------------------------------------

def comb(rng, teeth):
    """Teeth of width w rising to h from a base, gaps floored at g; on a grid
    of halves, so that segments meet vertices and run along edges exactly."""
    w = rng.choice((0.5, 1.0, 2.0))
    h, g = rng.choice((4.0, 10.0)), rng.choice((0.5, 1.0))
    pts = []
    for k in range(teeth):
        x = 2 * w * k
        pts += [(x, 0.0 if k == 0 else g), (x, h), (x + w, h), (x + w, g)]
    pts += [(2 * w * teeth, g), (2 * w * teeth, 0.0)]
    return pts


def transformed(rng, pts):
    """The shape as it is, turned by a quarter turn or a half, mirrored, or
    sheared (so that the crossing's x is rounded)."""
    kind = rng.choice(("same", "quarter", "half", "mirror", "shear", "thin"))
    if kind == "quarter":
        return [(-y, x) for x, y in pts]
    if kind == "half":
        return [(-x, -y) for x, y in pts]
    if kind == "mirror":
        return [(x, -y) for x, y in pts]
    if kind == "shear":
        s = rng.uniform(-0.7, 0.7)
        return [(x + s * y, y) for x, y in pts]
    if kind == "thin":
        # Teeth and gaps a few units in the last place wide.
        return [(1.0 + x * 2e-15, y) for x, y in pts]
    return pts


def star(rng, n):
    """n vertices at rising angles with random radii, now and then a vertex
    repeated or put back at the centre."""
    pts = []
    for k in range(n):
        a = 2 * math.pi * (k + rng.random() * 0.5) / n
        r = rng.choice((1.0, rng.uniform(0.2, 1.0), rng.uniform(0.9, 1.0)))
        pts.append((r * math.cos(a), r * math.sin(a)))
        if rng.random() < 0.02:
            pts.append(pts[-1] if rng.random() < 0.5 else (0.0, 0.0))
    return pts


def grid_polygon(rng, n, size=6):
    """n random vertices on a small grid (self-crossing, repeated vertices,
    collinear edges)."""
    return [(float(rng.randint(0, size)) * 0.5, float(rng.randint(0, size)) * 0.5) for _ in range(n)]


def box_of(polygons):
    xs = [x for p in polygons for x, _ in p if math.isfinite(x)] or [0.0]
    ys = [y for p in polygons for _, y in p if math.isfinite(y)] or [0.0]
    return min(xs), min(ys), max(xs), max(ys)


def segments_for(rng, polygons):
    """Segments across the polygons' box in every direction, between
    vertices, along an edge, through a vertex, nearly horizontal, vertical,
    of zero length, and reversed."""
    x0, y0, x1, y1 = box_of(polygons)
    w, h = max(x1 - x0, 1e-300), max(y1 - y0, 1e-300)
    verts = [p for poly in polygons for p in poly if all(math.isfinite(v) for v in p)] or [(x0, y0)]
    out = []
    for _ in range(6):
        kind = rng.choice(("across", "rows", "vertices", "edge", "through", "flat", "vertical", "point", "random"))
        if kind == "across":
            a = (x0 - 0.1 * w, rng.uniform(y0, y1))
            b = (x1 + 0.1 * w, rng.uniform(y0, y1))
        elif kind == "rows":
            # A horizontal line at a vertex's y: along edges, through vertices.
            y = rng.choice(verts)[1]
            a, b = (x0 - 0.1 * w, y), (x1 + 0.1 * w, y)
        elif kind == "vertices":
            a, b = rng.choice(verts), rng.choice(verts)
        elif kind == "edge" and len(polygons[0]) >= 2:
            k = rng.randrange(len(polygons[0]))
            p, q = polygons[0][k], polygons[0][(k + 1) % len(polygons[0])]
            a = (p[0] - (q[0] - p[0]), p[1] - (q[1] - p[1]))
            b = (q[0] + (q[0] - p[0]), q[1] + (q[1] - p[1]))
        elif kind == "through":
            v = rng.choice(verts)
            a = (x0 - 0.1 * w, y0 - 0.1 * h)
            b = (a[0] + 2.0 * (v[0] - a[0]), a[1] + 2.0 * (v[1] - a[1]))
        elif kind == "flat":
            y = rng.uniform(y0, y1)
            a, b = (x0 - 0.1 * w, y), (x1 + 0.1 * w, y + h * rng.choice((1e-12, 1e-6, -1e-9)))
        elif kind == "vertical":
            x = rng.choice((rng.choice(verts)[0], rng.uniform(x0, x1)))
            a, b = (x, y0 - 0.1 * h), (x, y1 + 0.1 * h)
        elif kind == "point":
            a = b = rng.choice((rng.choice(verts), (rng.uniform(x0, x1), rng.uniform(y0, y1))))
        else:
            a = (rng.uniform(x0 - w, x1 + w), rng.uniform(y0 - h, y1 + h))
            b = (rng.uniform(x0 - w, x1 + w), rng.uniform(y0 - h, y1 + h))
        if rng.random() < 0.5:
            a, b = b, a
        out.append(((float(a[0]), float(a[1]), rng.choice((0.0, -1.5))), (float(b[0]), float(b[1]), 2.0)))
    return out


def spoilt(rng, pts, rate):
    """Some coordinates replaced by NaN, an infinity or -0.0."""
    out = []
    for x, y in pts:
        if rng.random() < rate:
            v = rng.choice((NAN, INF, -INF, -0.0))
            x, y = (v, y) if rng.random() < 0.5 else (x, v)
        out.append((x, y))
    return out


def scaled(polygons, segments, s):
    return ([[(x * s, y * s) for x, y in p] for p in polygons],
            [(tuple(v * s for v in a), tuple(v * s for v in b)) for a, b in segments])


SHAPES = {
    "comb": lambda rng: [transformed(rng, comb(rng, rng.choice((3, 40, 300))))],
    "star": lambda rng: [star(rng, rng.choice((40, 400, 3000)))],
    "grid polygons": lambda rng: [grid_polygon(rng, rng.choice((3, 8, 40, 200))) for _ in range(rng.randint(1, 3))],
    "overlapping combs and stars": lambda rng: [
        transformed(rng, comb(rng, 30)), [(x * 20 + 30, y * 8 + 5) for x, y in star(rng, 200)],
        grid_polygon(rng, 12, 40), [], [(1.0, 1.0)], [(0.0, 0.0), (50.0, 5.0)]],
    "combs with NaN, inf, -0.0": lambda rng: [spoilt(rng, comb(rng, 40), 0.02)],
    "stars with NaN, inf, -0.0": lambda rng: [spoilt(rng, star(rng, 300), 0.01), star(rng, 50)],
}


def cases_for(kind, seed):
    rng = random.Random(f"{kind} {seed}")
    polygons = SHAPES[kind](rng)
    segments = segments_for(rng, polygons)
    if seed % 4 == 3:
        # Scales where the runs give way to the tests themselves (beyond
        # 2^510 or below 2^-510) and where they just hold.
        polygons, segments = scaled(polygons, segments, rng.choice((1e-300, 1e-160, 1e-150, 1e150, 1e160, 1e300)))
    if seed % 7 == 5:
        # A segment end that is not finite.
        a, b = segments[0]
        segments[0] = ((rng.choice((NAN, INF, -INF)), a[1], a[2]), b)
    return [(a, b, polygons) for a, b in segments]


def test_comb_against_the_reference():
    # The quick suite's seeded case: a comb crossed along its teeth, through
    # their corners and at a slant, and a star.
    check(cases_for("comb", 1) + cases_for("comb", 2) + cases_for("star", 1))


@pytest.mark.slow
@pytest.mark.parametrize("kind", list(SHAPES))
def test_pieces_match_the_reference(kind):
    check([case for seed in range(24) for case in cases_for(kind, seed)])
