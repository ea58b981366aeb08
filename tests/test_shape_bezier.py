import math

import numpy as np
import pytest

import vardel
from vardel.shape import bezier


# The arch from (0, 0) to (1, 0) with controls (0, 1) and (1, 1); its top is
# (0.5, 0.75) at t = 0.5.
ARCH = ((0.0, 0.0), (0.0, 1.0), (1.0, 1.0), (1.0, 0.0))
ARCH3 = tuple((x, y, 0.0) for x, y in ARCH)
# A strongly curved curve that no coarse subdivision makes flat.
BULGE = ((0.0, 0.0), (0.0, 10.0), (10.0, 10.0), (10.0, 0.0))


def bernstein(p0, p1, p2, p3, t):
    """The curve point in the library's documented evaluation order."""
    u = 1.0 - t
    w0, w1, w2, w3 = u * (u * u), ((u * u) * 3) * t, (u * 3) * (t * t), (t * t) * t
    return tuple(w3 * d + (w2 * c + (w1 * b + w0 * a)) for a, b, c, d in zip(p0, p1, p2, p3))


def assert_chained(pairs):
    for prev, cur in zip(pairs, pairs[1:]):
        assert cur[0] == prev[1]


# ---- evaluation, splitting, quadratic --------------------------------------------

@pytest.mark.parametrize("t, expected", [
    (0.5, (0.5, 0.75)),
    (0.0, ARCH[0]),
    (1.0, ARCH[3]),
    (2.0, (-4.0, -6.0)),  # not clamped: extrapolates along the cubic
])
def test_point_at(t, expected):
    assert bezier.get_bezier_point_at(*ARCH, t) == expected


def test_point_at_follows_the_documented_order_and_hits_the_ends_exactly():
    pts = ((0.1, 0.7), (1.3, -2.9), (3.7, 5.3), (4.9, 0.3))
    for t in (0.1, 0.3, 1 / 3, 0.7, 0.9):
        assert bezier.get_bezier_point_at(*pts, t) == bernstein(*pts, t)
    assert bezier.get_bezier_point_at(*pts, 0.0) == pts[0]
    assert bezier.get_bezier_point_at(*pts, 1.0) == pts[3]


def test_split_at_half():
    assert bezier.split_bezier(*ARCH, 0.5) == (
        ((0.0, 0.0), (0.0, 0.5), (0.25, 0.75), (0.5, 0.75)),
        ((0.5, 0.75), (0.75, 0.75), (1.0, 0.5), (1.0, 0.0)),
    )


def test_split_parts_trace_the_curve():
    pts = ((0.1, 0.7), (1.3, -2.9), (3.7, 5.3), (4.9, 0.3))
    left, right = bezier.split_bezier(*pts, 0.3)
    assert left[0] == pts[0] and right[3] == pts[3] and left[3] == right[0]
    for s in (0.25, 0.5, 0.75):
        assert bezier.get_bezier_point_at(*left, s) == pytest.approx(bezier.get_bezier_point_at(*pts, 0.3 * s))
        assert bezier.get_bezier_point_at(*right, s) == pytest.approx(
            bezier.get_bezier_point_at(*pts, 0.3 + 0.7 * s))


def test_cubic_to_quadratic_control_ignores_the_end():
    p0, c, p3 = bezier.convert_cubic_bezier_to_quadratic(*ARCH)
    assert (p0, p3) == (ARCH[0], ARCH[3])
    assert c == (1.0 * 0.42857142857142855, 0.42857142857142855 + 0.42857142857142855)
    assert c == pytest.approx((3 / 7, 6 / 7))
    moved = bezier.convert_cubic_bezier_to_quadratic(*ARCH[:3], (50.0, -20.0))
    assert moved[1] == c and moved[2] == (50.0, -20.0)


# ---- bounds and rect crossings -------------------------------------------------------

@pytest.mark.parametrize("pts, expected", [
    (ARCH, (0.0, 0.0, 1.0, 0.75)),
    (((0.0, 0.0), (2.0, 1.0), (2.0, 2.0), (0.0, 3.0)), (0.0, 0.0, 1.5, 3.0)),  # x bulges to 1.5
    (((1.0, 2.0), (1.0, 2.0), (1.0, 2.0), (1.0, 2.0)), (1.0, 2.0, 1.0, 2.0)),  # a single point
    (((0.0, 0.0), (math.nan, 1.0), (1.0, 1.0), (1.0, 0.0)), (0.0, 0.0, 1.0, 0.75)),  # NaN passed over
])
def test_bounds(pts, expected):
    assert bezier.get_bezier_bounds(*pts) == pytest.approx(expected)


STRAIGHT = ((-1.0, 0.5), (0.0, 0.5), (1.0, 0.5), (2.0, 0.5))
UNIT = (0.0, 0.0, 1.0, 1.0)


@pytest.mark.parametrize("pts, rect, expected", [
    (((0.2, 0.2), (0.3, 0.8), (0.7, 0.8), (0.8, 0.2)), UNIT, [0.0, 1.0]),  # wholly inside
    (STRAIGHT, UNIT, [0.0, round(1 / 3, 12), round(2 / 3, 12), 1.0]),  # y edges give nothing
    (((0.0, 0.0), (0.0, 1.0), (1.0, 1.0), (1.0, 0.0)), (0.0, 0.0, 1.0, 0.75), [0.0, 0.5, 1.0]),  # tangent once
    (((5.0, 5.0), (6.0, 5.0), (7.0, 6.0), (8.0, 8.0)), UNIT, [0.0, 1.0]),  # far away
])
def test_rect_intersections(pts, rect, expected):
    ts = bezier.get_bezier_rect_intersections(*pts, rect)
    assert ts == expected
    assert ts == sorted(set(ts))


def test_rect_intersections_keep_a_negative_zero_start_in_place_of_zero():
    ts = bezier.get_bezier_rect_intersections((0.0, 0.5), (1.0, 0.5), (2.0, 0.5), (3.0, 0.5), UNIT)
    assert ts == [0.0, round(1 / 3, 12), 1.0]
    assert math.copysign(1.0, ts[0]) == -1.0


def test_rect_intersections_find_three_crossings_of_one_edge():
    # y(t) crosses y = 0.5 three times: an S-shaped wave through the rect.
    pts = ((0.0, 0.0), (0.3, 2.0), (0.7, -1.0), (1.0, 1.0))
    ts = bezier.get_bezier_rect_intersections(*pts, (-1.0, 0.5, 2.0, 5.0))
    inner = ts[1:-1]
    assert len(inner) == 3
    for t in inner:
        assert bezier.get_bezier_point_at(*pts, t)[1] == pytest.approx(0.5, abs=1e-9)


def test_clip_straight_curve_to_the_middle_third():
    (piece,) = bezier.clip_bezier_with_rect(*STRAIGHT, UNIT)
    assert piece[0] == pytest.approx((0.0, 0.5)) and piece[3] == pytest.approx((1.0, 0.5))
    for s in (0.25, 0.5, 0.75):
        assert bezier.get_bezier_point_at(*piece, s) == pytest.approx((s, 0.5))


@pytest.mark.parametrize("pts, expected", [
    (((2.0, 2.0), (3.0, 2.0), (3.0, 3.0), (2.0, 3.0)), []),
    (((0.2, 0.2), (0.3, 0.8), (0.7, 0.8), (0.8, 0.2)), [((0.2, 0.2), (0.3, 0.8), (0.7, 0.8), (0.8, 0.2))]),
])
def test_clip_outside_and_inside(pts, expected):
    assert bezier.clip_bezier_with_rect(*pts, UNIT) == expected


def test_clip_curve_that_leaves_and_returns_gives_two_pieces_in_order():
    pts = ((0.1, 0.0), (0.1, 1.0), (0.9, 1.0), (0.9, 0.0))  # peaks at y = 0.75 above the rect
    first, second = bezier.clip_bezier_with_rect(*pts, (0.0, 0.0, 1.0, 0.5))
    assert first[0] == pts[0] and second[3] == pts[3]
    assert first[3][1] == pytest.approx(0.5) and second[0][1] == pytest.approx(0.5)
    assert first[3][0] < second[0][0]


# ---- containment -------------------------------------------------------------------------

BIG_SQUARE = [(-1.0, -1.0), (2.0, -1.0), (2.0, 2.0), (-1.0, 2.0)]
# Holds the whole arch, but not the corner (0, 0.75) of its bounding box.
NOTCHED = [(-0.1, -0.1), (1.1, -0.1), (1.1, 0.9), (0.3, 0.9), (-0.1, 0.3)]
LEFT_HALF = [(-1.0, -1.0), (0.5, -1.0), (0.5, 2.0), (-1.0, 2.0)]
RIGHT_HALF = [(0.5, -1.0), (2.0, -1.0), (2.0, 2.0), (0.5, 2.0)]


@pytest.mark.parametrize("polygons, expected", [
    ([], False),
    ([BIG_SQUARE], True),
    ([NOTCHED], False),
    ([LEFT_HALF, RIGHT_HALF], True),  # every probe in one of them
    ([LEFT_HALF], False),
    ([np.array(BIG_SQUARE)], True),
])
def test_inside_polygons(polygons, expected):
    assert bezier.is_bezier_inside_polygons(*ARCH, polygons) is expected


def test_inside_polygons_reads_points_flexibly_and_polygons_without_prefix():
    assert bezier.is_bezier_inside_polygons([0, 0], (0.0, 1.0, 9.0), np.array([1.0, 1.0]), (1.0, 0.0),
                                            [BIG_SQUARE]) is True
    with pytest.raises(TypeError) as info:
        bezier.is_bezier_inside_polygons(*ARCH, 5)
    assert not str(info.value).startswith("argument")
    with pytest.raises(TypeError, match="polygon elements must be"):
        bezier.is_bezier_inside_polygons(*ARCH, [[(0.0, 0.0), "x"]])


# ---- fixed-step sampling -----------------------------------------------------------------

def test_linearize_counts_and_ends():
    assert bezier.linearize_bezier(*ARCH3, 0) == []
    assert bezier.linearize_bezier(*ARCH, 1) == [((0.0, 0.0, 0.0), (1.0, 0.0, 0.0))]  # 2-tuples: z = 0
    pairs = bezier.linearize_bezier(*ARCH3, 7)
    assert len(pairs) == 7
    assert pairs[0][0] == ARCH3[0] and pairs[-1][1] == ARCH3[3]
    assert_chained(pairs)
    assert pairs[3][1] == bernstein(*ARCH3, 4 / 7)


def test_linearize_refuses_counts_it_cannot_hold():
    with pytest.raises(MemoryError):
        bezier.linearize_bezier(*ARCH3, 2**63)
    with pytest.raises(OverflowError) as info:
        bezier.linearize_bezier(*ARCH3, -1)
    assert not str(info.value).startswith("argument")


@pytest.mark.parametrize("row, max_seg_length, count", [
    ([4, 3, 0, 0, 1, 0, 2, 0], 1.0, 3),
    ([4, 10, 0, 0, 2, 0, 7, 0], 3.0, 4),  # ceil(10 / 3)
    ([4, 0.5, 0, 0, 0.1, 0, 0.3, 0], 3.0, 2),  # at least 2
    ([4, 3, 0, 0, 1, 0, 2, 0], -1.0, 2),  # a negative step gives the minimum
    ([4, 3, 0, 0, 1, 0, 2, 0], math.nan, 2),
    ([4, 0, 0, 0], 0.0, 2),  # all at the origin: 0 / 0 is NaN, no unbounded count
    ([4, 0.9, 0, 0, 0, 0, 0.3, 0], 0.1, 9),  # ceil(L / step); ceil(L * 10) would give 10
])
def test_from_array_counts(row, max_seg_length, count):
    rows = bezier.linearize_bezier_from_array(row, (0.0, 0.0, 0.0), max_seg_length)
    assert len(rows) == count
    assert all(len(r) == 6 for r in rows)


def test_from_array_samples_the_row_from_its_start():
    rows = bezier.linearize_bezier_from_array([4, 3, 0, 0, 1, 0, 2, 0], (0.0, 0.0, 0.0), 1.0)
    assert rows == [[0.0, 0.0, 0.0, 1.0, 0.0, 0.0], [1.0, 0.0, 0.0, 2.0, 0.0, 0.0], [2.0, 0.0, 0.0, 3.0, 0.0, 0.0]]
    # Controls at z = 1 and 2 for a rise from 0 to 3: z grows linearly with t.
    rows = bezier.linearize_bezier_from_array(np.array([4.0, 3, 0, 3, 1, 0, 2, 0]), (0.0, 0.0, 0.0), 0.5)
    n = len(rows)
    for i, r in enumerate(rows):
        assert r[2] == pytest.approx(3 * i / n) and r[5] == pytest.approx(3 * (i + 1) / n)
    # The control z values are end * 1/3 + start * 2/3 and end * 2/3 + start * 1/3 in
    # these weights; start + (end - start) / 3 would differ in the last bit here.
    start_z, end_z = -0.4, 1.8
    curve = ((0.0, 0.0, start_z), (1.0, 0.0, end_z * 0.3333333333333333 + start_z * 0.6666666666666666),
             (2.0, 0.0, end_z * 0.6666666666666666 + start_z * 0.3333333333333333), (3.0, 0.0, end_z))
    rows = bezier.linearize_bezier_from_array([4, 3, 0, end_z, 1, 0, 2, 0], curve[0], 1.0)
    assert rows == [list(bernstein(*curve, i / 3)) + list(bernstein(*curve, (i + 1) / 3)) for i in range(3)]
    # A short row is padded: the missing controls sit at the origin.
    short = bezier.linearize_bezier_from_array([4, 2, 2], (2.0, 0.0, 0.0), 0.1)
    full = bezier.linearize_bezier_from_array([4, 2, 2, 0, 0, 0, 0, 0], (2.0, 0.0, 0.0), 0.1)
    assert short == full
    assert short[0][:3] == [2.0, 0.0, 0.0] and short[-1][3:] == [2.0, 2.0, 0.0]


def test_from_array_refuses_unbounded_steps():
    with pytest.raises(ValueError):
        bezier.linearize_bezier_from_array([4, 3, 0, 0, 1, 0, 2, 0], (0.0, 0.0, 0.0), 0.0)
    with pytest.raises(MemoryError):
        bezier.linearize_bezier_from_array([4, 3, 0, 0, 1, 0, 2, 0], (0.0, 0.0, 0.0), 1e-300)
    with pytest.raises(MemoryError):
        bezier.linearize_bezier_from_array([4, 3, 0, 0, math.inf, 0, 2, 0], (0.0, 0.0, 0.0), 1.0)


@pytest.mark.parametrize("kwargs, error, prefixed", [
    ({"bezier_row": "4,3,0"}, TypeError, True),
    ({"bezier_row": iter([4.0, 3.0])}, TypeError, True),  # not a sequence
    ({"start_point": [0.0, 0.0, 0.0]}, TypeError, True),
    ({"start_point": (0.0, 0.0)}, ValueError, False),
    ({"max_seg_length": None}, TypeError, True),
])
def test_from_array_argument_errors(kwargs, error, prefixed):
    args = {"bezier_row": [4, 3, 0, 0, 1, 0, 2, 0], "start_point": (0.0, 0.0, 0.0), "max_seg_length": 1.0}
    args.update(kwargs)
    with pytest.raises(error) as info:
        bezier.linearize_bezier_from_array(**args)
    name = next(iter(kwargs))
    assert str(info.value).startswith(f"argument '{name}'") is prefixed


# ---- flattening ----------------------------------------------------------------------------

def test_flatten_appends_to_the_callers_list():
    pts = ["keep"]
    assert bezier.flatten_bezier(*ARCH3, 0.001, 0, pts) is None
    assert pts[0] == "keep" and pts[-1] == ARCH3[3]
    assert ARCH3[0] not in pts
    assert all(isinstance(p, tuple) and len(p) == 3 for p in pts[1:])


@pytest.mark.parametrize("tolerance, depth, count", [
    (0.0, 0, 1024),  # never flat: ten halvings
    (math.nan, 0, 1024),  # a NaN comparison counts as not flat
    (0.0, 9, 2),  # one halving left
    (0.0, 10, 1),  # no halving at all
    (math.nan, 2**64 - 1, 1),
    (1e6, 0, 1),  # flat at once
])
def test_flatten_depth_is_the_starting_depth(tolerance, depth, count):
    pts = []
    bezier.flatten_bezier(*ARCH3, tolerance, depth, pts)
    assert len(pts) == count
    assert pts[-1] == ARCH3[3]


def test_flatten_points_lie_on_the_curve_in_order():
    pts = []
    bezier.flatten_bezier(*ARCH3, 1e-4, 0, pts)
    xs = [p[0] for p in pts]
    assert xs == sorted(xs) and len(pts) > 4
    # Piece ends are exact de Casteljau points at dyadic parameters.
    ts = [i / 1024 for i in range(1025)]
    curve = [bernstein(*ARCH3, t) for t in ts]
    for p in pts:
        assert min(math.dist(p, c) for c in curve) < 1e-12


def test_flatten_of_a_straight_curve_and_3d_chords():
    line = ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0), (2.0, 2.0, 2.0), (3.0, 3.0, 3.0))
    pts = []
    bezier.flatten_bezier(*line, 0.0, 0, pts)
    assert pts == [(3.0, 3.0, 3.0)]
    # Bent only in z: the deviation is measured in 3-D.
    bent = ((0.0, 0.0, 0.0), (1.0, 0.0, 5.0), (2.0, 0.0, 5.0), (3.0, 0.0, 0.0))
    pts = []
    bezier.flatten_bezier(*bent, 0.01, 0, pts)
    assert len(pts) > 1


def test_flatten_argument_errors():
    with pytest.raises(TypeError, match="^argument 'pts'"):
        bezier.flatten_bezier(*ARCH3, 0.01, 0, ())
    with pytest.raises(OverflowError):
        bezier.flatten_bezier(*ARCH3, 0.01, -1, [])


def test_segment_starts_with_p0_and_squares_its_tolerance():
    default = bezier.linearize_bezier_segment(*ARCH3)
    assert default[0] == ARCH3[0] and default[-1] == ARCH3[3]
    pts = []
    bezier.flatten_bezier(*ARCH3, 0.1 * 0.1, 0, pts)
    assert default == [ARCH3[0]] + pts
    finer = bezier.linearize_bezier_segment(*ARCH3, tolerance=0.001)
    assert len(finer) > len(default)
    assert bezier.linearize_bezier_segment((0, 0), (1, 0), (2, 0), (3, 0)) == [(0.0, 0.0, 0.0), (3.0, 0.0, 0.0)]
    with pytest.raises(TypeError, match="^argument 'tolerance'"):
        bezier.linearize_bezier_segment(*ARCH3, tolerance=None)


# ---- adaptive subdivision ----------------------------------------------------------------------

@pytest.mark.parametrize("pts, tolerance_sq, max_subdivisions, expected", [
    (((10.0, 10.0), (11.0, 10.0), (12.0, 10.0), (13.0, 10.0)), 1e-6, 20, [(13.0, 10.0)]),
    (BULGE, 0.0, 0, [(10.0, 0.0)]),
    (BULGE, 0.0, 2, [(1.5625, 5.625), (5.0, 7.5), (8.4375, 5.625), (10.0, 0.0)]),
    (BULGE, 1e9, 20, [(10.0, 0.0)]),
])
def test_adaptive(pts, tolerance_sq, max_subdivisions, expected):
    assert bezier.linearize_bezier_adaptive(*pts, tolerance_sq, max_subdivisions) == expected


def test_adaptive_points_are_in_curve_order_without_p0():
    pts = bezier.linearize_bezier_adaptive(*BULGE, 1e-4)
    assert pts[-1] == BULGE[3] and BULGE[0] not in pts
    xs = [p[0] for p in pts]
    assert xs == sorted(set(xs))
    # Symmetric curve, symmetric split points.
    inner = pts[:-1]
    for p, q in zip(inner, reversed(inner)):
        assert p[0] == pytest.approx(10.0 - q[0]) and p[1] == pytest.approx(q[1])


def test_adaptive_with_a_huge_depth_limit_matches_a_modest_one():
    assert (bezier.linearize_bezier_adaptive(*BULGE, 1e-6, 2**64 - 1)
            == bezier.linearize_bezier_adaptive(*BULGE, 1e-6, 60))


@pytest.mark.parametrize("pts, tolerance_sq, error", [
    (BULGE, 0.0, ValueError),
    (BULGE, -1.0, ValueError),
    (BULGE, math.nan, ValueError),
    (((0.0, 0.0), (math.inf, 10.0), (10.0, 10.0), (10.0, 0.0)), 0.01, MemoryError),
])
def test_adaptive_that_never_gets_flat(pts, tolerance_sq, error):
    assert len(bezier.linearize_bezier_adaptive(*pts, tolerance_sq, 3)) == 2**3
    with pytest.raises(error):
        bezier.linearize_bezier_adaptive(*pts, tolerance_sq, 64)


def test_adaptive_argument_errors():
    with pytest.raises(TypeError, match="^argument 'max_subdivisions'"):
        bezier.linearize_bezier_adaptive(*BULGE, 0.01, None)
    with pytest.raises(TypeError, match="^argument 'max_subdivisions'"):
        bezier.linearize_bezier_adaptive(*BULGE, 0.01, 2.0)


# ---- flatness measures -----------------------------------------------------------------------

@pytest.mark.parametrize("pts, expected", [
    (((0, 0), (1, 1), (2, -1), (3, 0)), 1.0),
    (((1, 1), (4, 5), (1, 3), (1, 1)), 25.0),  # closed: distances from a
    (((0, 0), (1, math.nan), (2, -2), (3, 0)), 4.0),  # a NaN operand is passed over
    (((0, 0), (1, 0), (2, 0), (3, 0)), 0.0),
])
def test_flatness(pts, expected):
    assert bezier.bezier_flatness_sq(*pts) == expected


def test_perp_dist_sq():
    assert bezier.perp_dist_sq((0, 1, 0), (0, 0, 0), 1.0, 0.0, 0.0, 1.0) == 1.0
    assert bezier.perp_dist_sq((0, 3, 4), (0, 0, 0), 2.0, 0.0, 0.0, 4.0) == 25.0
    assert bezier.perp_dist_sq((0, 1, 0), (0, 0, 0), 1.0, 0.0) == math.inf
    assert math.isnan(bezier.perp_dist_sq((2, 2, 2), (2, 2, 2), 1.0, 0.0))


# ---- point arguments --------------------------------------------------------------------------

@pytest.mark.parametrize("p1, expected", [
    ([0, 1], (0.5, 0.75)),
    ((0.0, 1.0, 7.0), (0.5, 0.75)),  # z dropped
    (np.array([0.0, 1.0, 2.0, 3.0]), (0.5, 0.75)),  # the first two of any iterable
])
def test_flexible_2d_points(p1, expected):
    assert bezier.get_bezier_point_at(ARCH[0], p1, ARCH[2], ARCH[3], 0.5) == expected


@pytest.mark.parametrize("func, bad, error, prefixed", [
    (bezier.get_bezier_point_at, [1.0], ValueError, False),
    (bezier.get_bezier_point_at, 5, TypeError, True),
    (bezier.get_bezier_point_at, ["a", "b"], TypeError, True),
    (bezier.linearize_bezier_segment, [1, 2, 3, 4], ValueError, False),  # 3-D: two or three values
])
def test_point_argument_errors(func, bad, error, prefixed):
    args = [ARCH3[0], bad, ARCH3[2], ARCH3[3]]
    if func is bezier.get_bezier_point_at:
        args.append(0.5)
    with pytest.raises(error) as info:
        func(*args)
    assert str(info.value).startswith("argument 'p1'") is prefixed
    if error is ValueError:
        assert str(info.value) == "expected a sequence of 2 or 3 floats"


def test_rect_argument_must_be_a_strict_tuple():
    with pytest.raises(TypeError, match="^argument 'rect'"):
        bezier.get_bezier_rect_intersections(*ARCH, [0.0, 0.0, 1.0, 1.0])
    with pytest.raises(ValueError, match="expected tuple of length 4, but got tuple of length 3"):
        bezier.clip_bezier_with_rect(*ARCH, (0.0, 0.0, 1.0))


# ---- the closest point of a Bezier row, through the path queries ---------------------------------

def test_closest_point_of_a_bezier_row():
    g = vardel.Geometry()
    g.move_to(0.0, 0.0)
    g.bezier_to(1.0, 0.0, 0.0, 1.0, 1.0, 1.0)
    index, t, point = g.find_closest_point(0.5, 2.0)
    assert index == 1
    assert t == 0.5  # a sample joint: the earlier piece wins the tie
    assert point == pytest.approx((0.5, 0.75))
