"""Growing against a literal parent search that tries every pair of
contours: the parent of a contour is the smallest larger contour that holds
its bounds, does not cross it and contains it (helpers.outline_inside on the
vertices, closing duplicate dropped; the first of equal areas), a hole is a contour an odd number of links deep, and each
outer contour grows with its holes cut out, groups in outer order.

The grown result of a group depends only on its outer contour and its holes,
so the reference grows each group found by the literal search on its own
and joins the results; the whole drawing grown at once must give the same
rows bit for bit. The drawings are seeded: nested, touching, crossing and
identical contours, equal areas and bounds, curves, NaN and infinite
coordinates and -0.0.
"""

import math
import random

import numpy as np
import pytest

from vardel import Geometry, path
from vardel.shape import polygon as shape_polygon

from helpers import ARC, L, M, drawn_bounds, one_row_circle, outline_inside, row, square

def literal_contours(g):
    """(rows, first vertex, vertices, bounds, area) of each usable contour."""
    out = []
    for v in path.get_valid_contours_data(path.split_into_contours(g)):
        vertices = list(v["vertices"])
        if len(vertices) < 2:
            continue
        if abs(vertices[-1][0] - vertices[0][0]) < 1e-9 and abs(vertices[-1][1] - vertices[0][1]) < 1e-9:
            vertices.pop()
        if len(vertices) < 3:
            continue
        total = 0.0
        x0, y0 = vertices[0]
        for k in range(1, len(vertices) + 1):
            a, b = vertices[k - 1], vertices[k % len(vertices)]
            total += (a[0] - x0) * (b[1] - y0) - (a[1] - y0) * (b[0] - x0)
        rows = v["geo"].data
        out.append((rows, vertices, drawn_bounds(rows), 0.5 * abs(total)))
    return out


def literal_parents(contours):
    parents = []
    # The first two tests, bounds then area, on every pair of a row at once.
    bounds = np.array([c[2] for c in contours], dtype=np.float64).reshape(-1, 4)
    areas = np.array([c[3] for c in contours], dtype=np.float64)
    for k, (rows, vertices, (x0, y0, x1, y1), area) in enumerate(contours):
        best = None
        with np.errstate(invalid="ignore"):
            passing = (bounds[:, 0] <= x0) & (bounds[:, 1] <= y0) & (bounds[:, 2] >= x1) & (bounds[:, 3] >= y1) & \
                (areas > area)
        for s in np.nonzero(passing)[0].tolist():
            o_rows, o_vertices, _, o_area = contours[s]
            if s == k:
                continue
            if path.check_intersection(rows, o_rows, False):
                continue
            if not outline_inside(vertices, o_vertices):
                continue
            if best is None or o_area < contours[best][3]:
                best = s
        parents.append(best)
    return parents


def literal_grow(g, amount):
    contours = literal_contours(g)
    parents = literal_parents(contours)

    def depth(k):
        return 0 if parents[k] is None else 1 + depth(parents[k])

    holes = {k: [] for k in range(len(contours))}
    outers = []
    for k in range(len(contours)):
        (outers.append(k) if depth(k) % 2 == 0 else holes[parents[k]].append(k))
    pieces = []
    for k in outers:
        group = Geometry()
        group.data = np.vstack([contours[m][0] for m in [k] + holes[k]])
        grown = group.grow(amount)
        if grown.data is not None:
            pieces.append(grown.data)
    return np.vstack(pieces) if pieces else None


def circle(cx, cy, r):
    return [M(cx + r, cy), row(ARC, cx - r, cy, 0, -r, 0, 0), row(ARC, cx + r, cy, 0, r, 0, 0)]


def ring(r, n, start, clockwise=False, lobes=0):
    """A closed polygon of n Lines around the origin from angle `start`,
    with deep notches between `lobes` lobes."""
    turn = -1.0 if clockwise else 1.0
    angles = [start + turn * 2 * math.pi * k / n for k in range(n)]
    pts = [(r * (1 + 0.35 * math.sin(lobes * t)) * math.cos(t), r * (1 + 0.35 * math.sin(lobes * t)) * math.sin(t))
           for t in angles]
    return [M(*pts[0])] + [L(*p) for p in pts[1:]] + [L(*pts[0])]


def contour_rows(rng, one_row=False):
    kind = rng.randrange(8)
    x, y = rng.randrange(0, 10), rng.randrange(0, 10)
    size = rng.choice((1, 2, 3, 4, 6, 8))
    if kind <= 2:
        return square(x, y, size, clockwise=rng.random() < 0.5)
    if kind == 3:  # a ring of squares around one centre: depths 0, 1, 2, ...
        return sum((square(x - k, y - k, 2 * k) for k in range(1, rng.randrange(2, 6))), [])
    if kind == 4:
        return (one_row_circle if one_row else circle)(x, y, size / 2)
    if kind == 5:  # a rectangle of the same area and bounds shape as a square
        return [M(x, y), L(x + 2 * size, y), L(x + 2 * size, y + size / 2), L(x, y + size / 2), L(x, y)]
    if kind == 6:
        rows = square(x, y, size)
        k = rng.randrange(1, 4)
        rows[k][rng.choice((1, 2))] = rng.choice((math.nan, -0.0, 1e-300))
        return rows
    return [M(-0.0, -0.0), L(size, -0.0), L(size, size), L(-0.0, size), L(0.0, 0.0)]


def drawing(seed, one_row=False):
    """With one_row, every circle is one Arc row."""
    rng = random.Random(seed)
    rows = []
    for _ in range(rng.choice((0, 1, 2, 6, 15, 30))):
        # Now and then the drawing's first rows again: identical contours.
        rows += rows[:5] if rows and rng.random() < 0.15 else contour_rows(rng, one_row)
    g = Geometry()
    if rows:
        g.data = np.array(rows, dtype=np.float64)
    return g


def outcome(call):
    """The rows that call gives, bit for bit, or the error it raises."""
    try:
        data = call()
    except ValueError as e:
        return "ValueError", str(e)
    return None if data is None else (data.shape, data.tobytes())


@pytest.mark.slow
@pytest.mark.parametrize("amount", [0.25, -0.25, 0.0])
@pytest.mark.parametrize("seed", range(40))
def test_grow_matches_the_literal_parent_search(seed, amount):
    g = drawing(seed)
    assert outcome(lambda: g.grow(amount).data) == outcome(lambda: literal_grow(g, amount))


@pytest.mark.slow
@pytest.mark.parametrize("seed", range(40))
def test_drawings_with_one_row_circles_grow_as_the_literal_parent_search(seed):
    g = drawing(seed, one_row=True)
    assert outcome(lambda: g.grow(0.25).data) == outcome(lambda: literal_grow(g, 0.25))


def sheet(seed, count=None, spread=None):
    """70 to 200 contours over a sheet, past the count where the bounds
    index lays a grid over the boxes: contours of every kind moved about
    (none with NaN, which the offset refuses), with holes and islands,
    repeats, and now and then a few frames around the sheet (boxes too large
    for the grid) or a pile of nested squares at one place (cells too
    crowded for it)."""
    rng = random.Random(seed)
    spread = rng.choice((15, 60)) if spread is None else spread
    count = rng.randrange(70, 200) if count is None else count
    rows = []
    for _ in range(count):
        if rows and rng.random() < 0.08:
            rows += rows[:5]
            continue
        x, y = rng.uniform(0, spread), rng.uniform(0, spread)
        if rng.random() < 0.2:
            size = rng.choice((2, 4))
            rows += square(x, y, size) + square(x + size / 4, y + size / 4, size / 2) + \
                square(x + size * 0.4, y + size * 0.4, size / 5)
            continue
        contour = [list(q) for q in contour_rows(rng)]
        if any(math.isnan(v) for q in contour for v in q):
            continue
        for q in contour:
            q[1] += x
            q[2] += y
        rows += contour
    extra = rng.randrange(3)
    if extra == 1:
        rows = sum((square(-k, -k, spread + 10 + 2 * k) for k in range(rng.randrange(1, 4))), []) + rows
    elif extra == 2:
        cx, cy = rng.uniform(0, spread), rng.uniform(0, spread)
        for k in range(60):
            half = 0.01 * 1.1 ** k
            rows += square(cx - half, cy - half, 2 * half)
    g = Geometry()
    g.data = np.array(rows, dtype=np.float64)
    return g


@pytest.mark.slow
@pytest.mark.parametrize("amount", [0.2, -0.2])
@pytest.mark.parametrize("seed", range(8))
def test_sheets_grow_as_the_literal_parent_search(seed, amount):
    g = sheet(seed)
    assert outcome(lambda: g.grow(amount).data) == outcome(lambda: literal_grow(g, amount))


@pytest.mark.slow
@pytest.mark.parametrize("rows", [
    sum((square(-k, -k, 2 * k) for k in range(1, 12)), []),            # deep nesting
    square(0, 0, 10) + square(2, 2, 2) * 3 + square(6, 6, 2),          # equal holes, the first one wins
    square(0, 0, 4) + square(4, 0, 4) + square(2, 1, 4) + square(0, 0, 4),  # touching, crossing, identical
    sum((square(2 * (k % 20), 2 * (k // 20), 1) for k in range(200)), []),  # a separate sheet
    circle(0, 0, 10) + circle(0, 0, 6) + circle(0, 0, 3) + circle(5, 0, 1),
    square(0, 0, 10) + [M(2, 2), L(math.inf, 2), L(3, 3), L(2, 2)] + square(20, 0, 2),  # beyond range
    # rings of hundreds of vertices, each inside the next, first vertices
    # all around, and a square from one of their vertices
    sum((ring(k, 90 * k, 0.7 * k, clockwise=k % 3 == 0) for k in range(1, 10)), []) +
    square(4 * math.cos(2.8), 4 * math.sin(2.8), 0.5),
    # a sheet of squares in a frame, with a ring of many vertices and deep
    # notches over it: squares in the ring, across its edge and in its
    # notches (inside its bounds, outside the ring)
    square(-20, -20, 40) + ring(12, 1500, 0.2, lobes=7) +
    sum((square(2.5 * (k % 13) - 15.3, 2.5 * (k // 13) - 15.3, 0.6) for k in range(169)), []),
    circle(0, 0, 24) + circle(0, 0, 18) + circle(0, 0, 12) + circle(0, 0, 6) + circle(3, 0, 1) + circle(-3, 1, 1),
    # circles of one Arc row each, either way round, with squares in and across them
    one_row_circle(0, 0, 24) + one_row_circle(0, 0, 18, clockwise=True) + one_row_circle(0, 0, 12) +
    one_row_circle(3, 0, 1, clockwise=True) + square(-1, -1, 2) + square(11, -1, 2) + square(-30, -30, 60, clockwise=True),
], ids=["deep", "equal-areas", "touching", "sheet", "circles", "infinite", "many-vertices", "notched-ring-over-a-sheet",
          "large-circles", "one-row-circles"])
def test_hard_drawings_grow_as_the_literal_parent_search(rows):
    g = Geometry()
    g.data = np.array(rows, dtype=np.float64)
    assert outcome(lambda: g.grow(0.1).data) == outcome(lambda: literal_grow(g, 0.1))


# ---- shrinking to nothing ---------------------------------------------------------

def engine_grow(rows, amount):
    """A lone contour grown by the clipping engine itself: its ring on the
    integer grid (truncated), offset, as rows. The engine's pieces run the
    way the ring runs; those of a clockwise ring are turned, so that
    outlines run counter-clockwise and holes clockwise: end to end, or, for
    the ring itself that an amount too small to offset gives back, from its
    first vertex on."""
    g = Geometry()
    g.data = np.array(rows, dtype=np.float64)
    contours = literal_contours(g)
    if not contours:
        return None
    (_, vertices, _, _), = contours
    ring = [(math.trunc(x * 1e7) / 1e7, math.trunc(y * 1e7) / 1e7) for x, y in vertices]
    clockwise = shape_polygon.get_polygon_signed_area(ring) < 0
    out = []
    for piece in shape_polygon.offset_polygon(ring, amount):
        if clockwise:
            piece = piece[:1] + piece[:0:-1] if abs(amount) < 1e-9 else piece[::-1]
        out += [M(*piece[0])] + [L(*p) for p in piece[1:]] + [L(*piece[0])]
    return np.array(out, dtype=np.float64) if out else None


def on_grid(k):
    """The least double that the grid's truncation takes to k units."""
    x = k / 1e7
    while math.trunc(x * 1e7) < k:
        x = math.nextafter(x, math.inf)
    return x


# Odd numbers of grid units, some of which come back from the grid a unit
# short and are rounded up again by the engine.
ODD_WIDTHS = [on_grid(k) for k in list(range(1, 60, 2)) + list(range(209901, 210001, 2))]


def shrink_case(rng):
    """A contour of one of the shapes whose shrinking the engine is spared
    (convex ones: circles, polygons, rectangles an odd number of grid units
    wide) or is not (stars, bow ties, combs), and its smaller side."""
    kind = rng.randrange(7)
    x, y = rng.choice((0.0, -3.3, 1e4 + 0.123)), rng.choice((0.0, 7.7, -1e5))
    size = rng.choice((1.0, 3.7, 100.0, 2e-6))
    if kind == 0:
        rows = [[c + (x if i == 1 else y if i == 2 else 0.0) if i in (1, 2) else c for i, c in enumerate(q)]
                for q in circle(0.0, 0.0, min(size, 3.7) / 2)]  # the engine is slow to shrink many vertices
        return rows
    if kind in (1, 2, 3):
        n = rng.choice((3, 4, 5, 8, 33)) if kind == 1 else rng.choice((5, 7, 9))
        step = 1 if kind == 1 else rng.randrange(2, n // 2 + 1) if kind == 2 else 1
        spike = 1.0 if kind != 3 else 0.3
        pts = [(x + size * (1.0 if k % 2 == 0 or kind != 3 else spike) * math.cos(2 * math.pi * k * step / n + 0.2),
                y + size * (1.0 if k % 2 == 0 or kind != 3 else spike) * math.sin(2 * math.pi * k * step / n + 0.2))
               for k in range(n)]
    elif kind == 4:  # a rectangle an odd number of grid units wide, on the grid
        w = rng.choice(ODD_WIDTHS)
        pts = [(0.0, y), (w, y), (w, y + size * 3), (0.0, y + size * 3)]
    elif kind == 5:  # bow ties
        pts = [(x, y), (x + size, y + size), (x + size, y), (x, y + size)]
    else:  # a comb
        pts = [(x + size * k / 8, y + size * (k % 2)) for k in range(9)] + [(x + size, y - size), (x, y - size)]
    if rng.random() < 0.5:
        pts.reverse()
    return [M(*pts[0])] + [L(*p) for p in pts[1:]] + [L(*pts[0])]


@pytest.mark.parametrize("seed", range(4))
def test_shrinking_far_gives_what_the_engine_gives(seed):
    # Amounts about half the smaller side of the ring's bounds, where a
    # convex ring starts to vanish, and far beyond.
    rng = random.Random(seed)
    for _ in range(50):
        rows = shrink_case(rng)
        g = Geometry()
        g.data = np.array(rows, dtype=np.float64)
        # Half the smaller side of the rows' bounds, and of the ring's bounds
        # on the grid, in grid units.
        x0, y0, x1, y1 = path.get_bounding_rect_from_array(g.data)
        xs, ys = [math.trunc(r[1] * 1e7) for r in rows], [math.trunc(r[2] * 1e7) for r in rows]
        for half in (0.5 * min(x1 - x0, y1 - y0), 0.5 * min(max(xs) - min(xs), max(ys) - min(ys)) / 1e7):
            for factor in (0.9, 1.0 - 1e-15, 1.0, 1.0 + 1e-15, 1.0 + 1e-12, 1.0 + 1e-7, 1.001, 1.5, 10.0):
                amount = -factor * half - rng.choice((0.0, 1e-7, 2e-7))
                assert outcome(lambda: g.grow(amount).data) == outcome(lambda: engine_grow(rows, amount)), (rows, amount)


def slotted(rng):
    """A square ring with a slot into its pocket, narrower or wider than
    twice the amounts below: grown, the slot closes the pocket into a hole
    or leaves it open."""
    x, y, gap = rng.uniform(-5, 5), rng.uniform(-5, 5), rng.choice((0.1, 0.5, 0.7))
    pts = [(0, 0), (10, 0), (10, 10), (5 + gap, 10), (5 + gap, 8), (8, 8), (8, 2), (2, 2), (2, 8), (5 - gap, 8),
           (5 - gap, 10), (0, 10)]
    pts = [(x + px, y + py) for px, py in pts]
    if rng.random() < 0.5:
        pts.reverse()
    return [M(*pts[0])] + [L(*p) for p in pts[1:]] + [L(*pts[0])]


@pytest.mark.parametrize("seed", range(4))
def test_lone_contours_grow_as_the_engine_offsets_them(seed):
    # Drawn either way, grown outward, inward and by amounts too small to
    # offset.
    rng = random.Random(100 + seed)
    for _ in range(40):
        rows = slotted(rng) if rng.random() < 0.3 else shrink_case(rng)
        g = Geometry()
        g.data = np.array(rows, dtype=np.float64)
        for amount in (0.3, 2.0, -0.2, 5e-10, -5e-10, 0.0):
            assert outcome(lambda: g.grow(amount).data) == outcome(lambda: engine_grow(rows, amount)), (rows, amount)


def test_a_sheet_past_every_threshold_grows_as_the_literal_parent_search():
    # Some 1,300 contours: more than the bounds index samples, spread thinly
    # enough for it to lay a grid, with squares inside squares (outlines
    # probed three times and more, past the point where their test prepares
    # an index).
    g = sheet(1, count=900, spread=400)
    assert len(path.split_into_contours(g)) > 1024
    assert outcome(lambda: g.grow(0.2).data) == outcome(lambda: literal_grow(g, 0.2))
