import math

import numpy as np
import pytest

import vardel
import vardel.algo.minkowski as mk

I64_MAX = 2**63 - 1
I64_MIN = -(2**63)
UNIT_SQUARE = [(0, 0), (1, 0), (1, 1), (0, 1)]


def shoelace(poly):
    n = len(poly)
    return 0.5 * sum(poly[i][0] * poly[(i + 1) % n][1] - poly[(i + 1) % n][0] * poly[i][1] for i in range(n))


# --- module surface --------------------------------------------------------


def test_every_parameter_may_be_passed_by_name():
    assert mk.get_no_fit_polygon(tool=UNIT_SQUARE, subject=UNIT_SQUARE) == mk.get_no_fit_polygon(UNIT_SQUARE, UNIT_SQUARE)


# --- convex Minkowski sum --------------------------------------------------


@pytest.mark.parametrize(
    "poly_a, poly_b, expected",
    [
        (
            [(0, 0), (10, 0), (10, 10), (0, 10)],
            [(0, 0), (10, 0), (10, 10), (0, 10)],
            [[(0, 0), (20, 0), (20, 20), (0, 20)]],
        ),
        # Input order does not matter: the hull starts at the smallest point, counter-clockwise.
        ([(10, 10), (0, 0), (0, 10), (10, 0)], [(5, 5)], [[(5, 5), (15, 5), (15, 15), (5, 15)]]),
        # A triangle swept along a diagonal segment: a pentagon.
        ([(0, 0), (4, 0), (0, 4)], [(0, 0), (1, 1)], [[(0, 0), (4, 0), (5, 1), (1, 5), (0, 4)]]),
        # Only two sums, or collinear sums, span no area.
        ([(3, 3)], [(0, 0), (5, 0)], []),
        ([(0, 0), (1, 1)], [(0, 0), (2, 2), (5, 5)], []),
        ([], [(0, 0), (1, 0), (0, 1)], []),
        ([(0, 0), (1, 0), (0, 1)], [], []),
    ],
)
def test_minkowski_sum_convex(poly_a, poly_b, expected):
    result = mk.get_polygon_minkowski_sum_convex(poly_a, poly_b)
    assert result == expected
    assert all(type(v) is int for poly in result for pt in poly for v in pt)


def test_minkowski_sum_near_int64_limits_saturates():
    big = 2**62
    result = mk.get_polygon_minkowski_sum_convex([(0, 0), (big, 0), (0, big)], [(0, 0), (big, 0), (0, big)])
    # 2^63 does not fit int64: the hull's corners saturate to the largest int64.
    assert result == [[(0, 0), (I64_MAX, 0), (0, I64_MAX)]]
    low = mk.get_polygon_minkowski_sum_convex([(I64_MIN, I64_MIN), (0, I64_MIN), (I64_MIN, 0)], [(I64_MIN, 0)])
    assert low[0][0] == (I64_MIN, I64_MIN)


@pytest.mark.parametrize(
    "bad, exc, message",
    [
        ([(0.5, 0)], TypeError, "argument 'poly_a': "),
        ([[0, 0]], TypeError, "argument 'poly_a': "),
        ("ab", TypeError, "argument 'poly_a': "),
        ([(0, 0, 0)], ValueError, "expected tuple of length 2, but got tuple of length 3"),
        ([(2**63, 0)], OverflowError, ""),
    ],
)
def test_minkowski_sum_integer_point_list_errors(bad, exc, message):
    with pytest.raises(exc) as info:
        mk.get_polygon_minkowski_sum_convex(bad, [(0, 0)])
    assert str(info.value).startswith(message)
    if exc is not TypeError:
        assert "argument '" not in str(info.value)


def test_minkowski_sum_second_argument_error_names_poly_b():
    with pytest.raises(TypeError, match=r"^argument 'poly_b': "):
        mk.get_polygon_minkowski_sum_convex([(0, 0)], (p for p in [(0, 0)]))


# --- no-fit polygon --------------------------------------------------------


@pytest.mark.parametrize(
    "subject, tool, outline, area",
    [
        # Tool listed from (0, 0): the hull of subject minus tool, unshifted.
        (UNIT_SQUARE, UNIT_SQUARE, [(-1.0, -1.0), (1.0, -1.0), (1.0, 1.0), (-1.0, 1.0)], 4.0),
        # The same tool listed from (1, 1): the locus of that vertex is shifted by (1, 1).
        (UNIT_SQUARE, [(1, 1), (0, 1), (0, 0), (1, 0)], [(0.0, 0.0), (2.0, 0.0), (2.0, 2.0), (0.0, 2.0)], 4.0),
        # A 1x1 tool around a 2x2 subject.
        (
            [(0, 0), (2, 0), (2, 2), (0, 2)],
            UNIT_SQUARE,
            [(-1.0, -1.0), (2.0, -1.0), (2.0, 2.0), (-1.0, 2.0)],
            9.0,
        ),
        # A triangular tool cuts one corner: a pentagon.
        (
            UNIT_SQUARE,
            [(0, 0), (1, 0), (0, 1)],
            [(-1.0, 0.0), (0.0, -1.0), (1.0, -1.0), (1.0, 1.0), (-1.0, 1.0)],
            3.5,
        ),
    ],
)
def test_no_fit_polygon_outline_and_area(subject, tool, outline, area):
    result = mk.get_no_fit_polygon(subject, tool)
    assert result == [outline]
    assert all(type(v) is float for pt in result[0] for v in pt)
    assert shoelace(result[0]) == pytest.approx(area)


def test_no_fit_polygon_accepts_flexible_points():
    as_lists = [[0, 0], [1, 0], [1, 1], [0, 1]]
    as_3d = [(0.0, 0.0, 9.0), (1.0, 0.0, 9.0), (1.0, 1.0, 9.0), (0.0, 1.0, 9.0)]
    expected = mk.get_no_fit_polygon(UNIT_SQUARE, UNIT_SQUARE)
    assert mk.get_no_fit_polygon(as_lists, as_3d) == expected
    assert mk.get_no_fit_polygon(np.array(as_lists, dtype=float), UNIT_SQUARE) == expected


@pytest.mark.parametrize(
    "subject, expected",
    [
        # 2.7 integer units truncate toward zero to 2 (rounding would give 3).
        ([(0, 0), (2.7e-7, 0), (0, 2.7e-7)], [(0.0, 0.0), (2e-7, 0.0), (0.0, 2e-7)]),
        ([(0, 0), (-2.7e-7, 0), (0, -2.7e-7)], [(-2e-7, 0.0), (0.0, -2e-7), (0.0, 0.0)]),
    ],
)
def test_no_fit_polygon_truncates_to_integer_units(subject, expected):
    assert mk.get_no_fit_polygon(subject, [(0, 0)]) == [expected]


@pytest.mark.parametrize(
    "subject, tool",
    [([], UNIT_SQUARE), (UNIT_SQUARE, []), ([(0, 0), (1, 1)], [(0, 0)]), ([(0, 0), (1, 0), (2, 0)], [(0, 0)])],
)
def test_no_fit_polygon_degenerate_is_empty(subject, tool):
    assert mk.get_no_fit_polygon(subject, tool) == []


def test_no_fit_polygon_nan_coordinates_become_zero():
    assert mk.get_no_fit_polygon([(0, 0), (1, 0), (0, 1)], [(math.nan, math.nan)]) == [
        [(0.0, 0.0), (1.0, 0.0), (0.0, 1.0)]
    ]


@pytest.mark.parametrize("v", [math.inf, -math.inf, 1e300, -1e300])
def test_no_fit_polygon_extreme_coordinates_stay_finite(v):
    # Coordinates beyond the int64 range saturate; the tool's negation and the
    # shift must not overflow either.
    for subject, tool in [([(v, 0), (0, v), (0, 0)], UNIT_SQUARE), (UNIT_SQUARE, [(v, v), (0, v), (v, 0)])]:
        result = mk.get_no_fit_polygon(subject, tool)
        assert all(math.isfinite(c) and abs(c) <= I64_MAX / 1e7 + 1 for poly in result for pt in poly for c in pt)


@pytest.mark.parametrize(
    "subject, tool, message",
    [
        ("ab", UNIT_SQUARE, "argument 'subject': "),
        # Both bad: parameters are converted in order, so subject fails first.
        ("ab", 5, "argument 'subject': "),
        (UNIT_SQUARE, [(0, 0), "x"], "argument 'tool': "),
        (UNIT_SQUARE, 5, "argument 'tool': "),
    ],
)
def test_no_fit_polygon_point_list_errors(subject, tool, message):
    with pytest.raises(TypeError) as info:
        mk.get_no_fit_polygon(subject, tool)
    assert str(info.value).startswith(message)


def test_no_fit_polygon_short_point_is_value_error():
    with pytest.raises(ValueError, match="expected a sequence of 2 or 3 floats"):
        mk.get_no_fit_polygon([[1]], UNIT_SQUARE)


# --- inner-fit polygon -----------------------------------------------------


@pytest.mark.parametrize(
    "outer, inner, expected",
    [
        (
            [(0, 0), (10, 0), (10, 5), (0, 5)],
            [(1, 1), (3, 1), (3, 2), (1, 2)],
            [[(-1.0, -1.0), (7.0, -1.0), (7.0, 3.0), (-1.0, 3.0)]],
        ),
        # Only the bounding boxes count, not the shapes or point order.
        ([(10, 5), (0, 0)], [(2, 1), (3, 2), (1, 1)], [[(-1.0, -1.0), (7.0, -1.0), (7.0, 3.0), (-1.0, 3.0)]]),
        # Equal boxes: a degenerate rectangle of four equal points.
        ([(1, 1), (3, 3)], [(5, 5), (7, 7)], [[(-4.0, -4.0)] * 4]),
        # Inner larger than outer.
        ([(0, 0), (1, 1)], [(0, 0), (2, 0.5)], []),
        ([(0, 0), (1, 1)], [(0, 0), (0.5, 2)], []),
        # Wider by less than the tolerance: passes the size test, then the corners cross.
        ([(0, 0), (1, 1)], [(0, 0), (1 + 5e-10, 1)], []),
        ([], [(0, 0)], []),
        ([(0, 0)], [], []),
    ],
)
def test_inner_fit_polygon(outer, inner, expected):
    assert mk.get_inner_fit_polygon(outer, inner) == expected


def test_inner_fit_polygon_argument_errors():
    with pytest.raises(TypeError, match=r"^argument 'inner': "):
        mk.get_inner_fit_polygon(UNIT_SQUARE, "abc")


# --- input scale -----------------------------------------------------------


@pytest.mark.parametrize(
    "args, kwargs, expected",
    [
        (([],), {}, 214748364.70000002),
        (([[(0, 0), (100, -250)]],), {}, 214748364.70000002 / 250),
        (([[(0.5, 0.5)]],), {"max_int": 100}, 10.0),
        (([[(-1, 1)], [(0.25, -0.75)]],), {}, 214748364.70000002),
        # NaN coordinates are passed over; other polygons still count.
        (([[(math.nan, 5.0)], [(2.0, math.nan)]],), {}, 214748364.70000002 / 5),
        (([np.array([[0.0, 0.0], [3.0, -40.0]])], 1000), {}, 100.0 / 40),
        (([[(math.inf, 0)]],), {}, 0.0),
    ],
)
def test_calculate_input_scale(args, kwargs, expected):
    result = mk.calculate_input_scale(*args, **kwargs)
    assert type(result) is float
    assert result == expected


def test_calculate_input_scale_converts_max_int_first():
    # Both arguments are bad: the error is max_int's, with its prefix.
    with pytest.raises(TypeError, match=r"^argument 'max_int': "):
        mk.calculate_input_scale([[(0, 0), "x"]], max_int=1.5)
    with pytest.raises(TypeError, match=r"^argument 'max_int': "):
        mk.calculate_input_scale([], None)
    with pytest.raises(OverflowError):
        mk.calculate_input_scale([], 2**63)


def test_calculate_input_scale_polygon_errors_have_no_prefix():
    with pytest.raises(TypeError) as info:
        mk.calculate_input_scale([[(0, 0), "x"]])
    assert str(info.value) == "polygon elements must be (x, y) tuples or numpy array"


# --- convolutions ----------------------------------------------------------


@pytest.mark.parametrize(
    "a1, a2, b1, b2, expected",
    [
        ((0, 0), (1, 0), (0, 0), (0, 1), [(0, 1), (0, 0), (1, 0), (1, 1)]),
        ((5, -3), (7, 2), (-1, 4), (10, 10), [(15, 7), (4, 1), (6, 6), (17, 12)]),
        # Sums past the int64 limits saturate instead of wrapping.
        ((I64_MAX, I64_MIN), (0, 0), (1, -1), (0, 0), [(I64_MAX, I64_MIN), (I64_MAX, I64_MIN), (1, -1), (0, 0)]),
    ],
)
def test_convolve_two_segments(a1, a2, b1, b2, expected):
    result = mk.convolve_two_segments(a1, a2, b1, b2)
    assert result == expected
    assert all(type(v) is int for pt in result for v in pt)


@pytest.mark.parametrize(
    "args, exc, message",
    [
        (([0, 0], (1, 0), (0, 0), (0, 1)), TypeError, "argument 'a1': "),
        (((0, 0), (1, 0), (0, 0.5), (0, 1)), TypeError, "argument 'b1': "),
        (((0, 0), (1, 0), (0, 0), (0, 1, 2)), ValueError, "expected tuple of length 2, but got tuple of length 3"),
    ],
)
def test_convolve_two_segments_errors(args, exc, message):
    with pytest.raises(exc) as info:
        mk.convolve_two_segments(*args)
    assert str(info.value).startswith(message)


def test_convolve_point_sequences_pairs_every_closed_edge():
    seq_a = [(0, 0), (10, 0), (0, 10)]
    seq_b = [(0, 0), (1, 0), (1, 1), (0, 1)]
    result = mk.convolve_point_sequences(seq_a, seq_b)
    assert len(result) == 12
    # Edge 0 of each sequence is its closing edge (last point to first).
    assert result[0] == [(0, 10), (0, 11), (0, 1), (0, 0)]
    assert result[1] == mk.convolve_two_segments((0, 10), (0, 0), (0, 0), (1, 0))
    # seq_a's edge index varies slowest.
    assert result[4] == mk.convolve_two_segments((0, 0), (10, 0), (0, 1), (0, 0))
    assert result[11] == mk.convolve_two_segments((10, 0), (0, 10), (1, 1), (0, 1))


def test_convolve_point_sequences_two_point_sequences_go_there_and_back():
    result = mk.convolve_point_sequences([(0, 0), (2, 0)], [(0, 0), (0, 3)])
    assert result == [
        [(2, 0), (2, 3), (0, 3), (0, 0)],
        [(2, 3), (2, 0), (0, 0), (0, 3)],
        [(0, 0), (0, 3), (2, 3), (2, 0)],
        [(0, 3), (0, 0), (2, 0), (2, 3)],
    ]


@pytest.mark.parametrize(
    "seq_a, seq_b",
    [([(0, 0)], [(0, 0), (1, 0), (1, 1)]), ([(0, 0), (1, 0), (1, 1)], [(5, 5)]), ([], [])],
)
def test_convolve_point_sequences_short_is_empty(seq_a, seq_b):
    assert mk.convolve_point_sequences(seq_a, seq_b) == []


def test_convolve_point_sequences_errors():
    with pytest.raises(TypeError, match=r"^argument 'seq_b': "):
        mk.convolve_point_sequences([(0, 0), (1, 0)], [(0, 0), (1.0, 0)])
    with pytest.raises(TypeError, match=r"^argument 'seq_a': "):
        mk.convolve_point_sequences("ab", [(0, 0), (1, 0)])


# --- refused sizes ----------------------------------------------------------


def ring(n, radius):
    return [(radius * math.cos(2 * math.pi * k / n), radius * math.sin(2 * math.pi * k / n)) for k in range(n)]


def int_ring(n, radius):
    return [(int(x), int(y)) for x, y in ring(n, radius)]


@pytest.mark.parametrize("call, message", [
    # Beyond the exact range every sum is formed: refused before any is.
    (lambda: mk.get_no_fit_polygon(ring(100000, 100.0), ring(100000, 100.0)),
     "minkowski sum needs 10000000000 points (100000 x 100000 sums); the limit is 16777216"),
    (lambda: mk.get_polygon_minkowski_sum_convex(int_ring(4097, 2.0**60), int_ring(4096, 2.0**60)),
     "minkowski sum needs 16781312 points (4097 x 4096 sums); the limit is 16777216"),
    (lambda: mk.convolve_point_sequences([(k, k) for k in range(10000)], [(k, -k) for k in range(10000)]),
     "convolution needs 400000000 points (10000 x 10000 quadrilaterals); the limit is 16777216"),
    (lambda: mk.convolve_point_sequences([(k, k) for k in range(2049)], [(k, -k) for k in range(2048)]),
     "convolution needs 16785408 points (2049 x 2048 quadrilaterals); the limit is 16777216"),
])
def test_pairwise_counts_beyond_the_cap_are_refused(call, message):
    with pytest.raises(MemoryError) as info:
        call()
    assert str(info.value) == message


def test_pairwise_counts_in_the_exact_range_are_not_refused():
    # Within the exact range only sums along the merged hull edges are formed,
    # however many points the inputs have: a convex ring plus itself is the
    # ring's hull doubled.
    small = int_ring(100000, 1000.0)
    [hull] = mk.get_polygon_minkowski_sum_convex(small, [(0, 0)])
    assert mk.get_polygon_minkowski_sum_convex(small, small) == [[(2 * x, 2 * y) for x, y in hull]]


def test_registered_under_dotted_name():
    import sys

    assert sys.modules["vardel.algo.minkowski"] is vardel.algo.minkowski
