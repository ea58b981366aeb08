"""Point arrays read in place and the float64 fast path of point lists,
held bit for bit to literal references: the shoelace as one sequential sum
relative to the first vertex, and the same array read row by row through
the sequence protocol."""

import math

import numpy as np
import pytest

from vardel.shape import polygon as P


def reference_area(x, y):
    """0.5 * the chain sum = (sum + x_i * y_(i+1)) - x_(i+1) * y_i, in index
    order, closing pair last, each vertex taken relative to the first: an
    accumulation (strictly sequential) of the interleaved terms, a - b being
    a + (-b) exactly."""
    n = len(x)
    if n < 3:
        return 0.0
    with np.errstate(all="ignore"):
        x, y = x - x[0], y - y[0]
    xn, yn = np.concatenate((x[1:], x[:1])), np.concatenate((y[1:], y[:1]))  # x_(i+1), y_(i+1)
    terms = np.empty(2 * n + 1)
    terms[0] = 0.0
    with np.errstate(all="ignore"):
        terms[1::2] = x * yn
        terms[2::2] = -(xn * y)
        return 0.5 * float(np.add.accumulate(terms)[-1])


def reference_perimeter(x, y):
    n = len(x)
    if n < 2:
        return 0.0
    total = 0.0
    for i in range(n):
        j = (i + 1) % n
        dx, dy = float(x[j] - x[i]), float(y[j] - y[i])
        total += math.sqrt(dx * dx + dy * dy)
    return total


def reference_bounds(x, y):
    if len(x) == 0:
        return (0.0, 0.0, 0.0, 0.0)
    lo_x = hi_x = float(x[0])
    lo_y = hi_y = float(y[0])
    for a, b in zip(x.tolist(), y.tolist()):
        if a < lo_x:
            lo_x = a
        if a > hi_x:
            hi_x = a
        if b < lo_y:
            lo_y = b
        if b > hi_y:
            hi_y = b
    return (lo_x, lo_y, hi_x, hi_y)


def same(a, b):
    """Equal bit for bit (the sign of zero included); a NaN equals a NaN,
    as the sign bit the hardware gives a NaN result depends on the operand
    order of the operation that made it, which the reference reorders."""
    a, b = np.array(a, dtype=float), np.array(b, dtype=float)
    a[np.isnan(a)] = math.nan
    b[np.isnan(b)] = math.nan
    return a.tobytes() == b.tobytes()


def identical(a, b):
    """Equal bit for bit, NaN payloads included."""
    return np.array(a, dtype=float).tobytes() == np.array(b, dtype=float).tobytes()


def random_points(rng, n):
    scale = (1e-300, 1e-5, 1.0, 1e3, 1e150, 1e300)[rng.integers(0, 6)]
    p = rng.normal(0.0, 1.0, (n, 2)) * scale
    if rng.integers(0, 4) == 0:
        p = np.round(p * rng.integers(1, 5)) / 4.0  # repeats and collinear points
    if n and rng.integers(0, 10) == 0:
        p[rng.integers(0, n), rng.integers(0, 2)] = (math.nan, math.inf, -math.inf, -0.0, 2.0**1023)[rng.integers(0, 5)]
    return p


def layouts(p):
    """The same points in several memory layouts."""
    yield np.ascontiguousarray(p)                      # packed: read in place
    yield np.asfortranarray(p)
    wide = np.zeros((len(p), 3))
    wide[:, :2] = p
    yield wide                                         # a third column
    yield np.ascontiguousarray(p[::-1])[::-1]          # negative strides
    raw = np.zeros(len(p) * 16 + 8, dtype=np.uint8)    # unaligned rows
    raw[1:1 + 16 * len(p)] = np.frombuffer(np.ascontiguousarray(p).tobytes(), dtype=np.uint8)
    yield np.frombuffer(raw, dtype=np.float64, count=2 * len(p), offset=1).reshape(-1, 2)


@pytest.mark.slow
def test_array_measures_match_the_literal_sums():
    rng = np.random.default_rng(8001)
    for case in range(100_000):
        p = random_points(rng, int(rng.integers(0, 40)))
        x, y = p[:, 0].copy(), p[:, 1].copy()
        a = np.ascontiguousarray(p)
        area = P.polygon_area_numpy(a)
        assert same(area, reference_area(x, y)), (case, p)
        # read in place or copied from any layout: the very same bits
        assert identical(area, P.polygon_area_numpy(np.asfortranarray(p))), (case, p)
        if case % 50 == 0:
            for arr in layouts(p):
                assert identical(P.polygon_area_numpy(arr), area), (case, p)
                assert same(P.polygon_perimeter_numpy(arr), reference_perimeter(x, y)), (case, p)
                assert same(P.polygon_bounds_numpy(arr), reference_bounds(x, y)), (case, p)


@pytest.mark.parametrize("n", [100_000, 3])
def test_large_packed_array(n):
    rng = np.random.default_rng(n)
    p = rng.normal(0.0, 1.0, (n, 2))
    assert same(P.polygon_area_numpy(p), reference_area(p[:, 0], p[:, 1]))
    assert same(P.point_in_polygon_numpy((0.1, 0.2), p), P.is_point_inside_polygon((0.1, 0.2), p.tolist()))


def reference_centroid(points, relative=True):
    """The centroid's three sums of cross_i = x_i * y_(i+1) - x_(i+1) * y_i
    in index order, closing pair last, each vertex relative to the first
    (relative=False: on the points as given), the first vertex added back
    where it is not zero; the vertex mean below an area of 1e-9."""
    n = len(points)
    if n == 0:
        return (0.0, 0.0)
    x0, y0 = points[0] if relative else (0.0, 0.0)
    local = [(x - x0, y - y0) for x, y in points]
    a = sx = sy = 0.0
    for i in range(n):
        (px, py), (qx, qy) = local[i], local[(i + 1) % n]
        cross = px * qy - qx * py
        a += cross
        sx += (px + qx) * cross
        sy += (py + qy) * cross
    a *= 0.5
    if abs(a) >= 1e-9:
        cx, cy = sx / (6.0 * a), sy / (6.0 * a)
        return (cx if x0 == 0.0 else cx + x0, cy if y0 == 0.0 else cy + y0)
    mx = my = 0.0
    for x, y in points:
        mx += x
        my += y
    return (mx / n, my / n)


def test_centroid_matches_the_literal_sums():
    rng = np.random.default_rng(8003)
    with np.errstate(all="ignore"):
        for case in range(3000):
            p = random_points(rng, int(rng.integers(0, 12)))
            if case % 2:
                p = p + rng.normal(0.0, 1.0, 2) * 10.0 ** rng.integers(0, 8)  # far from the origin
            points = [(float(x), float(y)) for x, y in p]
            assert same(P.get_polygon_centroid(points), reference_centroid(points)), (case, points)
            assert same(P.polygon_area_numpy(p), reference_area(p[:, 0], p[:, 1])), (case, points)
            if points:
                # With the first vertex at the origin, the sums on the points as given.
                at_origin = [(x - points[0][0], y - points[0][1]) for x, y in points]
                assert same(P.get_polygon_centroid(at_origin), reference_centroid(at_origin, relative=False))


POINT_LIST_FUNCTIONS = [
    lambda p: P.get_polygon_area(p),
    lambda p: P.get_polygon_perimeter(p),
    lambda p: P.get_polygon_bounds(p),
    lambda p: P.get_polygon_convex_hull(p),
    lambda p: P.get_polygon_centroid(p),
    lambda p: P.rotate_polygon(p, 30.0),
    lambda p: P.get_polygons_intersection(p, [(0.0, 0.0), (1.0, 0.0), (0.0, 1.0)]),
    lambda p: P.offset_polygon(p, 0.5),
]


def outcome(f, arg):
    try:
        return ("ok", f(arg))
    except Exception as e:  # noqa: BLE001 - the error itself is compared
        return ("error", type(e), str(e))


def flat(v):
    """A result with floats as their bits, for exact comparison."""
    if isinstance(v, float):
        return np.float64(v).tobytes()
    if isinstance(v, (list, tuple)):
        return [flat(i) for i in v]
    return v


@pytest.mark.slow
def test_float64_point_lists_read_as_their_rows():
    rng = np.random.default_rng(8002)
    for case in range(20_000):
        n = int(rng.integers(0, 12))
        p = random_points(rng, n)
        arr = p if case % 3 else np.asfortranarray(np.column_stack([p, p[:, :1]]))
        f = POINT_LIST_FUNCTIONS[case % len(POINT_LIST_FUNCTIONS)]
        assert flat(outcome(f, arr)) == flat(outcome(f, list(arr))), (case, arr)


class Rows(np.ndarray):
    """A subclass whose rows read otherwise than its memory."""

    def __iter__(self):
        return iter([(1.0, 2.0)] * len(self))


@pytest.mark.parametrize("arr", [
    np.zeros((3, 1)),                     # rows of one value: the point ValueError
    np.zeros((2, 0)),
    np.zeros((0, 1)),                     # no rows: an empty polygon
    np.zeros((0, 0)),
    np.arange(12.0).reshape(4, 3)[:, ::2],
    np.arange(8.0).reshape(4, 2).astype(">f8"),   # not native float64: the rows
    np.arange(8, dtype=np.float32).reshape(4, 2),
    np.arange(8.0).reshape(4, 2).view(Rows),
])
def test_point_list_edge_forms(arr):
    for f in POINT_LIST_FUNCTIONS:
        assert flat(outcome(f, arr)) == flat(outcome(f, list(arr)))


def test_point_list_error_keeps_its_text():
    with pytest.raises(ValueError, match="expected a sequence of 2 or 3 floats"):
        P.get_polygon_area(np.zeros((3, 1)))
