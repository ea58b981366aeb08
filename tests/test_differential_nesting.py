"""Contour nesting against literal references that test every pair of
contours, as the routines were first written: winding orders, external
contours, inner-edge removal, components and the inner/outer split. A
contour lies inside another by the points of its vertex list tried in turn
(helpers.outline_inside): one on the other's boundary decides nothing; the
winding and inner/outer routines try end-point vertices, then, when those
all lie on the other's boundary, flattened ones.

The routines under test only look at pairs whose boxes can hold the probe
point; these tests hold their results to the every-pair method bit for bit,
object identity included, on seeded drawings full of nested, touching,
identical and overlapping contours, equal bounds, curves, open paths, NaN
and infinite coordinates and -0.0.
"""

import functools
import math
import random
import struct

import numpy as np
import pytest

from vardel import Geometry, path
from vardel.shape import polygon as shape_polygon

from helpers import ARC, BEZIER, MOVE, L, M, drawn_bounds, drawn_end_points, one_row_circle, outline_inside, row, \
    square, with_one_row_circles

NAN, INF = math.nan, math.inf


# ---- literal references ---------------------------------------------------------

def data(g):
    """The data rows, (0, 8) for a record without any."""
    return g.data if g.data is not None else np.zeros((0, 8))


def closed_rows(g):
    return len(data(g)) > 0 and path.is_closed(data(g), 1e-6)


def end_point_vertices(g):
    """The first run of the end points, an Arc row drawn as a full circle
    giving its flattened vertices there (closed contours start with a Move)."""
    if len(data(g)) and data(g)[0][0] == MOVE:
        return drawn_end_points(data(g))
    runs = g.segments()
    return [(p[0], p[1]) for p in runs[0]] if runs else []


def probe_of(g):
    vertices = end_point_vertices(g)
    flattened = functools.cache(lambda: path.get_subpath_vertices_from_array(data(g), 0))
    return vertices, drawn_bounds(data(g)), vertices[0] if vertices else (0.0, 0.0), flattened


def contains(outer, inner):
    """Whether the probed contour `inner` lies inside `outer`: by the points
    of its end-point vertices, within outer's bounds; when every one lies on
    outer's end-point boundary, by the points of its flattened vertices on
    outer's flattened boundary, within the same bounds."""
    found = outline_inside(inner[0], outer[0], outer[1], undecided=None)
    return found if found is not None else outline_inside(inner[3](), outer[3](), outer[1])


def count_containing(probes, i):
    return sum(1 for j in holding(probes, probes[i][2]) if j != i and contains(probes[j], probes[i]))


def vertex_box(vertices):
    """The box of point_in_polygon's own test (get_polygon_bounds), outside
    which a point is neither inside nor on the boundary."""
    return shape_polygon.get_polygon_bounds(vertices) if len(vertices) >= 3 else (0.0, 0.0, -1.0, -1.0)


def holding(probes, p):
    """The positions of the probes (not None) whose bounds or vertex box
    hold p: any other contour's first point, lying outside both, is off its
    boundary and decides that it is not inside."""
    key = id(probes)
    if _bounds.get(key, (None,))[0] is not probes:
        boxes = np.array([q[1] if q is not None else (0.0, 0.0, -1.0, -1.0) for q in probes], dtype=np.float64)
        own = np.array([vertex_box(q[0]) if q is not None else (0.0, 0.0, -1.0, -1.0) for q in probes],
                       dtype=np.float64)
        _bounds.clear()
        _bounds[key] = (probes, boxes.reshape(-1, 4), own.reshape(-1, 4),
                        np.array([q is not None for q in probes], dtype=bool))
    _, boxes, own, present = _bounds[key]
    with np.errstate(invalid="ignore"):
        out = ~((p[0] < boxes[:, 0]) | (p[0] > boxes[:, 2]) | (p[1] < boxes[:, 1]) | (p[1] > boxes[:, 3]))
        out |= ~((p[0] < own[:, 0]) | (p[0] > own[:, 2]) | (p[1] < own[:, 1]) | (p[1] > own[:, 3]))
    return np.nonzero(out & present)[0].tolist()


_bounds = {}


def subpath_area(g):
    return path.get_subpath_area_from_array(data(g), 0)


def literal_normalize(contours):
    out, closed = [], []
    for c in contours:
        if len(data(c)) == 0 and len(c._pending_data) == 0:
            continue
        if not path.is_closed(data(c), 1e-6):
            out.append(c.copy())
            continue
        closed.append(c)
    probes = [probe_of(c) for c in closed]
    for i, c in enumerate(closed):
        even = count_containing(probes, i) % 2 == 0
        ccw = subpath_area(c) > 0.0
        out.append(c.copy() if even == ccw else path.reverse_contour(c))
    return out


def literal_external(contours):
    if not contours:
        return []
    return [c for c in literal_normalize(contours) if len(data(c)) and subpath_area(c) > 1e-9]


def rows_equal(a, b):
    return a.shape == b.shape and all(x == y for x, y in zip(a.ravel().tolist(), b.ravel().tolist()))


def literal_external_objects(contours):
    """The results as the caller's objects where the rows match (the first
    such object), else the new records."""
    out = []
    # rows_equal as a key: == on the values (-0.0 matches 0.0, NaN nothing).
    first = {}
    for c in reversed(contours):
        first[(data(c).shape, tuple(data(c).ravel().tolist()))] = c
    for r in literal_external(contours):
        match = first.get((data(r).shape, tuple(data(r).ravel().tolist())))
        out.append(match if match is not None else r)
    return out


def literal_remove_inner_edges(g):
    contours = path.split_into_contours(g)
    closed = [c for c in contours if c.is_closed(1e-6)]
    open_ = [c for c in contours if not c.is_closed(1e-6)]
    return [data(c) for c in literal_external(closed) + open_]


def literal_components(g, vertex_boxes=False):
    """With vertex_boxes, only the first vertices within the box of a
    contour's vertices are tested against it: outside it a first vertex is
    neither inside nor on the boundary, and decides (for drawings without
    NaN)."""
    if len(data(g)) == 0:
        return []
    contours = path.split_into_contours(g)
    if len(contours) < 2:
        return [[data(g)]]
    valid = path.get_valid_contours_data(contours)
    n = len(valid)
    neighbours = [[] for _ in range(n)]
    firsts = np.array([v["vertices"][0] if v["vertices"] else (math.nan, math.nan) for v in valid]).reshape(-1, 2)
    for i in range(n):
        outline = valid[i]["vertices"]
        if not outline:
            continue
        near = range(n)
        if vertex_boxes:
            xs, ys = [p[0] for p in outline], [p[1] for p in outline]
            near = np.nonzero((firsts[:, 0] >= min(xs)) & (firsts[:, 0] <= max(xs)) &
                              (firsts[:, 1] >= min(ys)) & (firsts[:, 1] <= max(ys)))[0].tolist()
            outline = np.array(outline, dtype=np.float64)  # read as the list is, faster
        for j in near:
            if j == i or not valid[j]["vertices"]:
                continue
            if outline_inside(valid[j]["vertices"], outline):
                neighbours[i].append(j)
                neighbours[j].append(i)
    out, marked = [], [False] * n
    for i in range(n):
        if marked[i]:
            continue
        marked[i] = True
        stack, members = [i], []
        while stack:
            u = stack.pop()
            members.append(data(valid[u]["geo"]))
            for v in neighbours[u]:
                if not marked[v]:
                    marked[v] = True
                    stack.append(v)
        out.append(members)
    return out


def literal_inner_outer(contours):
    probes = []
    for c in contours:
        ok = (len(data(c)) > 0 and path.is_closed(data(c), 1e-6) and len(c.segments()) > 0
              and abs(subpath_area(c)) > 1e-9)
        probes.append(probe_of(c) if ok else None)
    inner = [i for i, p in enumerate(probes) if p is not None and count_containing(probes, i) % 2 == 1]
    return inner, [i for i in range(len(contours)) if i not in inner]


# ---- seeded drawings ------------------------------------------------------------

def circle(cx, cy, r, clockwise=False):
    """A circle as two half arcs from its rightmost point."""
    cw = 1.0 if clockwise else 0.0
    return [M(cx + r, cy), row(ARC, cx - r, cy, 0, -r, 0, cw), row(ARC, cx + r, cy, 0, r, 0, cw)]


def bezier_square(x0, y0, size):
    """A square whose top side bulges out as a Bezier."""
    x1, y1 = x0 + size, y0 + size
    return [M(x0, y0), L(x1, y0), L(x1, y1),
            row(BEZIER, x0, y1, 0, x1 - size / 3, y1 + size / 2, x0 + size / 3, y1 + size / 2), L(x0, y0)]


def polygon_rows(points):
    return [M(*points[0])] + [L(*p) for p in points[1:]] + [L(*points[0])]


def spoilt(rows, rng):
    """The rows with one end coordinate replaced by NaN, an infinity or -0.0."""
    rows = [list(r) for r in rows]
    k = rng.randrange(len(rows))
    rows[k][rng.choice((1, 2))] = rng.choice((NAN, INF, -INF, -0.0))
    if k == 0 and rng.random() < 0.5:
        rows[-1][1:3] = rows[0][1:3]  # keep it closed
    return rows


def contour_rows(rng):
    kind = rng.randrange(11)
    x, y = rng.randrange(0, 8), rng.randrange(0, 8)
    size = rng.choice((1, 2, 3, 4, 6))
    if kind <= 2:
        return square(x, y, size, clockwise=rng.random() < 0.5)
    if kind == 3:  # a family of squares around one centre
        return sum((square(x - k, y - k, 2 * k, clockwise=rng.random() < 0.5)
                    for k in range(1, rng.randrange(2, 5))), [])
    if kind == 4:
        return circle(x, y, size / 2, clockwise=rng.random() < 0.5)
    if kind == 5:
        return bezier_square(x, y, size)
    if kind == 6:  # a triangle on grid points: probes fall on edges and corners
        return polygon_rows([(rng.randrange(0, 9), rng.randrange(0, 9)) for _ in range(3)])
    if kind == 7:
        return [M(x, y), L(x + size, y), L(x + size, y + size)]
    if kind == 8:
        return spoilt(square(x, y, size), rng)
    if kind == 9:  # zero extent, or -0.0 written for 0.0
        return [M(x, y), L(x + size, y), L(x, y)] if rng.random() < 0.5 else \
            square(-0.0 if x == 0 else x, -0.0, size)
    return []


def drawing(seed):
    """A list of contour rows: sizes from none to a few dozen, repeats kept
    (identical contours and equal bounds), open and broken ones mixed in."""
    rng = random.Random(seed)
    count = rng.choice((0, 1, 2, 5, 20, 40))
    contours = []
    for _ in range(count):
        if contours and rng.random() < 0.15:
            contours.append(list(rng.choice(contours)))
            continue
        rows = contour_rows(rng)
        # A family of squares comes as one contour per square.
        while len(rows) > 5 and rows[5][0] == 1.0:
            contours.append(rows[:5])
            rows = rows[5:]
        contours.append(rows)
    return contours


def wavy_points(cx, cy, r, n, rng):
    """n vertices around (cx, cy) at radius r, rippled, from a random angle,
    in either direction."""
    waves, amp, start = rng.randrange(0, 9), rng.choice((0.0, 0.02, 0.1)), rng.random() * 2 * math.pi
    turn = -1.0 if rng.random() < 0.5 else 1.0
    return [(cx + r * (1 + amp * math.sin(waves * t)) * math.cos(t), cy + r * (1 + amp * math.sin(waves * t)) * math.sin(t))
            for t in (start + turn * 2 * math.pi * k / n for k in range(n))]


def staircase_points(x0, y0, steps, size):
    """Only horizontal and vertical edges: steps up to the right, then back."""
    pts = [(x0, y0)]
    for k in range(steps):
        pts += [(x0 + size * (k + 1), y0 + size * k), (x0 + size * (k + 1), y0 + size * (k + 1))]
    return pts + [(x0, y0 + size * steps)]


def many_vertex_drawing(seed):
    """Families of rings of hundreds of vertices nested inside each other,
    with rings whose first vertex lies on another's vertex or edge, repeated
    and restarted copies, NaN and infinite vertices, staircases and large
    circles of arcs."""
    rng = random.Random(seed)
    contours, outlines = [], []
    for _ in range(rng.randrange(1, 4)):
        cx, cy = rng.choice((0.0, 3.5, -0.0)), rng.choice((0.0, 1.25))
        step = rng.choice((0.5, 1.0, 3.0))
        for k in range(rng.randrange(3, 12)):
            kind = rng.randrange(10)
            if kind <= 4:
                pts = wavy_points(cx, cy, step * (k + 1), rng.choice((40, 150, 600)), rng)
            elif kind == 5:
                contours.append(circle(cx, cy, 4.0 * step * (k + 1), clockwise=rng.random() < 0.5))
                continue
            elif kind == 6:
                pts = staircase_points(cx - step * (k + 1), cy - step * (k + 1), 2 * (k + 1), step)
            elif kind == 7 and outlines:  # a copy, the same or from another vertex
                pts = rng.choice(outlines)
                shift = rng.randrange(len(pts))
                pts = pts[shift:] + pts[:shift]
            elif kind == 8 and outlines:  # a triangle from another's vertex or edge midpoint
                pts = rng.choice(outlines)
                a, b = pts[rng.randrange(len(pts) - 1)], pts[-1]
                p = a if rng.random() < 0.5 else (0.5 * a[0] + 0.5 * b[0], 0.5 * a[1] + 0.5 * b[1])
                pts = [p, (p[0] + step, p[1] + 0.5 * step), (p[0] + 0.5 * step, p[1] + step)]
            else:
                pts = wavy_points(cx, cy, step * (k + 0.5), 300, rng)
                j = rng.randrange(1, len(pts))
                pts[j] = (pts[j][0], rng.choice((NAN, INF, -0.0)))
            outlines.append(pts)
            contours.append(polygon_rows(pts))
    rng.shuffle(contours)
    return contours


def reversed_rows(rows):
    """The rows drawn the other way, as path.reverse_contour draws them."""
    g = Geometry()
    g.data = np.array(rows, dtype=np.float64)
    return path.reverse_contour(g).data.tolist()


def sheet_drawing(seed, count=None, extra=None):
    """Some 70 to 220 contours, past the count where the bounds index lays a
    grid over the boxes: small contours of every kind scattered over a
    sheet, some with holes and islands in them, repeated and reversed copies
    (a normalized contour equal to another input), open, spoilt and
    degenerate ones; now and then a few frames around much of the sheet
    (boxes too large for the grid), a pile of contours of very different
    sizes at one place (cells too crowded for it), or many contours with
    infinite or NaN bounds."""
    rng = random.Random(seed)
    count = rng.randrange(70, 220) if count is None else count
    spread = rng.choice((20, 60, 200)) * max(1.0, math.sqrt(count / 70))  # no more crowded than the smaller sheets
    contours = []
    while len(contours) < count:
        r = rng.random()
        if contours and r < 0.06:
            contours.append(list(rng.choice(contours)))
            continue
        if contours and r < 0.10:
            pick = rng.choice(contours)
            if len(pick) >= 2 and pick[0][0] == 1.0 and all(not math.isnan(v) for v in pick[0]):
                contours.append(reversed_rows(pick))
                continue
        x, y = rng.uniform(0, spread), rng.uniform(0, spread)
        if r < 0.18:  # a square with a hole, and an island in the hole
            size = rng.choice((2, 4, 8))
            contours.append(square(x, y, size, clockwise=rng.random() < 0.5))
            contours.append(square(x + size / 4, y + size / 4, size / 2, clockwise=rng.random() < 0.5))
            if rng.random() < 0.5:
                contours.append(square(x + size * 0.4, y + size * 0.4, size / 5))
            continue
        rows = contour_rows(rng)
        if not rows:
            contours.append(rows)
            continue
        moved = [list(q) for q in rows]
        for q in moved:
            q[1] += x
            q[2] += y
        while len(moved) > 5 and moved[5][0] == 1.0:
            contours.append(moved[:5])
            moved = moved[5:]
        contours.append(moved)
    extra = rng.randrange(4) if extra is None else extra
    if extra == 1:
        for k in range(rng.randrange(1, 5)):
            contours.insert(rng.randrange(len(contours) + 1),
                            square(-k, -k, spread * rng.uniform(0.5, 1.2) + 2 * k, clockwise=k % 2 == 1))
    elif extra == 2:
        for k in range(rng.randrange(20, 40)):
            r = 0.002 * 1.25 ** k
            contours.append(circle(spread / 2, spread / 2, r, clockwise=k % 2 == 1))
    elif extra == 3:
        for _ in range(rng.randrange(count // 3, count)):
            rows = square(rng.uniform(0, spread), rng.uniform(0, spread), rng.choice((1, 3)))
            rows[rng.randrange(1, 4)][rng.choice((1, 2))] = rng.choice((NAN, INF, -INF))
            contours.append(rows)
    rng.shuffle(contours)
    return contours


def geometries(contours):
    out = []
    for rows in contours:
        g = Geometry()
        if rows:
            g.data = np.array(rows, dtype=np.float64)
        out.append(g)
    return out


def whole(contours, lead_line):
    g = Geometry()
    rows = ([row(2.0, 1, 1)] if lead_line else []) + sum(contours, [])
    if rows:
        g.data = np.array(rows, dtype=np.float64)
    return g


def record(g):
    """Everything of a record, bit for bit."""
    return (data(g).shape, data(g).tobytes(), struct.pack("3d", *g.last_move_to), g.uniform_scalable)


def which(g, objects):
    """The position of the very object g among the inputs, or None."""
    return next((k for k, c in enumerate(objects) if c is g), None)


def joined(arrays):
    return np.vstack([a.reshape(-1, 8) for a in arrays]) if arrays else np.zeros((0, 8))


def bits(arrays):
    return [(a.shape, a.tobytes()) for a in arrays]


SEEDS = range(60)
# Drawings of a few dozen small contours, then of rings of many vertices,
# then sheets of hundreds of contours.
CASES = [(drawing, seed) for seed in SEEDS] + [(many_vertex_drawing, seed) for seed in range(24)] + \
    [(sheet_drawing, seed) for seed in range(10)]
CASE_IDS = [f"{make.__name__}-{seed}" for make, seed in CASES]


# ---- the tests ------------------------------------------------------------------

@pytest.mark.slow
@pytest.mark.parametrize("make, seed", CASES, ids=CASE_IDS)
def test_winding_and_inner_outer_match_every_pair(make, seed):
    contours = geometries(make(seed))
    assert [record(g) for g in path.normalize_winding_orders(contours)] == \
        [record(g) for g in literal_normalize(contours)]
    inner, outer = path.split_inner_and_outer_contours(contours)
    want_inner, want_outer = literal_inner_outer(contours)
    assert [which(g, contours) for g in inner] == want_inner
    assert [which(g, contours) for g in outer] == want_outer


@pytest.mark.slow
@pytest.mark.parametrize("make, seed", CASES, ids=CASE_IDS)
def test_external_contours_match_every_pair_and_return_the_first_equal_object(make, seed):
    contours = geometries(make(seed))
    got = path.filter_to_external_contours(contours)
    want = literal_external_objects(contours)
    assert [record(g) for g in got] == [record(g) for g in want]
    # The caller's own object where the literal method hands one back.
    assert [which(g, contours) for g in got] == [which(g, contours) for g in want]


@pytest.mark.slow
@pytest.mark.parametrize("lead_line", [False, True])
@pytest.mark.parametrize("make, seed", CASES, ids=CASE_IDS)
def test_inner_edges_and_components_match_every_pair(make, seed, lead_line):
    g = whole(make(seed), lead_line)
    assert bits([data(path.remove_inner_edges(g)).reshape(-1, 8)]) == bits([joined(literal_remove_inner_edges(g))])
    assert [bits([data(c)]) for c in path.split_into_components(g)] == \
        [bits([joined(members)]) for members in literal_components(g)]


def assert_every_routine_matches_every_pair(contours, vertex_boxes=False):
    """Winding, external contours (the caller's objects included), the
    inner/outer split, inner-edge removal and components of the contours,
    each held to its literal reference."""
    objects = geometries(contours)
    position = {id(c): k for k, c in enumerate(objects)}
    assert [record(g) for g in path.normalize_winding_orders(objects)] == \
        [record(g) for g in literal_normalize(objects)]
    got = path.filter_to_external_contours(objects)
    want = literal_external_objects(objects)
    assert [record(g) for g in got] == [record(g) for g in want]
    assert [position.get(id(g)) for g in got] == [position.get(id(g)) for g in want]
    inner, outer = path.split_inner_and_outer_contours(objects)
    assert ([position[id(g)] for g in inner], [position[id(g)] for g in outer]) == literal_inner_outer(objects)
    g = whole(contours, False)
    assert bits([data(path.remove_inner_edges(g)).reshape(-1, 8)]) == bits([joined(literal_remove_inner_edges(g))])
    assert [bits([data(c)]) for c in path.split_into_components(g)] == \
        [bits([joined(members)]) for members in literal_components(g, vertex_boxes)]


def duplicated_drawing():
    """Every contour of a small drawing repeated from once to five times, the
    same, drawn the other way or restarted: plates with holes and islands,
    circles of arcs, cells sharing edges, and a triangle far from the origin."""
    far = [(3.1e6, -2.7e5), (3.8e6, -1.7e5), (3.3e6, 2.2e5)]
    base = [square(0, 0, 10), square(2, 2, 6, clockwise=True), square(4, 4, 2), square(10, 0, 10),
            circle(30, 5, 4), circle(30, 5, 2), square(26, 1, 8), polygon_rows(far),
            polygon_rows([(0, 0), (20, 0), (20, 10), (0, 10)])]
    out = []
    for k, rows in enumerate(base):
        for copy in range(1 + k % 5):
            if copy % 3 == 1 and rows[0][0] == 1.0 and len(rows) > 2:
                out.append(reversed_rows(rows))
            elif copy % 3 == 2 and all(r[0] != ARC for r in rows):
                out.append(rows[1:-1] and [M(*rows[1][1:3])] + rows[2:] + [L(*rows[1][1:3])])
            else:
                out.append(rows)
    return out


# A contour that lies inside a copy of itself: its infinite vertex is off
# every edge and counts as inside.
SELF_HOLDING = [(-1, 0), (-1e308, 1e308), (math.inf, math.inf), (-math.inf, 1), (1, 1e308)]


def nested_rings(count, step=1.0):
    return [circle(0.0, 0.0, step * (k + 1), clockwise=k % 2 == 1) for k in range(count)]


@pytest.mark.slow
@pytest.mark.parametrize("contours", [
    nested_rings(30),
    nested_rings(10, step=25.0),                                 # thousands of vertices a ring
    [square(0, 0, 4)] * 12 + [square(1, 1, 2)] * 5,           # identical contours, equal bounds
    [square(k, 0, 1) for k in range(25)],                        # a row of squares touching at edges
    [square(0, 0, 10)] + [square(k % 5 * 2, k // 5 * 2, 2) for k in range(25)],  # a tiled sheet inside
    # circles of one Arc row each, nested, and squares in and across them
    [one_row_circle(0.0, 0.0, k + 1.0, clockwise=k % 2 == 1) for k in range(12)] +
    [square(k - 0.25, -0.25, 0.5, clockwise=k % 3 == 0) for k in range(-12, 13)],
    duplicated_drawing(),
    [polygon_rows(SELF_HOLDING)] * 2 + [polygon_rows(SELF_HOLDING)] * 3 + [square(-2, -1, 4)] * 2,
], ids=["nested", "nested-large", "identical", "touching", "tiled", "one-row-circles", "duplicated", "self-holding"])
def test_hard_drawings_match_every_pair(contours):
    assert_every_routine_matches_every_pair(contours)


@pytest.mark.slow
@pytest.mark.parametrize("make, seed", CASES, ids=CASE_IDS)
def test_drawings_with_one_row_circles_match_every_pair(make, seed):
    # Every circle of the drawing as one Arc row: its end-point outline and
    # its bounds are those of the circle it draws.
    assert_every_routine_matches_every_pair(with_one_row_circles(make(seed)))


# ---- inputs at the edges of the bounds index's sizing ---------------------------

def broken_sample_triangles():
    """4,096 separate triangles, every fourth with a NaN or infinite vertex:
    the fewest for which every box of the index's evenly spaced sample of
    1,024 is a broken one while three in four are whole. No probe lies in
    another triangle (a broken one reaches out to the right, but only above
    the row of first vertices), so each contour nests alone."""
    out = []
    for k in range(4096):
        x, y = 3.0 * (k % 64), 3.0 * (k // 64)
        pts = [(x, y), (x + 1.0, y), (x, y + 1.0)]
        if k % 4 == 0:
            pts[1] = (NAN if k % 8 == 0 else INF, y)
        out.append(polygon_rows(pts))
    return out


def subnormal_squares():
    """64 closed two-row contours of side 5e-324 on an 8 x 8 grid of pitch
    2.5e-323: cells that widening cannot make larger."""
    return [[M(2.5e-323 * (k % 8), 2.5e-323 * (k // 8)), L(2.5e-323 * (k % 8) + 5e-324, 2.5e-323 * (k // 8) + 5e-324)]
            for k in range(64)]


def test_a_sample_of_broken_boxes_gives_the_results_of_each_contour_alone():
    rows = broken_sample_triangles()
    contours = geometries(rows)
    alone = [path.normalize_winding_orders([c]) for c in contours]
    assert [record(g) for g in path.normalize_winding_orders(contours)] == [record(g) for a in alone for g in a]
    position = {id(c): k for k, c in enumerate(contours)}
    assert [position.get(id(g)) for g in path.filter_to_external_contours(contours)] == \
        [position.get(id(g)) for c in contours for g in path.filter_to_external_contours([c])]
    inner, outer = path.split_inner_and_outer_contours(contours)
    assert inner == [] and [position[id(g)] for g in outer] == list(range(len(contours)))
    g = whole(rows, False)
    assert bits([data(path.remove_inner_edges(g))]) == \
        bits([joined([data(path.remove_inner_edges(c)) for c in contours])])
    assert [bits([data(c)]) for c in path.split_into_components(g)] == \
        [bits([data(v["geo"])]) for v in path.get_valid_contours_data(contours)]


def test_subnormal_boxes_match_every_pair():
    assert_every_routine_matches_every_pair(subnormal_squares())


# ---- the quick suite's guard of the fast paths -----------------------------------

def test_a_sheet_past_every_threshold_matches_every_pair():
    # 1,300 contours spread as thinly as the small sheets (more closed ones
    # than the bounds index samples, and a grid laid over them), NaN-free so
    # that the reference may skip the pairs whose boxes rule out containment:
    # squares with holes and islands (outlines probed three times and more,
    # past the point where their test prepares an index), repeated and
    # reversed copies (more results than one part of the first-equal
    # matching takes).
    contours = [c for c in sheet_drawing(4, count=1300, extra=0) if not any(math.isnan(v) for q in c for v in q)]
    assert len(contours) > 1024
    assert_every_routine_matches_every_pair(contours, vertex_boxes=True)
