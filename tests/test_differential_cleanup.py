"""Duplicate segments and duplicate points against literal references: every
drawing row compared with every kept row of its subpath, every point with
every point kept so far.

The inputs are seeded and rich in what the indexes of the library could get
wrong: repeats at exactly the tolerance and a rounding step either side of
it, values on and beside the cell boundaries of any power-of-two grid, many
rows sharing one coordinate, coordinates vast beside the tolerance, NaN,
infinities, -0.0, tolerances of 0, below 0, tiny, vast and infinite, empty
and single-row inputs. Results are held to the references bit for bit.
"""

import math
import struct

import numpy as np
import pytest

from vardel import path

from helpers import ARC, BEZIER, LINE, MOVE, geometry

pytestmark = pytest.mark.slow

TOLERANCES = [1e-6, 0.0, -0.0, -1e-6, -math.inf, 2.0**-20, 0.25, 1.0, 0.01, 5e-324, 1e-300,
              1e300, 1e308, math.inf, math.nan]


# ---- literal references ---------------------------------------------------------------

def type_code(v):
    """The row's type column as the decoding reads it: truncated, saturated, NaN 0."""
    if math.isnan(v):
        return 0
    return int(max(-2.0**31, min(2.0**31 - 1, v)))


class KeptRows:
    """The kept drawing rows of a subpath: kind, start, end and parameters."""

    def __init__(self, capacity):
        self.values = np.empty((max(capacity, 1), 11))
        self.count = 0

    def add(self, values):
        self.values[self.count] = values
        self.count += 1

    def any_retraced_by(self, here, tolerance):
        k = self.values[:self.count]
        with np.errstate(invalid="ignore", over="ignore"):
            d = np.abs(k[:, 1:] - here[1:])
            match = (k[:, 0] == here[0]) & np.all(d[:, :6] <= tolerance, axis=1)
            if here[0] == 3:  # i, j within; the flag strictly within
                match &= (d[:, 6] <= tolerance) & (d[:, 7] <= tolerance) & (d[:, 8] < tolerance)
            elif here[0] == 4:  # c1x, c1y, c2x within; c2y strictly within
                match &= np.all(d[:, 6:9] <= tolerance, axis=1) & (d[:, 9] < tolerance)
        return bool(match.any())


def reference_remove_duplicate_segments(rows, tolerance):
    rows = [list(r) for r in rows]
    out, kept = [], KeptRows(len(rows))
    current, resume_at = [0.0, 0.0, 0.0], None
    for r in rows:
        code = type_code(r[0])
        assert 1 <= code <= 4
        start, current = current, r[1:4]
        if code == MOVE:
            kept.count, resume_at = 0, None
            out.append(r)
            continue
        if code == ARC:
            params = [r[4], r[5], 1.0 if r[6] != 0.0 else 0.0, 0.0]
        elif code == BEZIER:
            params = r[4:8]
        else:
            params = [0.0] * 4
        here = np.array([code] + start + current + params, dtype=np.float64)
        if kept.any_retraced_by(here, tolerance):
            resume_at = current
            continue
        if resume_at is not None:
            out.append([MOVE] + resume_at + [0.0] * 4)
            resume_at = None
        kept.add(here)
        out.append(r)
    return out


def reference_remove_duplicates(points):
    kept = []
    kx, ky = np.empty(len(points)), np.empty(len(points))
    for x, y in points:
        n = len(kept)
        if not np.any((kx[:n] == x) & (ky[:n] == y)):
            kx[n], ky[n] = x, y
            kept.append((x, y))
    return kept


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

@pytest.mark.parametrize("tolerance", TOLERANCES)
def test_remove_duplicate_segments_matches_the_literal_method(tolerance):
    rng = np.random.default_rng(2400 + TOLERANCES.index(tolerance))
    for case in range(300):
        n = int(rng.integers(0, 3)) if case < 20 else int(rng.integers(3, 60 if case % 10 else 600))
        check_rows(random_rows(rng, n, tolerance), tolerance)


@pytest.mark.parametrize("tolerance", [1e-6, 0.0, 0.01, 0.005, 0.02, -1.0, math.inf])
@pytest.mark.parametrize("axis", [0, 1, 2])
def test_remove_duplicate_segments_on_an_edge_drawn_back_and_forth(tolerance, axis):
    # Steps of 0.01 against tolerances of the step, half and twice it: the
    # neighbours of a row lie at the tolerance, give or take a rounding.
    check_rows(retraced_edge(2000, 0.01, axis, 3), tolerance)


@pytest.mark.parametrize("tolerance", [1e-6, 0.0, 1e-3, math.inf])
def test_remove_duplicate_segments_on_a_star(tolerance):
    check_rows(star(3000, tolerance), tolerance)


@pytest.mark.parametrize("scale", [1e10, 1e17, 1e300])
def test_remove_duplicate_segments_far_beside_the_tolerance(scale):
    # Coordinates so vast that their rounding spans more than the tolerance.
    rng = np.random.default_rng(int(math.log10(scale)))
    rows = random_rows(rng, 500, 1e-6)
    with np.errstate(over="ignore", invalid="ignore"):
        rows[:, 1:3] = scale + rows[:, 1:3] * scale * 2.0**-52
    for tolerance in (1e-6, 0.0, scale * 2.0**-50):
        check_rows(rows, tolerance)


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
