"""The crossing tests against their literal pairwise method (every pair of
rows whose boxes overlap, every pair of their pieces) on seeded inputs made
to meet the edge of the crossing arithmetic: pieces that touch, lie on one
line, or miss each other by a few ulps, rows far away, long pieces, loops
closed by two rows, NaN, infinities and -0.0. Results are compared exactly,
in both modes and with both flag values."""

import math
import random
import subprocess

import pytest

from vardel import path
from vardel.shape import arc as shape_arc
from vardel.shape import bezier as shape_bezier

from core_build import driver, env  # noqa: E402
from helpers import ARC, BEZIER, L, M, geometry, row  # noqa: E402
from test_path_intersections import pieces, reference, reference_self  # noqa: E402

pytestmark = pytest.mark.slow


def ulps(x, k):
    """x moved by k ulps (k may be negative)."""
    for _ in range(abs(k)):
        x = math.nextafter(x, math.inf if k > 0 else -math.inf)
    return x


def assert_same(a, b):
    for flag in (False, True):
        assert path.check_self_intersection(a, flag) is reference_self(a, flag), ("self", flag)
        assert path.check_intersection(a, b, flag) is reference(a, b, False, flag), ("two", flag)
    assert path.check_intersection(b, a, False) is reference(b, a, False, False), "two, swapped"
    if a and b:
        assert geometry(a).intersects_with(geometry(b)) is reference(a, b, False, False)


def circle(cx, cy, r, clockwise=False):
    """A Move and two half arcs."""
    cw = 1.0 if clockwise else 0.0
    return [M(cx + r, cy), row(ARC, cx - r, cy, 0, -r, 0, cw), row(ARC, cx + r, cy, 0, r, 0, cw)]


# Random paths over a small grid of values, with the hard values mixed in.

def random_rows(rnd, n, scale):
    # Curves keep to the small values (their piece counts grow with their
    # size); far values go into Lines.
    def coord(far=True):
        pick = rnd.random() if far else rnd.random() * 0.95
        if pick < 0.5:
            v = float(rnd.randint(-3, 3))
        elif pick < 0.8:
            v = rnd.uniform(-3, 3)
        elif pick < 0.9:
            v = ulps(float(rnd.randint(-3, 3)), rnd.randint(-3, 3))
        elif pick < 0.95:
            v = -0.0
        else:
            v = rnd.choice([1e5, -1e6, 5e7])  # a far row
        return v * scale if far or scale < 1.0 else v

    rows = []
    for _ in range(n):
        kind = rnd.random()
        # A curve is drawn from the row before's end: only a near one.
        if rows and not all(abs(v) <= 10.0 for v in rows[-1][1:3]):
            kind = min(kind, 0.5)
        curve = 0.6 <= kind < 0.95
        x, y = coord(not curve), coord(not curve)
        if kind < 0.12:
            rows.append(M(x, y))
        elif kind < 0.6:
            rows.append(L(x, y))
        elif kind < 0.8:
            rows.append(row(ARC, x, y, 0, rnd.uniform(-2, 2) * min(scale, 1.0),
                            rnd.uniform(-2, 2) * min(scale, 1.0), rnd.random() < 0.5))
        elif kind < 0.9:
            rows.append(row(BEZIER, x, y, 0, *(coord(False) for _ in range(4))))
        elif kind < 0.95 and rows:
            # Back to where the row before started: a loop of two rows (an
            # Arc when both ends are near, not to make a huge spiral).
            back = rows[-2][1:3] if len(rows) > 1 else [0.0, 0.0]
            if all(abs(v) <= 10.0 for v in back + rows[-1][1:3]):
                rows.append(row(ARC, back[0], back[1], 0, rnd.uniform(-2, 2), rnd.uniform(-2, 2), 1))
            else:
                rows.append(L(back[0], back[1]))
        else:
            rows.append(L(rnd.choice([math.nan, math.inf, -math.inf, x]), rnd.choice([math.nan, y])))
    return rows


@pytest.mark.parametrize("seed", range(300))
def test_random_paths(seed):
    rnd = random.Random(seed)
    scale = rnd.choice([1.0, 1.0, 1e-3, 1e3])
    assert_same(random_rows(rnd, rnd.randint(0, 9), scale), random_rows(rnd, rnd.randint(0, 9), scale))


# Paths of hundreds of rows: runs of connected rows are compared with each
# other, so Moves, NaN rows and far rows break and stretch them.

def star_path(rnd, n, center, radius, curves=True, spikes=True):
    """A closed star of about n rows about center, simple but for what the
    extras do: Lines, shallow arcs and Beziers along its edges (when curves
    is set: a curve of a large star has many pieces), spikes far out and
    back (when spikes is set), Moves, NaN rows, and vertices moved by a few ulps."""
    angles = sorted(rnd.uniform(0.0, 2.0 * math.pi) for _ in range(n))
    jitter = rnd.choice([0.002, 0.02, 0.3])  # edges mostly along the outline, or spiky
    radii = [radius * (1.0 - jitter * rnd.random()) for _ in angles]
    pts = [(center[0] + r * math.cos(t), center[1] + r * math.sin(t)) for r, t in zip(radii, angles)]
    rows = [M(*pts[0])]
    for p in pts[1:] + pts[:1]:
        a = rows[-1][1:3]
        kind = rnd.random()
        if kind < 0.03 and spikes and all(math.isfinite(v) for v in a):
            # Out along the ray from the centre, and back (not so far that
            # rounding makes the two rows cross near their shared end).
            far = rnd.choice([1e2, 1e6]) if radius < 10.0 else 1e2
            rows.append(L(center[0] + (a[0] - center[0]) * far, center[1] + (a[1] - center[1]) * far))
        elif kind < 0.06:
            rows.append(M(*p))
            continue
        elif kind < 0.08:
            rows.append(L(math.nan, p[1]))
        elif kind < 0.2 and curves and all(math.isfinite(v) for v in a):
            # An arc whose centre lies left of the chord (inward), bulging
            # out a little, the short way but for a few.
            k = rnd.uniform(0.5, 3.0)
            cx, cy = (a[0] + p[0]) / 2 - k * (p[1] - a[1]), (a[1] + p[1]) / 2 + k * (p[0] - a[0])
            rows.append(row(ARC, p[0], p[1], 0, cx - a[0], cy - a[1], rnd.random() < 0.01))
            continue
        elif kind < 0.27 and curves and all(math.isfinite(v) for v in a):
            dx, dy = (p[0] - a[0]) / 3, (p[1] - a[1]) / 3
            rows.append(row(BEZIER, p[0], p[1], 0, a[0] + dx - 0.1 * dy, a[1] + dy + 0.1 * dx,
                            a[0] + 2 * dx + 0.1 * dy, a[1] + 2 * dy - 0.1 * dx))
            continue
        elif kind < 0.32:
            rows.append(L(ulps(p[0], rnd.randint(-2, 2)), ulps(p[1], rnd.randint(-2, 2))))
            continue
        rows.append(L(*p))
    return rows


@pytest.mark.parametrize("seed", range(40))
def test_many_rows(seed):
    rnd = random.Random(seed)
    radius = rnd.choice([1.0, 5.0, 3e4])
    curves = radius < 10.0
    a = star_path(rnd, rnd.randint(60, 400), (0.0, 0.0), radius, curves, rnd.random() < 0.5)
    # Another star beside it: apart with overlapping boxes, touching, or across.
    gap = rnd.choice([2.0, 2.0, 1.6, 0.9, 0.0])
    b = star_path(rnd, rnd.randint(60, 400), (gap * radius, rnd.uniform(-0.5, 0.5) * radius), radius, curves,
                  rnd.random() < 0.3)
    assert_same(a, b)


@pytest.mark.parametrize("n", [7, 8, 9, 64, 300])
def test_zig_zag_with_a_far_row(n):
    # Rows that only touch their neighbours, then one far up and a last one
    # back down across them, or beside them.
    zig = [M(0.0, 0.0)] + [L(10.0 if k % 2 else 0.0, 0.05 * k) for k in range(1, n + 1)]
    up = zig + [L(zig[-1][1], 50.0 * n)]
    assert_same(up, zig)
    assert_same(up + [L(5.0, -1.0)], [])
    assert_same(up + [L(10.5, -1.0)], [])


# Curves whose pieces touch or miss by a few ulps.

@pytest.mark.parametrize("k", range(-3, 4))
@pytest.mark.parametrize("offset", [0.0, 1e3, -7e5])
def test_circles_touching_within_ulps(k, offset):
    # Circle b touches circle a at (offset + 1, 0), both starting there: the
    # pieces meet at a shared vertex, or miss it by k ulps.
    a = circle(offset, 0.0, 1.0)
    touch = offset + 1.0
    b = [M(ulps(touch, k), 0.0), row(ARC, offset + 3.0, 0, 0, 1.0, 0, 0), row(ARC, ulps(touch, k), 0, 0, -1.0, 0, 0)]
    assert_same(a, b)


@pytest.mark.parametrize("k", range(-3, 4))
@pytest.mark.parametrize("radius", [1.0, 37.5])
def test_line_tangent_within_ulps(k, radius):
    # A vertical Line through the circle's rightmost vertex, or k ulps beside it.
    x = ulps(radius, k)
    assert_same(circle(0.0, 0.0, radius), [M(x, -2.0 * radius), L(x, 2.0 * radius)])
    # The same Line in the circle's own path: a row after the arcs.
    assert_same(circle(0.0, 0.0, radius) + [L(x, 2.0 * radius)], [])


@pytest.mark.parametrize("seed", range(40))
def test_collinear_and_overlapping_pieces(seed):
    rnd = random.Random(seed)
    # The same circle drawn twice (identical pieces), part of it again from
    # a nearby start, and Lines along one line.
    r = rnd.uniform(0.5, 5.0)
    a = circle(0.0, 0.0, r, rnd.random() < 0.5)
    b = circle(0.0, 0.0, r) if seed % 2 else circle(ulps(0.0, 1), ulps(0.0, -1), ulps(r, rnd.randint(-2, 2)))
    assert_same(a + b, b)
    t = [rnd.randint(-4, 4) * 0.5 for _ in range(4)]
    line = [M(t[0], 2 * t[0]), L(t[1], 2 * t[1]), L(t[2], 2 * t[2]), L(t[3], 2 * t[3])]
    assert_same(line, [M(t[2], 2 * t[2]), L(t[0], 2 * t[0])])


@pytest.mark.parametrize("seed", range(40))
def test_loops_closed_by_two_rows(seed):
    rnd = random.Random(seed)
    cx, cy, r = rnd.uniform(-5, 5), rnd.uniform(-5, 5), rnd.uniform(0.01, 3)
    start = (cx - r, cy)
    end = (ulps(start[0], rnd.randint(-2, 2)), ulps(start[1], rnd.randint(-2, 2)))
    near = (start[0] + rnd.choice([0.0, 5e-7, 2e-6]), start[1])
    half = row(ARC, cx + r, cy, 0, r, 0, rnd.random() < 0.5)
    back = rnd.choice([
        L(*near),
        row(ARC, *end, 0, -r, 0, half[6]),
        row(BEZIER, *near, 0, cx + r, cy + r, cx - r, cy + r),
    ])
    rows = [M(*start), half, back]
    assert_same(rows, [])
    assert_same(rows + [L(*start)], [])  # the zero-length closing Line
    assert_same(rows[1:], [])  # no Move: drawn from the origin


# Long pieces, where rounding alone leaves a crossing anywhere along them.

@pytest.mark.parametrize("seed", range(40))
def test_long_and_near_parallel_pieces(seed):
    rnd = random.Random(seed)
    length = rnd.choice([50.0, 1e4, 1e7])
    slope = rnd.choice([1e-12, 1e-15, 3e-17, 0.0])
    # Spirals (the end radius far from the start radius) give arcs of a few
    # long pieces; Lines almost on one line, beyond each other's ends.
    spiral = [M(1e-3, 0.0), row(ARC, length, length * slope, 0, -1e-3, 0, 0)]
    lines = [M(length * (1 + rnd.uniform(-1e-9, 1e-9)), length * slope * rnd.uniform(0.9, 1.1)),
             L(length * 2.0, length * 2.0 * slope)]
    assert_same(spiral, lines)
    assert_same(spiral + lines[1:], lines)


# A curve is drawn only where its pieces can reach the other path's rows: the
# reach of an arc is its circle and that of a Bezier its control points,
# widened for rounding, so a curve that meets the other path only away from
# its ends, or only just, is still drawn.

@pytest.mark.parametrize("k", [-2, 0, 2])
@pytest.mark.parametrize("offset", [0.0, 1e3, -7e5])
def test_curves_that_reach_the_other_path_only_with_their_middle(k, offset):
    # A half circle through (offset, 1) at the top, and a Bezier whose curve
    # peaks at 0.75 between controls at 1: a short Line across the top of
    # each, or k ulps above it.
    top = ulps(1.0, k)
    arc = [M(offset - 1.0, 0.0), row(ARC, offset + 1.0, 0.0, 0, 1.0, 0.0, 1)]
    bezier = [M(offset - 1.0, 0.0), row(BEZIER, offset + 1.0, 0.0, 0, offset - 1.0, 1.0, offset + 1.0, 1.0)]
    for curve, peak in ((arc, top), (bezier, ulps(0.75, k))):
        line = [M(offset - 0.01, peak), L(offset + 0.01, peak)]
        assert_same(curve, line)
        assert_same(line, curve)
    # The curves far from the Line but for one row that comes near.
    far = [M(offset + 5e3, 0.0), row(ARC, offset + 5e3 + 2.0, 0.0, 0, 1.0, 0.0, 0)] + arc
    assert_same(far, [M(offset - 0.01, top), L(offset + 0.01, top)])


# Rows of many pieces, compared a part at a time.

@pytest.mark.parametrize("gap", [-1e-9, 0.0, 1e-12, 1e-6])
def test_a_circle_of_many_pieces_against_a_long_line(gap):
    # A full circle of some 150,000 pieces from its lowest point; the Line
    # (long, so every piece is compared with it) passes its left side at
    # x = -r + gap, where pieces of its last part lie.
    r = 2400.0
    c = [M(0.0, -r), row(ARC, 0.0, -r, 0, 0.0, r, 0)]
    x = -r + gap
    line = [M(x, -1e5), L(x, 1e5)]
    assert path.check_intersection(c, line, False) is reference(c, line, False, False)
    assert path.check_intersection(line, c, False) is reference(line, c, False, False)


def test_curves_beyond_the_vertices_a_list_keeps():
    # Two full circles of some 630,000 pieces each: the vertices of the
    # first are kept for the pairs of rows, those of the second are made
    # again for each pair. A Line (long, so every piece is compared with it)
    # touches the second circle's left side.
    r = 1e4
    circles = [M(0.0, -r), row(ARC, 0.0, -r, 0, 0.0, r, 0), M(3 * r, -r), row(ARC, 3 * r, -r, 0, 0.0, r, 0)]
    line = [M(2 * r, -1e5), L(2 * r, 1e5)]
    assert path.check_intersection(circles, line, False) is reference(circles, line, False, False)
    assert path.check_intersection(line, circles, False) is reference(line, circles, False, False)


@pytest.mark.parametrize("rows", [lambda a1, a2, b1, b2: ([M(*a1), L(*a2)], [M(*b1), L(*b2)]),
                                  # Arcs with no radius: one straight piece each.
                                  lambda a1, a2, b1, b2: ([M(*a1), row(ARC, *a2, 0, 0, 0, 0)],
                                                          [M(*b1), row(ARC, *b2, 0, 0, 0, 0)])])
def test_pieces_the_arithmetic_accepts_but_whose_boxes_lie_apart(rows):
    # Nearly on one line, the second 1e-4 beyond the first one's end: the
    # crossing test accepts them, but their rows' boxes do not overlap, so
    # the pair is never tested.
    a1, a2 = (0.1, 0.3), (20.31032324615025, 22.470765306730367)
    b1, b2 = (20.310390613894405, 22.47083920928139), (40.5207138600718, 44.64160451598702)
    a, b = rows(a1, a2, b1, b2)
    assert path.check_intersection(a, b, False) is reference(a, b, False, False) is False
    # The same pieces as rows of one path, a short row joining them.
    joined = a + [L(*b1)] + b[1:]
    for flag in (False, True):
        assert path.check_self_intersection(joined, flag) is reference_self(joined, flag) is False


def test_a_piece_the_arithmetic_accepts_beside_its_box_in_an_overlapping_row():
    # A spiral Arc of two long pieces, and a Line starting 1e-5 beyond the
    # first piece's end, almost on its line: their rows' boxes overlap (the
    # second piece runs alongside the Line), the two pieces' boxes do not,
    # and yet the crossing test accepts them. Only boxes widened for the
    # test's rounding let the pair be compared.
    spiral = [M(0.5, 0.25), row(ARC, 56.12095167000159, 57.74912813811481, 0,
                                -0.0006967067093471835, -0.0007173560908995125, 0)]
    line = [M(28.339218448583303, 28.97174640324225), L(49.21888806073065, 50.51332008966476)]
    for a, b in ((spiral, line), (line, spiral)):
        assert path.check_intersection(a, b, False) is reference(a, b, False, False)
    joined = spiral + [L(28.339218448583303, 28.97174640324225), L(49.21888806073065, 50.51332008966476)]
    for flag in (False, True):
        assert path.check_self_intersection(joined, flag) is reference_self(joined, flag)


# Curves of more pieces than the crossing tests make in full: they are drawn
# and compared by ranges of their pieces, each with a box bounded before its
# pieces are made, and only the ranges near the other row are made. The
# driver tests/core/ranges_tool.cpp holds curves of millions of pieces to the
# whole flattening; the Python reference takes curves of thousands.

def ranges_tool(op, *lists):
    tool = driver("ranges_tool")
    if tool is None:
        pytest.skip("no C++ compiler or core sources to build the ranges driver")
    text = "--\n".join("".join(" ".join(repr(float(v)) for v in r) + "\n" for r in rows) for rows in lists)
    done = subprocess.run([tool, op], input=text, capture_output=True, text=True, timeout=900, env=env())
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


def half_arcs(cx, cy, r, clockwise=False):
    """circle() drawn from its top (angle pi/2), so that its halves meet
    at the top and the bottom."""
    cw = 1.0 if clockwise else 0.0
    return [M(cx, cy + r), row(ARC, cx, cy - r, 0, 0, -r, cw), row(ARC, cx, cy + r, 0, 0, r, cw)]


LONG_CURVES = {
    "half circles": circle(0.0, 0.0, 1e5),
    "half circles, clockwise, from the top": half_arcs(3e4, -2e4, 5e4, True),
    # A closed arc (start and end equal): one full turn.
    "full circle far out": [M(1e6 + 2e4, -3e5), row(ARC, 1e6 + 2e4, -3e5, 0, -2e4, 0, 0)],
    # Across the angle pi (atan2's cut), both ways, and from a quarter.
    "arcs across pi": [M(-7071.0, 7071.0), row(ARC, -7071.0, -7071.0, 0, 7071.0, -7071.0, 0),
                       row(ARC, -7071.0, 7071.0, 0, 7071.0, 7071.0, 1)],
    "arc from a quarter": [M(0.0, 2e4), row(ARC, 2e4, 0.0, 0, 0.0, -2e4, 1)],
    "spirals": [M(100.0, 0.0), row(ARC, -5e3, 0.0, 0, -100.0, 0.0, 0), row(ARC, 3.0, 1.0, 0, 5e3, 0.0, 1)],
    "spiral from a tiny radius": [M(1e-3, 0.0), row(ARC, 0.0, 4e4, 0, -1e-3, 0, 0)],
    # Far from the origin, where the vertices' rounding is near the pieces'
    # own size, or beyond it, so that the long flag is looked for by ranges.
    "arc at 1e12": [M(1e12 + 500.0, 0.0), row(ARC, 1e12 - 500.0, 0.0, 0, -500.0, 0.0, 0)],
    "bezier at 1e12": [M(1e12, 1e12), row(BEZIER, 1e12 + 900.0, 1e12, 0, 1e12 + 100.0, 1e12 + 300.0,
                                          1e12 + 600.0, 1e12 - 300.0)],
    "arc at 1e16": [M(1e16 + 500.0, 0.0), row(ARC, 1e16 - 500.0, 0.0, 0, -500.0, 0.0, 0)],
    # Vertices 128 apart: long pieces.
    "arc at 1e18": [M(1e18 + 2e3, 0.0), row(ARC, 1e18 - 2e3, 0.0, 0, -2e3, 0.0, 0)],
    "bezier at 1e16": [M(1e16, 1e16), row(BEZIER, 1e16 + 900.0, 1e16, 0, 1e16 + 100.0, 1e16 + 300.0,
                                          1e16 + 600.0, 1e16 - 300.0)],
    "long bezier": [M(5.0, 5.0), row(BEZIER, 9e4, 3.0, 0, 2e4, 5e4, 6e4, -4e4)],
    "bezier with a loop": [M(0.0, 0.0), row(BEZIER, 1e4, 0.0, 0, 2.5e4, 1e4, -1.5e4, 1e4)],
    "bezier with a cusp": [M(0.0, 0.0), row(BEZIER, 1e4, 0.0, 0, 1.5e4, 1e4, -5e3, 1e4)],
    "bezier along a line, back and forth": [M(0.0, 0.0), row(BEZIER, 1e3, 1e3, 0, 3e3, 3e3, -2e3, -2e3)],
    "bezier of equal controls": [M(7.0, 7.0), row(BEZIER, 7.0, 7.0, 0, 7.0, 7.0, 7.0, 7.0),
                                 row(BEZIER, 1e3, 7.0, 0, 7.0, 7.0, 1e3, 7.0)],
}


@pytest.mark.parametrize("name", sorted(LONG_CURVES))
def test_piece_ranges_hold_the_whole_flattening(name):
    lines = ranges_tool("curves", LONG_CURVES[name])
    assert lines, "no curve long enough to be drawn by ranges"
    for line in lines:
        assert line.endswith(" ok"), line


def rim_square(r, angle, size=1.0, out=0.0):
    """A square of the given size centred on the circle of radius r about
    the origin at the angle, moved outward by `out`."""
    x, y = (r + out) * math.cos(angle) - size / 2, (r + out) * math.sin(angle) - size / 2
    return [M(x, y), L(x + size, y), L(x + size, y + size), L(x, y + size), L(x, y)]


def assert_cross_as_literal(a, b):
    library, literal = ranges_tool("cross", a, b)
    assert library == literal


# The circle about the origin, of radius R, and what meets it.
R = 2.5e5


@pytest.mark.parametrize("r,other", [
    (R, rim_square(R, 0.0, out=-R)),  # at the centre, far from every piece
    (1e6, [M(1e6 - 0.5, -0.5), L(1e6 + 0.5, -0.5), L(1e6 + 0.5, 0.5), L(1e6 - 0.5, 0.5), L(1e6 - 0.5, -0.5)]),
    (R, rim_square(R, 1.0)),
    (R, rim_square(R, math.pi / 2, 0.01)),
    (R, rim_square(R, 2.5, 0.01, out=0.2)),   # just outside
    (R, rim_square(R, -2.5, 0.01, out=-0.2)),  # just inside
    # The rightmost vertex is the start (R, 0): a vertical Line through it,
    # or an ulp beside it.
    (R, [M(R, -1.0), L(R, 1.0)]),
    (R, [M(ulps(R, 1), -1.0), L(ulps(R, 1), 1.0)]),
    (R, [M(ulps(R, -1), -1.0), L(ulps(R, -1), 1.0)]),
    # A long Line, compared with every piece.
    (R, [M(-2 * R, R - 1e-3), L(2 * R, R - 1e-3)]),
], ids=["centre", "rim", "rim at 1", "top", "outside", "inside", "through the start", "an ulp right",
        "an ulp left", "long line"])
def test_a_huge_circle_crosses_as_the_literal_method(r, other):
    assert_cross_as_literal(circle(0.0, 0.0, r), other)


@pytest.mark.parametrize("k", [-2, -1, 0, 1, 2])
def test_a_line_that_touches_a_long_curves_extreme_vertex(k):
    # The highest computed vertex of a circle of 630,000 pieces, which no
    # end of a range need be, and the highest of a long Bezier: a Line
    # along it, or k ulps above or below.
    r = 1e4
    top = max(max(a[1], b[1]) for a, b in shape_arc.linearize_arc(row(ARC, -r, 0, 0, -r, 0, 0), (r, 0.0, 0.0), 0.1))
    line = [M(-1.0, ulps(top, k)), L(1.0, ulps(top, k))]
    assert_cross_as_literal(circle(0.0, 0.0, r), line)
    bezier = [M(0.0, 0.0), row(BEZIER, 3e4, 0.0, 0, 1e4, 2e4, 2e4, 2e4)]
    segs = shape_bezier.linearize_bezier_from_array(bezier[1], (0.0, 0.0, 0.0), 0.1)
    peak = max(segs, key=lambda s: s[4])
    y = ulps(peak[4], k)
    assert_cross_as_literal(bezier, [M(peak[3] - 0.3, y), L(peak[3] + 0.3, y)])


def test_huge_curves_in_paths_with_nan_rows():
    a = circle(0.0, 0.0, 2e5) + [L(math.nan, 0.0), L(2e5 - 0.5, 0.5), L(math.nan, math.nan)] + \
        [M(0.0, 0.0), row(BEZIER, 3e5, 0.0, 0, 1e5, math.nan, 2e5, 1e5)]
    for b in (rim_square(2e5, 0.3), [M(2e5 + 0.25, -3.0), L(math.nan, 2.0), L(2e5 + 0.25, 2.0)],
              rim_square(2e5, 0.0, out=-2e5)):
        assert_cross_as_literal(a, b)


@pytest.mark.parametrize("angle", [0.3, math.pi / 2 + 1e-3, 2.0])
@pytest.mark.parametrize("gap", [-0.01, -6.3e-5, -3e-5, -1e-5, 1e-3])
def test_a_curve_of_many_parts_against_small_curves_beside_it(angle, gap):
    # A circle of some 78,000 pieces a half (compared a part of 65,536
    # pieces at a time, the other row's pieces gathered only near the part)
    # and a small circle outside it at the angle, across it, apart, or
    # overlapping it by about the depth of the small one's pieces (6.25e-5),
    # so that their flattenings just meet or just miss.
    r, small = 2500.0, 20.0
    d = r + small + gap
    assert_cross_as_literal(circle(0.0, 0.0, r), circle(d * math.cos(angle), d * math.sin(angle), small))


@pytest.mark.parametrize("rows", [
    circle(0.0, 0.0, 300.0),
    half_arcs(5.0, -3.0, 250.0, True),
    # A Line across the rim, and one out from the top and back.
    circle(0.0, 0.0, 300.0) + [L(310.0, 20.0)],
    half_arcs(0.0, 0.0, 300.0) + [L(0.0, 400.0), L(0.0, 300.0)],
    # Two long Beziers that close a loop, and one that crosses itself.
    [M(0.0, 0.0), row(BEZIER, 800.0, 0.0, 0, 200.0, 300.0, 600.0, 300.0),
     row(BEZIER, 0.0, 0.0, 0, 600.0, -300.0, 200.0, -300.0)],
    [M(0.0, 0.0), row(BEZIER, 600.0, 0.0, 0, 900.0, 600.0, -300.0, 600.0), L(300.0, 700.0)],
], ids=["circle", "clockwise from the top", "line across", "out and back", "bezier loop", "bezier crossing"])
def test_long_curves_cross_themselves_as_the_literal_method(rows):
    library, literal = ranges_tool("self", rows)
    assert library == literal


@pytest.mark.parametrize("seed", range(30))
def test_long_curves_against_small_paths_near_them(seed):
    # Curves of some 5,000 to 20,000 pieces and small zig-zags placed on them
    # at random, a few of their points on computed vertices or ulps off.
    rnd = random.Random(seed)
    r = rnd.uniform(70.0, 300.0)
    cx, cy = rnd.choice([0.0, 1e3, -3e5]), rnd.uniform(-5.0, 5.0)
    if rnd.random() < 0.6:
        curve = circle(cx, cy, r, rnd.random() < 0.5) if rnd.random() < 0.5 else half_arcs(cx, cy, r, True)
    else:
        curve = [M(cx, cy), row(BEZIER, cx + 4 * r, cy, 0, cx + r, cy + 3 * r, cx + 3 * r, cy - 2 * r)]
    vertices = [p[:2] for _, segs in pieces(curve) for p in segs[::211]]
    others = []
    for _ in range(rnd.randint(1, 3)):
        x, y = rnd.choice(vertices)
        zig = [M(ulps(x, rnd.randint(-2, 2)), ulps(y, rnd.randint(-2, 2)))]
        for _ in range(rnd.randint(1, 4)):
            step = rnd.choice([1e-6, 1e-3, 0.05, 0.5])
            zig.append(L(x + rnd.uniform(-step, step), y + rnd.uniform(-step, step)))
        others += zig
    assert path.check_intersection(curve, others, False) is reference(curve, others, False, False)
    assert path.check_intersection(others, curve, False) is reference(others, curve, False, False)
