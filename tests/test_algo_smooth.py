"""Gaussian smoothing and resampling: vardel.algo.smooth."""

import math

import pytest

from vardel.algo import smooth


# ---- compute_gaussian_kernel ----------------------------------------------------------

@pytest.mark.parametrize("amount, size, sigma", [
    (0, 1, 0.0),
    (1, 3, 0.15),
    (-1, 3, 0.05),
    (20, 9, 1.1),    # r = ceil(3.3) = 4
    (100, 33, 5.1),
])
def test_kernel_size_and_sigma(amount, size, sigma):
    weights, got_sigma = smooth.compute_gaussian_kernel(amount)
    assert len(weights) == size
    assert got_sigma == pytest.approx(sigma, abs=1e-15)
    assert sum(weights) == pytest.approx(1.0, abs=1e-15)
    assert weights == weights[::-1]
    assert max(weights) == weights[size // 2]


def test_kernel_weights_follow_the_gaussian():
    weights, sigma = smooth.compute_gaussian_kernel(1)
    side = math.exp(-0.5 * (1.0 / sigma) ** 2)
    assert weights == pytest.approx([side / (1 + 2 * side), 1 / (1 + 2 * side), side / (1 + 2 * side)],
                                    rel=1e-15)
    assert smooth.compute_gaussian_kernel(0) == ([1.0], 0.0)


@pytest.mark.parametrize("amount", [-3, -5, -8])
def test_kernel_of_small_negative_amounts_is_one_weight(amount):
    weights, sigma = smooth.compute_gaussian_kernel(amount)
    assert weights == [1.0]
    assert sigma == pytest.approx(amount * 0.05 + 0.1) and sigma < 0


@pytest.mark.parametrize("amount", [-2, -9, -10, -1000, -2**31])
def test_amounts_without_a_kernel_are_refused(amount):
    # -2 makes sigma 0 (a weight 0 / 0), -9 and below a negative width.
    with pytest.raises(ValueError, match=f"^amount {amount} gives no Gaussian kernel"):
        smooth.compute_gaussian_kernel(amount)


def test_kernel_too_large_is_a_memory_error_naming_the_request():
    with pytest.raises(MemoryError, match=r"^gaussian kernel needs 644245097 weights at amount 2147483647; "
                                          r"the limit is 16777216$"):
        smooth.compute_gaussian_kernel(2**31 - 1)


@pytest.mark.parametrize("amount, error, prefix", [
    (2.5, TypeError, "argument 'amount': "),
    (None, TypeError, "argument 'amount': "),
    (2**31, OverflowError, ""),
])
def test_kernel_amount_conversion(amount, error, prefix):
    with pytest.raises(error) as info:
        smooth.compute_gaussian_kernel(amount)
    assert str(info.value).startswith(prefix)


# ---- smooth_sub_segment and smooth_circularly ---------------------------------------

LINE4 = [(0.0, 0.0, 1.0), (1.0, 0.0, 2.0), (2.0, 3.0, 3.0), (3.0, 0.0, 4.0)]
SQUARE4 = [(0.0, 0.0, 0.0), (1.0, 0.0, 1.0), (1.0, 1.0, 2.0), (0.0, 1.0, 3.0)]


@pytest.mark.parametrize("kernel, interior", [
    ([0.25, 0.5, 0.25], [(1.0, 0.75, 2.0), (2.0, 1.5, 3.0)]),
    # Indexes past the ends are clamped onto them.
    ([0.1, 0.2, 0.4, 0.2, 0.1], [(1.1, 0.6, 2.0), (1.9, 1.2, 3.0)]),
    # An even kernel has half-width floor((k - 1) / 2) = 0: it looks ahead.
    ([0.5, 0.5], [(1.5, 1.5, 2.0), (2.5, 1.5, 3.0)]),
    ([], [(0.0, 0.0, 2.0), (0.0, 0.0, 3.0)]),
])
def test_smooth_sub_segment_keeps_both_ends(kernel, interior):
    got = smooth.smooth_sub_segment(LINE4, kernel)
    assert got[0] == LINE4[0] and got[-1] == LINE4[-1]
    assert [c for p in got[1:-1] for c in p] == pytest.approx([c for p in interior for c in p], abs=1e-15)


@pytest.mark.parametrize("fn", [smooth.smooth_sub_segment, smooth.smooth_circularly])
@pytest.mark.parametrize("points", [[], [(1.0, 2.0, 3.0)], [(0.0, 0.0, 0.0), (4.0, 4.0, 4.0)]])
def test_short_inputs_come_back_as_copies(fn, points):
    assert fn(points, [0.25, 0.5, 0.25]) == points


def test_smooth_circularly_wraps_around_and_closes():
    got = smooth.smooth_circularly(SQUARE4, [0.25, 0.5, 0.25])
    assert got == [(0.25, 0.25, 0.0), (0.75, 0.25, 1.0), (0.75, 0.75, 2.0), (0.25, 0.75, 3.0),
                   (0.25, 0.25, 0.0)]


def test_smooth_circularly_with_a_kernel_longer_than_the_ring():
    ring = [(0.0, 0.0, 0.0), (7.0, 0.0, 0.0), (0.0, 14.0, 0.0)]
    got = smooth.smooth_circularly(ring, [1 / 7] * 7)
    # Point 0 gathers indexes -3 .. 3: three times point 0, twice 1 and 2.
    assert got[0][:2] == pytest.approx((2.0, 4.0))
    assert len(got) == 4 and got[-1] == got[0]
    assert smooth.smooth_circularly(ring, []) == [(0.0, 0.0, 0.0)] * 4


def test_point_lists_take_strict_3_tuples():
    with pytest.raises(ValueError, match="^expected tuple of length 3, but got tuple of length 2$"):
        smooth.smooth_sub_segment([(0.0, 0.0)], [1.0])
    with pytest.raises(TypeError, match="^argument 'points': "):
        smooth.smooth_circularly([[0.0, 0.0, 0.0]], [1.0])
    with pytest.raises(TypeError, match="^argument 'points': "):
        smooth.smooth_polyline("abc", 5, 30.0)
    with pytest.raises(TypeError, match="^argument 'kernel': "):
        smooth.smooth_circularly(SQUARE4, "abc")


# ---- resample_polyline --------------------------------------------------------------

TRIANGLE = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0)]


@pytest.mark.parametrize("points, spacing, closed, expected", [
    ([(0, 0, 0), (1, 0, 5)], 0.3, False,
     [(0, 0, 0), (0.25, 0, 0), (0.5, 0, 0), (0.75, 0, 0), (1, 0, 5)]),  # z of the piece's start
    (TRIANGLE, 10.0, True, TRIANGLE),  # point 0 is not repeated
    (TRIANGLE, 0.75, True,
     [(0, 0, 0), (0.5, 0, 0), (1, 0, 0), (1, 0.5, 0), (1, 1, 0), (0.5, 0.5, 0)]),
    (TRIANGLE, 1.0, False, TRIANGLE),  # a piece exactly as long gets no point
    ([(2, 3, 4)], 0.1, True, [(2, 3, 4)]),
    ([], 0.1, False, []),
    # Negative and NaN spacings insert nothing.
    (TRIANGLE, -1.0, True, TRIANGLE),
    (TRIANGLE, math.nan, False, TRIANGLE),
])
def test_resample_polyline(points, spacing, closed, expected):
    got = smooth.resample_polyline(points, spacing, closed)
    assert got == [tuple(float(v) for v in p) for p in expected]


def test_resample_counts():
    got = smooth.resample_polyline([(0.0, 0.0, 0.0), (10.0, 0.0, 0.0)], 0.3, False)
    assert len(got) == 35  # ceil(10 / 0.3) = 34 pieces
    square = [(0.0, 0.0, 0.0), (10.0, 0.0, 0.0), (10.0, 10.0, 0.0), (0.0, 10.0, 0.0)]
    assert len(smooth.resample_polyline(square, 0.3, True)) == 4 * 34
    assert len(smooth.resample_polyline(square, 0.3, False)) == 3 * 34 + 1


def test_resample_refuses_a_zero_spacing():
    for spacing in (0.0, -0.0):
        with pytest.raises(ValueError, match="^max_segment_length must not be 0$"):
            smooth.resample_polyline(TRIANGLE, spacing, False)


@pytest.mark.parametrize("points, spacing", [
    (TRIANGLE, 1e-300),
    ([(0.0, 0.0, 0.0), (1e300, 0.0, 0.0)], 1.0),
    ([(0.0, 0.0, 0.0), (math.inf, 0.0, 0.0)], 1.0),
])
def test_resample_beyond_the_limit_is_a_memory_error(points, spacing):
    with pytest.raises(MemoryError, match=r"^resampled polyline needs \d+ points at max_segment_length "
                                          r".*; the limit is 16777216$"):
        smooth.resample_polyline(points, spacing, False)


def test_resample_is_closed_is_required():
    with pytest.raises(TypeError):
        smooth.resample_polyline(TRIANGLE, 0.5)
    with pytest.raises(TypeError, match="^argument 'is_closed': "):
        smooth.resample_polyline(TRIANGLE, 0.5, 1)


# ---- smooth_polyline ----------------------------------------------------------------

SQUARE_CORNERS = [(0.0, 0.0), (10.0, 0.0), (10.0, 10.0), (0.0, 10.0)]
CLOSED_SQUARE = [(x, y, 0.0) for x, y in SQUARE_CORNERS + SQUARE_CORNERS[:1]]


def test_closed_square_keeps_its_corners():
    got = smooth.smooth_polyline(CLOSED_SQUARE, 20, 120.0)
    # sigma 1.1, spacing 0.275: 37 pieces per side, the first point repeated.
    assert len(got) == 4 * 37 + 1
    assert got[0] == got[-1] == (0.0, 0.0, 0.0)
    assert [p for p in got if p[:2] in SQUARE_CORNERS] == CLOSED_SQUARE
    # Runs between corners are straight, so every point stays on a side.
    for x, y, _ in got:
        assert min(abs(x), abs(x - 10), abs(y), abs(y - 10)) < 1e-12
    # ... but points near the corners have moved along it.
    assert got[1] != (10.0 / 37, 0.0, 0.0)


def test_closed_square_without_corners_is_smoothed_around():
    got = smooth.smooth_polyline(CLOSED_SQUARE, 20, 0.0)
    assert len(got) == 4 * 37 + 1 and got[-1] == got[0]
    assert not [p for p in got if p[:2] in SQUARE_CORNERS]
    # The corner is rounded inwards, symmetrically.
    assert got[0][0] == pytest.approx(got[0][1])
    assert 0.0 < got[0][0] < 1.0


def test_closed_square_given_as_closed_drops_the_last_point():
    # The last point is taken as the repeat of the first even when it is not.
    ring = CLOSED_SQUARE[:-1] + [(5.0, 5.0, 0.0)]
    assert smooth.smooth_polyline(ring, 20, 120.0, True) == \
        smooth.smooth_polyline(CLOSED_SQUARE[:-1] + [CLOSED_SQUARE[0]], 20, 120.0)


def test_open_polyline_keeps_its_ends_and_corners():
    ell = [(0.0, 0.0, 1.0), (5.0, 0.0, 2.0), (5.0, 5.0, 3.0)]
    got = smooth.smooth_polyline(ell, 20, 120.0)
    assert got[0] == ell[0] and got[-1] == ell[-1]
    assert ell[1] in got
    rounded = smooth.smooth_polyline(ell, 20, 60.0)  # the right angle is no corner now
    assert ell[1] not in rounded
    assert rounded[0] == ell[0] and rounded[-1] == ell[-1]


@pytest.mark.parametrize("gap, closed", [(0.5e-6, True), (1e-5, False)])
def test_closedness_is_read_from_the_ends(gap, closed):
    ring = CLOSED_SQUARE[:-1] + [(gap, 0.0, 0.0)]
    got = smooth.smooth_polyline(ring, 20, 120.0)
    # Open, the gap closes as a fourth side; closed, the ring ends on its
    # first point (the square's corners are fixed either way).
    assert len(got) == 4 * 37 + 1 and got[0] == ring[0]
    assert got[-1] == (ring[0] if closed else ring[-1])


def test_straight_vertices_measure_pi():
    # Rounding takes the cosine at some of these vertices a hair below -1;
    # measured as pi they are corners under a threshold above 180 degrees,
    # so nothing moves (the spacing needs no resampling).
    line = [(i * 0.1, i * 0.3, 0.0) for i in range(6)]
    assert smooth.smooth_polyline(line, 100, 181.0, False) == line
    # At exactly 180 degrees a straight vertex is no corner.
    assert smooth.smooth_polyline(line, 100, 180.0, False) != line


@pytest.mark.parametrize("points, amount", [
    (CLOSED_SQUARE, 0),
    (CLOSED_SQUARE, -3),   # a one-weight kernel
    (CLOSED_SQUARE, -8),
    (CLOSED_SQUARE[:2], 20),
    (CLOSED_SQUARE[:2], -9),  # two points never reach the kernel
    ([], 20),
])
def test_smooth_polyline_returns_copies(points, amount):
    assert smooth.smooth_polyline(points, amount, 30.0) == points


def test_smooth_polyline_amount_minus_one_smooths():
    got = smooth.smooth_polyline(CLOSED_SQUARE, -1, 0.0)  # sigma 0.05, spacing 0.1
    assert len(got) == 4 * 100 + 1 and got[0] != CLOSED_SQUARE[0]


@pytest.mark.parametrize("amount", [-2, -9, -100])
def test_smooth_polyline_refuses_amounts_without_a_kernel(amount):
    with pytest.raises(ValueError, match=f"^amount {amount} gives no Gaussian kernel"):
        smooth.smooth_polyline(CLOSED_SQUARE, amount, 30.0)


def test_smooth_polyline_conversions():
    with pytest.raises(TypeError, match="^argument 'amount': "):
        smooth.smooth_polyline(CLOSED_SQUARE, 2.5, 30.0)
    with pytest.raises(TypeError, match="^argument 'is_closed': "):
        smooth.smooth_polyline(CLOSED_SQUARE, 2, 30.0, 1)
    assert smooth.smooth_polyline(CLOSED_SQUARE, 20, 120.0, None) == \
        smooth.smooth_polyline(CLOSED_SQUARE, 20, 120.0)


def test_smooth_polyline_with_a_huge_extent_is_refused():
    with pytest.raises(MemoryError, match="^resampled polyline needs"):
        smooth.smooth_polyline([(0.0, 0.0, 0.0), (1e300, 0.0, 0.0), (1e300, 1.0, 0.0)], 20, 30.0)


def test_smooth_polyline_keeps_z_of_the_points_it_stands_for():
    ell = [(0.0, 0.0, 1.0), (5.0, 0.0, 2.0), (5.0, 5.0, 3.0)]
    got = smooth.smooth_polyline(ell, 20, 0.0)
    assert {z for _, _, z in got} == {1.0, 2.0, 3.0}
    assert [z for _, _, z in got] == sorted(z for _, _, z in got)
