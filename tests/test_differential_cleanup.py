"""Duplicate segments and duplicate points against literal references: every
drawing row compared with every kept row of its subpath, every point with
every point kept so far; and gap closing, on subpaths that all reach beyond
the tolerance, against the plain snapping of every end within it.

The inputs are seeded and rich in what the indexes of the library could get
wrong: repeats at exactly the tolerance and a rounding step either side of
it, values on and beside the cell boundaries of any power-of-two grid, many
rows sharing one coordinate, coordinates vast beside the tolerance, NaN,
infinities, -0.0, tolerances of 0, below 0, tiny, vast and infinite, empty
and single-row inputs. Results are held to the references bit for bit.
Most of them are slow; the cases of rows repeated across subpaths, which
share the index's hash chains, run in the quick suite too.
"""

import math
import struct

import numpy as np
import pytest

from vardel import Geometry, path

from helpers import ARC, BEZIER, LINE, MOVE, geometry

TOLERANCES = [1e-6, 0.0, -0.0, -1e-6, -math.inf, 2.0**-20, 0.25, 1.0, 0.01, 5e-324, 1e-300,
              1e300, 1e308, math.inf, math.nan]


# ---- literal references ---------------------------------------------------------------

def type_codes(kinds):
    """The type column as the decoding reads it: truncated, saturated, NaN 0."""
    with np.errstate(invalid="ignore"):
        codes = np.trunc(np.clip(kinds, -2.0**31, 2.0**31 - 1))
    codes[np.isnan(kinds)] = 0
    return codes.astype(np.int64)


def retraces(here, here_subpath, kept, kept_subpath, tolerance, order):
    """[i, j]: drawing row `here[i]` retraces the kept row `kept[j]` (rows as
    kind, start, end and parameters): a row of the same subpath, of the same
    kind, its start and end within the tolerance, and for an Arc or a Bezier
    its parameters too, an Arc's flag and a Bezier's c2y strictly within.
    Every pair is held to the conditions one at a time, in `order` of the
    columns, until one fails: the kept rows that every row has failed
    against are left out of the rest."""
    arc = (here[:, 0] == ARC)[:, None]
    bezier = (here[:, 0] == BEZIER)[:, None]
    curve = arc | bezier
    columns = None  # all of them
    match = kept_subpath[None, :] == here_subpath[:, None]
    for c in order:
        if match.shape[1] > 32:
            live = match.any(axis=0)
            if not live.all():
                columns = np.flatnonzero(live) if columns is None else columns[live]
                match = match[:, live]
        k = kept[:, c] if columns is None else kept[columns, c]
        if c == 0:
            match &= k[None, :] == here[:, None, 0]
            continue
        d = np.abs(k[None, :] - here[:, None, c])
        if c <= 6:
            match &= d <= tolerance
        elif c <= 8:
            match &= ~curve | (d <= tolerance)
        elif c == 9:
            match &= ~curve | np.where(arc, d < tolerance, d <= tolerance)
        else:
            match &= ~bezier | (d < tolerance)
    if columns is None:
        return match
    full = np.zeros((len(here), len(kept)), dtype=bool)
    full[:, columns] = match
    return full


BLOCK = 128


def first_of_block(hit, within):
    """Whether each item of a block is kept: it is when it matches neither an
    item kept before the block (`hit[i]`) nor one kept before it in the block
    (`within[i, j]`: item i matches item j)."""
    # The items of the block that item i matches, as the bits of an integer.
    masks = [int.from_bytes(r.tobytes(), "little") for r in np.packbits(within, axis=1, bitorder="little")]
    chosen = 0
    for i, (h, m) in enumerate(zip(hit.tolist(), masks)):
        if not h and not m & chosen:
            chosen |= 1 << i
    return [bool(chosen >> i & 1) for i in range(len(masks))]


def kept_drawing_rows(keys, subpath, tolerance):
    """Whether each drawing row is kept: it is when it retraces none of the
    rows of its subpath (numbered in `subpath`, in order) kept before it."""
    order = [1, 2, 3, 4, 5, 6]
    if len(keys) > BLOCK:
        # The order of the comparisons changes no result, only their number:
        # first the coordinates with the most distinct values.
        order.sort(key=lambda c: -len(np.unique(keys[:, c])))
    order += [0, 7, 8, 9, 10]
    kept = np.zeros(len(keys), dtype=bool)
    kept_keys, kept_subpath = np.empty_like(keys), np.empty_like(subpath)
    first = count = 0  # the kept rows from the block's first subpath on: kept_keys[first:count]
    for b in range(0, len(keys), BLOCK):
        block, block_subpath = keys[b:b + BLOCK], subpath[b:b + BLOCK]
        first += int(np.searchsorted(kept_subpath[first:count], block_subpath[0]))
        hit = retraces(block, block_subpath, kept_keys[first:count], kept_subpath[first:count],
                       tolerance, order).any(axis=1)
        chosen = kept[b:b + BLOCK]
        chosen[:] = first_of_block(hit, retraces(block, block_subpath, block, block_subpath, tolerance, order))
        n = int(chosen.sum())
        kept_keys[count:count + n], kept_subpath[count:count + n] = block[chosen], block_subpath[chosen]
        count += n
    return kept


def reference_remove_duplicate_segments(rows, tolerance):
    table = np.asarray(rows, dtype=np.float64).reshape(-1, 8)
    rows = table.tolist()
    codes = type_codes(table[:, 0])
    assert np.all((1 <= codes) & (codes <= 4))
    # Each row as it is compared: its kind, its start (the end of the row
    # before it, a Move's too), its end and its parameters.
    keys = np.zeros((len(rows), 11))
    keys[:, 0] = codes
    keys[1:, 1:4] = table[:-1, 1:4]
    keys[:, 4:7] = table[:, 1:4]
    arc, bezier = codes == ARC, codes == BEZIER
    keys[arc, 7:9] = table[arc, 4:6]
    keys[arc, 9] = np.where(table[arc, 6] != 0.0, 1.0, 0.0)
    keys[bezier, 7:11] = table[bezier, 4:8]
    move = codes == MOVE
    kept = np.zeros(len(rows), dtype=bool)
    with np.errstate(invalid="ignore", over="ignore"):
        kept[~move] = kept_drawing_rows(keys[~move], np.cumsum(move)[~move], tolerance)
    out, resume_at = [], None
    for r, code, keep in zip(rows, codes, kept):
        if code == MOVE:
            resume_at = None
            out.append(r)
        elif not keep:
            resume_at = r[1:4]
        else:
            if resume_at is not None:
                out.append([MOVE] + resume_at + [0.0] * 4)
                resume_at = None
            out.append(r)
    return out


def reference_remove_duplicates(points):
    """The points that equal none of the points kept before them."""
    xy = np.asarray(points, dtype=np.float64).reshape(-1, 2)
    x, y = xy[:, 0].copy(), xy[:, 1].copy()
    kept = np.zeros(len(xy), dtype=bool)
    kx, ky = np.empty(len(xy)), np.empty(len(xy))
    count = 0
    # [i, j]: point i of the block equals kept point j, x and y compared
    # apart (the buffers serve every block).
    same_x = np.empty((POINT_BLOCK, len(xy)), dtype=bool)
    same_y = np.empty_like(same_x)
    for b in range(0, len(xy), POINT_BLOCK):
        bx, by = x[b:b + POINT_BLOCK], y[b:b + POINT_BLOCK]
        eq, eq_y = same_x[:len(bx), :count], same_y[:len(bx), :count]
        np.equal.outer(bx, kx[:count], out=eq)
        np.equal.outer(by, ky[:count], out=eq_y)
        hit = np.logical_and(eq, eq_y, out=eq).any(axis=1)
        within = np.equal.outer(bx, bx) & np.equal.outer(by, by)
        chosen = kept[b:b + POINT_BLOCK]
        chosen[:] = first_of_block(hit, within)
        n = int(chosen.sum())
        kx[count:count + n], ky[count:count + n] = bx[chosen], by[chosen]
        count += n
    return [p for p, keep in zip(points, kept) if keep]


POINT_BLOCK = 256


def row_bits(rows):
    """The exact bits of rows (-0.0 and NaN payloads included)."""
    return np.asarray(rows, dtype=np.float64).reshape(-1, 8).view(np.uint64).tolist()


def point_bits(points):
    return [struct.pack("<dd", x, y) for x, y in points]


# ---- inputs ------------------------------------------------------------------------------

def values_near_tolerance(rng, tolerance, n):
    """n coordinates drawn from a few bases, each offset by small multiples of
    the tolerance and by a rounding step more or less than it."""
    t = abs(tolerance) if math.isfinite(tolerance) and tolerance != 0.0 else 2.0**-20
    w = 2.0 ** int(rng.integers(-22, 8))  # the boundaries of some power-of-two grid
    bases = [0.0, -0.0, 1.0, -7.5, 3.0 + 0.5 * w, -0.5 * w, 2.0**20 * w + 0.5 * w,
             float(rng.normal(0.0, 10.0)), 1e17, -1e300]
    offsets = [0.0, 0.0, t, -t, 0.5 * t, 2.0 * t, -2.0 * t, np.nextafter(t, math.inf),
               np.nextafter(t, 0.0), 4.0 * t, 64.0 * t]
    base = np.array(bases)[rng.choice(len(bases), 4, replace=False)]
    with np.errstate(over="ignore"):
        pool = np.array([b + o for b in base for o in offsets])
    pool = pool[rng.choice(len(pool), min(len(pool), int(rng.integers(2, 12))), replace=False)]
    v = pool[rng.integers(0, len(pool), n)]
    special = rng.random(n) < 0.02
    v[special] = rng.choice([math.nan, math.inf, -math.inf, -0.0], int(special.sum()))
    return v


def random_rows(rng, n, tolerance):
    """Rows over a few points near one another, so that edges repeat."""
    rows = np.zeros((n, 8))
    kinds = rng.choice([MOVE, LINE, ARC, BEZIER, 2.5, 4.9], n, p=[0.06, 0.55, 0.15, 0.14, 0.05, 0.05])
    if n and rng.random() < 0.7:
        kinds[0] = MOVE
    rows[:, 0] = kinds
    for col in (1, 2):
        rows[:, col] = values_near_tolerance(rng, tolerance, n)
    rows[:, 3] = rng.choice([0.0, 0.0, 0.0, 1.0, abs(tolerance) if math.isfinite(tolerance) else 1.0], n)
    arcs, beziers, lines = kinds == ARC, np.floor(kinds) == BEZIER, np.floor(kinds) == LINE
    rows[arcs, 4] = rng.choice([0.0, 1.0, 1.0 + 1e-6, -0.0], int(arcs.sum()))
    rows[arcs, 5] = rng.choice([0.0, 2.0], int(arcs.sum()))
    rows[arcs, 6] = rng.choice([0.0, 1.0, 0.5, -0.0, math.nan], int(arcs.sum()))
    rows[arcs, 7] = rng.choice([0.0, 9.0], int(arcs.sum()))  # not part of the key
    for col in (4, 5, 6, 7):
        rows[beziers, col] = values_near_tolerance(rng, tolerance, int(beziers.sum()))
    # A Line's other columns are not part of its key either.
    rows[lines, 4 + int(rng.integers(0, 4))] = rng.choice([0.0, 5.0], int(lines.sum()))
    return rows


def retraced_edge(n, step, axis, passes):
    """An edge of n Lines along one axis, drawn back and forth `passes`
    times from a Move: every row of a pass shares the other coordinates."""
    rows = [[MOVE, 0.0, 0.0, 0.0, 0, 0, 0, 0]]
    forth = [k * step for k in range(1, n + 1)]
    back = [k * step for k in range(n - 1, -1, -1)]
    for p in range(passes):
        for v in (forth if p % 2 == 0 else back):
            end = [0.0, 0.0, 0.0]
            end[axis] = v
            rows.append([LINE] + end + [0, 0, 0, 0])
    return np.array(rows, dtype=np.float64)


def star(n, tolerance):
    """n spokes out of one hub and back: every other row ends at the hub."""
    rows = [[MOVE, 0.0, 0.0, 0.0, 0, 0, 0, 0]]
    for k in range(n):
        a = 2.0 * math.pi * (k % (n // 3 + 1)) / (n // 3 + 1)
        tip = [math.cos(a), math.sin(a) + (tolerance if k % 5 == 0 and math.isfinite(tolerance) else 0.0), 0.0]
        rows += [[LINE] + tip + [0, 0, 0, 0], [LINE, 0.0, 0.0, 0.0, 0, 0, 0, 0]]
    return np.array(rows, dtype=np.float64)


def check_rows(rows, tolerance):
    want = row_bits(reference_remove_duplicate_segments(rows, tolerance))
    got = path.remove_duplicate_segments(rows, tolerance)
    if not len(rows):
        assert got.shape == (0, 0)
        return
    assert row_bits(got) == want
    g = geometry(rows)
    g.cleanup(tolerance)
    assert row_bits(g.data) == want


# ---- tests ---------------------------------------------------------------------------------

@pytest.mark.slow
@pytest.mark.parametrize("tolerance", TOLERANCES)
def test_remove_duplicate_segments_matches_the_literal_method(tolerance):
    rng = np.random.default_rng(2400 + TOLERANCES.index(tolerance))
    for case in range(300):
        n = int(rng.integers(0, 3)) if case < 20 else int(rng.integers(3, 60 if case % 10 else 600))
        check_rows(random_rows(rng, n, tolerance), tolerance)


@pytest.mark.slow
@pytest.mark.parametrize("tolerance", [1e-6, 0.0, 0.01, 0.005, 0.02, -1.0, math.inf])
@pytest.mark.parametrize("axis", [0, 1, 2])
def test_remove_duplicate_segments_on_an_edge_drawn_back_and_forth(tolerance, axis):
    # Steps of 0.01 against tolerances of the step, half and twice it: the
    # neighbours of a row lie at the tolerance, give or take a rounding.
    check_rows(retraced_edge(2000, 0.01, axis, 3), tolerance)


@pytest.mark.slow
@pytest.mark.parametrize("tolerance", [1e-6, 0.0, 1e-3, math.inf])
def test_remove_duplicate_segments_on_a_star(tolerance):
    check_rows(star(3000, tolerance), tolerance)


@pytest.mark.slow
@pytest.mark.parametrize("scale", [1e10, 1e17, 1e300])
def test_remove_duplicate_segments_far_beside_the_tolerance(scale):
    # Coordinates so vast that their rounding spans more than the tolerance.
    rng = np.random.default_rng(int(math.log10(scale)))
    rows = random_rows(rng, 500, 1e-6)
    with np.errstate(over="ignore", invalid="ignore"):
        rows[:, 1:3] = scale + rows[:, 1:3] * scale * 2.0**-52
    for tolerance in (1e-6, 0.0, scale * 2.0**-50):
        check_rows(rows, tolerance)


def one_contour_per_subpath(passes, rng):
    """A closed contour of Lines, Arcs and Beziers drawn once per subpath,
    as repeated cutting passes do, each pass retracing a few of its own rows
    too: every row repeats a row of each earlier subpath, so their cells
    share one hash and one chain of the index (tags that collide, as many
    as there are passes), and only the repeats within a pass may go."""
    contour = random_rows(rng, 40, 1e-6)
    contour[:, 0] = np.where(np.isin(contour[:, 0], [ARC, BEZIER]), contour[:, 0], LINE)
    contour[0] = [MOVE, 0.0, 0.0, 0.0, 0, 0, 0, 0]
    contour[-1, 0], contour[-1, 1:] = LINE, [0.0, 0.0, 0.0, 0, 0, 0, 0]
    retraced = contour[rng.integers(1, len(contour), 8)]
    return np.vstack([contour if p % 3 else np.vstack([contour, retraced]) for p in range(passes)])


# One row drawn in two subpaths far apart, the rows of the second found in
# the same chain as the first's (the index once matched them across
# subpaths when their tags agreed); and the same as the first subpath.
def many_subpaths_two_lines():
    rows = np.zeros((101092, 8))
    rows[:, 0] = MOVE
    for k in (99500, 101091):  # after the Moves of subpaths 99500 and 101090
        rows[k, :2] = [LINE, 1.0]
    return rows


ACROSS_SUBPATHS = {
    "line-before-and-after-a-move": lambda: np.array([[LINE, 231425436.0, 0, 0, 0, 0, 0, 0],
                                                      [MOVE, 0, 0, 0, 0, 0, 0, 0],
                                                      [LINE, 231425436.0, 0, 0, 0, 0, 0, 0]]),
    "a-line-in-two-of-many-subpaths": many_subpaths_two_lines,
    "one-contour-per-subpath": lambda: one_contour_per_subpath(300, np.random.default_rng(2490)),
}


@pytest.mark.parametrize("tolerance", [1e-6, 0.0, 0.01, math.inf])
@pytest.mark.parametrize("case", ACROSS_SUBPATHS)
def test_remove_duplicate_segments_keeps_rows_that_repeat_another_subpath(case, tolerance):
    rows = ACROSS_SUBPATHS[case]()
    if case == "one-contour-per-subpath":
        check_rows(rows, tolerance)
        return
    # No row repeats one of its own subpath: all of them stay.
    assert np.array_equal(path.remove_duplicate_segments(rows, tolerance), rows)
    g = Geometry()
    g.data = rows
    g.cleanup(tolerance)
    assert np.array_equal(g.data, rows)


@pytest.mark.slow
@pytest.mark.parametrize("seed", range(12))
def test_remove_duplicates_matches_the_literal_method(seed):
    rng = np.random.default_rng(2450 + seed)
    for case in range(40):
        n = int(rng.integers(0, 3)) if case < 5 else int(rng.integers(3, 200 if case % 8 else 20_000))
        pool = np.concatenate([values_near_tolerance(rng, 1e-6, int(rng.integers(1, 30))),
                               [0.0, -0.0, math.nan, math.inf, -math.inf, 2.0**53, 2.0**53 + 1]])
        if case % 8 == 0:
            pool = np.concatenate([pool, rng.normal(0.0, 1.0, n // 2)])
        xy = pool[rng.integers(0, len(pool), (n, 2))]
        points = [(float(x), float(y)) for x, y in xy]
        assert point_bits(path.remove_duplicates(points)) == point_bits(reference_remove_duplicates(points))


def reference_remove_duplicates_by_key(points):
    """The same rule through a dict: -0.0 keyed as 0.0, a point holding NaN
    kept always."""
    kept, seen = [], set()
    for x, y in points:
        if math.isnan(x) or math.isnan(y):
            kept.append((x, y))
            continue
        key = (x + 0.0, y + 0.0)
        if key not in seen:
            seen.add(key)
            kept.append((x, y))
    return kept


@pytest.mark.slow
@pytest.mark.parametrize("seed", range(4))
def test_remove_duplicates_of_many_points_matches_the_literal_method(seed):
    # Past the count where the points are dealt into parts by hash: tens of
    # thousands of points, most of them repeats of a few or all distinct,
    # with -0.0, NaN and infinities among them.
    rng = np.random.default_rng(2470 + seed)
    for n, distinct in ((30_000, 50), (70_000, 35_000), (50_000, 50_000), (5000, 4000)):
        pool = np.concatenate([rng.normal(0.0, 1.0, distinct),
                               [0.0, -0.0, math.nan, math.inf, -math.inf, 2.0**53, 2.0**53 + 1]])
        xy = pool[rng.integers(0, len(pool), (n, 2))]
        points = [(float(x), float(y)) for x, y in xy]
        got = point_bits(path.remove_duplicates(points))
        assert got == point_bits(reference_remove_duplicates_by_key(points))
        if distinct <= 50:
            assert got == point_bits(reference_remove_duplicates(points))


# ---- gap closing where every subpath reaches beyond the tolerance ----------------------

def reference_close_gaps(rows, tolerance):
    """Gap closing as it stands for subpaths that all reach farther than the
    tolerance from their start: the last row of each range of at least two
    rows (row 0 and every Move but the first open one) whose end lies
    strictly within the tolerance of the end of its first row (3-D) is
    written again from its decoded form to end there; then a Move that is
    not row 0, does not follow a range so closed and lies within the
    tolerance of the previous row's end becomes a zero-length Line to it."""
    table = np.asarray(rows, dtype=np.float64).reshape(-1, 8)
    rows = table.tolist()
    if len(rows) < 2:
        return rows
    codes = type_codes(table[:, 0]).tolist()
    assert all(1 <= c <= 4 for c in codes)
    moves = [k for k, c in enumerate(codes) if c == MOVE]
    starts = [0] + moves[1:]
    tolerance_sq = tolerance * tolerance

    def gap_sq(a, b):
        dx, dy, dz = a[0] - b[0], a[1] - b[1], a[2] - b[2]
        return dx * dx + dy * dy + dz * dz

    copy = [list(r) for r in rows]
    after_closed = set()
    for begin, end in zip(starts, starts[1:] + [len(rows)]):
        if end - begin < 2:
            continue
        p, last, code = rows[begin][1:4], rows[end - 1], codes[end - 1]
        if tolerance_sq > gap_sq(p, last[1:4]):
            if code == ARC:
                params = [last[4], last[5], 1.0 if last[6] != 0.0 else 0.0, 0.0]
            elif code == BEZIER:
                params = last[4:8]
            else:
                params = [0.0] * 4
            copy[end - 1] = [float(code)] + p + params
            after_closed.add(end)
    out = [copy[0]]
    for k in range(1, len(copy)):
        prev = copy[k - 1][1:4]
        if codes[k] == MOVE and k not in after_closed and tolerance_sq > gap_sq(copy[k][1:4], prev):
            out.append([float(LINE)] + prev + [0.0] * 4)
        else:
            out.append(copy[k])
    return out


def reaching_rows(rng, tolerance):
    """Subpaths of a few rows that each reach far beyond the tolerance from
    their start, by an end point, by the far side of a nearly round Arc or
    by the loop of a Bezier, between rows that end a rounding step either
    side of the tolerance from the start or from the previous end; curve
    parameters and unused columns of every kind; rows before the first Move
    and ranges of a single row."""
    t = abs(tolerance) or 2.0**-20
    base = np.array([rng.choice([0.0, -7.5, 3.25, 1e6]), rng.choice([0.0, 0.5, -2e3]), rng.choice([0.0, 1.0])])
    far = 10.0 * t + 1.0
    steps = [0.0, -0.0, 0.5 * t, t, float(np.nextafter(t, 0.0)), float(np.nextafter(t, math.inf)), 2.0 * t]

    def near(q):
        offset = np.zeros(3)
        offset[rng.integers(0, 3)] = rng.choice(steps) * rng.choice([1.0, -1.0])
        return q + offset

    def curve(code, end, start):
        r = [rng.choice([code, code + 0.5])] + list(end) + [0.0] * 4
        if code == ARC:
            r[4:8] = [rng.choice([0.0, t, -2.0 * t]), rng.choice([0.0, t]),
                      rng.choice([0.0, 1.0, 0.5, -0.0, math.nan]), rng.choice([0.0, 9.0])]
        elif code == BEZIER:
            r[4:8] = list(start[:2] + rng.normal(0.0, t, 2)) + list(end[:2] + rng.normal(0.0, t, 2))
        else:
            r[4 + rng.integers(0, 4)] = rng.choice([0.0, 5.0])
        return r

    def reaching(start):
        """A row from `start` that reaches `far` from it, and where it ends."""
        kind = rng.integers(0, 3)
        if kind == 0:  # by its end
            direction = rng.normal(0.0, 1.0, 3)
            end = start + far * direction / np.linalg.norm(direction)
            return curve(rng.choice([LINE, ARC, BEZIER]), end, start), end
        if kind == 1:  # nearly round, the end a little short of the start either way
            clockwise = rng.random() < 0.5
            turn = -0.01 if clockwise else 0.01
            end = start + np.array([far * (1.0 - math.cos(turn)), far * math.sin(turn), 0.0])
            return [ARC] + list(end) + [far, 0.0, 1.0 if clockwise else 0.0, 0.0], end
        end = near(start)  # a loop out and back
        side = rng.choice([far, -far]) / 0.75
        return [BEZIER] + list(end) + [start[0], start[1] + side, end[0], end[1] + side], end

    rows, current = [], np.zeros(3)
    for r in range(int(rng.integers(1, 6))):
        if rng.random() < 0.15:  # a range of one row
            current = near(current)
            rows.append([MOVE] + list(current) + [0.0] * 4)
        if r == 0 and rng.random() < 0.2:  # rows before the first Move
            current = base + rng.normal(0.0, 1.0, 3)
            rows.append([LINE] + list(current) + [0.0] * 4)
            current = current + far
            rows.append([MOVE] + list(current) + [0.0] * 4)
        else:
            current = near(current) if rows and rng.random() < 0.7 else base + rng.normal(0.0, 3.0, 3)
            rows.append([MOVE] + list(current) + [0.0] * 4)
        p = np.array(rows[-1][1:4]) if r or len(rows) < 2 or rows[0][0] != LINE else np.array(rows[0][1:4])
        n = int(rng.integers(1, 6))
        reach_at = int(rng.integers(0, n))
        for k in range(n):
            if k == reach_at:
                row, current = reaching(current)
            else:
                end = near(p) if k == n - 1 else p + rng.normal(0.0, t, 3)
                row, current = curve(rng.choice([LINE, ARC, BEZIER]), end, current), end
            rows.append(row)
    return np.array(rows, dtype=np.float64)


@pytest.mark.slow
@pytest.mark.parametrize("tolerance", [0.5, 1e-6, 0.01, 1.0, 0.0, -0.5, 2.0**-20])
def test_close_gaps_of_subpaths_that_reach_beyond_the_tolerance(tolerance):
    rng = np.random.default_rng(2490 + int(abs(math.log2(abs(tolerance) or 1.0))))
    for case in range(300):
        rows = reaching_rows(rng, tolerance)
        want = row_bits(reference_close_gaps(rows, tolerance))
        assert row_bits(path.close_geometry_gaps(geometry(rows), tolerance).data) == want, case
        g = geometry(rows)
        g.close_gaps(tolerance)
        assert row_bits(g.data) == want, case
