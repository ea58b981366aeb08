"""Union, difference, intersection, overlap test, offsetting and cleaning of
polygons on the 1e-7 integer grid."""

import math

import numpy as np
import pytest

from vardel.shape import polygon as P

SQUARE = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
SHIFTED = [(0.5, 0.0), (1.5, 0.0), (1.5, 1.0), (0.5, 1.0)]
FAR = [(5.0, 5.0), (6.0, 5.0), (6.0, 6.0), (5.0, 6.0)]
# Coordinates that are not multiples of 1e-7.
FINE = [(0.123456789, 0.0), (1.0, 0.987654321), (0.0, 1.0)]


def area(ring):
    return abs(P.get_polygon_signed_area(ring))


def bounds(ring):
    return P.get_polygon_bounds(ring)


def same_ring(a, b):
    """Equal as rings: same points in the same cyclic order and direction."""
    if len(a) != len(b):
        return False
    if not a:
        return True
    start = [i for i, p in enumerate(a) if p == b[0]]
    return any(a[i:] + a[:i] == b for i in start)


def on_grid(v):
    return v * 10000000.0 == round(v * 10000000.0)


# ---- union --------------------------------------------------------------------


def test_union_of_nothing_is_empty():
    assert P.get_polygons_union([]) == []


def test_union_of_one_square_is_that_square():
    (ring,) = P.get_polygons_union([SQUARE])
    assert sorted(ring) == sorted(SQUARE)
    assert P.get_polygon_signed_area(ring) == 1.0


def test_union_of_overlapping_squares_is_one_polygon():
    (ring,) = P.get_polygons_union([SQUARE, SHIFTED])
    assert area(ring) == pytest.approx(1.5)
    assert bounds(ring) == (0.0, 0.0, 1.5, 1.0)


def test_union_of_disjoint_squares_keeps_both():
    rings = P.get_polygons_union([SQUARE, FAR])
    assert sorted(bounds(r) for r in rings) == [(0.0, 0.0, 1.0, 1.0), (5.0, 5.0, 6.0, 6.0)]


def test_union_ignores_a_two_point_polygon():
    (ring,) = P.get_polygons_union([[(0.0, 0.0), (5.0, 5.0)], SQUARE])
    assert sorted(ring) == sorted(SQUARE)


def test_union_results_are_quantised():
    (ring,) = P.get_polygons_union([FINE])
    assert len(ring) == 3
    assert all(on_grid(x) and on_grid(y) for x, y in ring)
    assert (1234568 / 10000000.0, 0.0) in ring


# Rings as the engine gives them with the list as both its subject and its
# clip set; with the list as the subject set alone it starts the ring below
# at (6.6, 5.0), and splits the ring of the rectangles in two where the
# lower left one touches the rest at (134.6, 17.1).
@pytest.mark.parametrize("polygons, rings", [
    ([[(3.6, 4.6), (3.6, 16.0), (6.6, 5.0), (6.6, -6.3)]], [[(6.6, -6.3), (6.6, 5.0), (3.6, 16.0), (3.6, 4.6)]]),
    ([[(146.6, 36.7), (166.1, 36.7), (166.1, 40.3), (146.6, 40.3)],
      [(111.0, 17.1), (140.9, 17.1), (140.9, 15.4), (111.0, 15.4)],
      [(134.6, 15.4), (161.8, 15.4), (161.8, 39.6), (134.6, 39.6)]],
     [[(161.8, 36.7), (166.1, 36.7), (166.1, 40.3), (146.6, 40.3), (146.6, 39.6), (134.6, 39.6), (134.6, 17.1),
       (111.0, 17.1), (111.0, 15.4), (134.6, 15.4), (134.6, 17.1), (140.9, 17.1), (140.9, 15.4), (161.8, 15.4)]]),
], ids=["one-quadrilateral", "rectangles-touching-at-a-corner"])
def test_union_takes_the_list_as_subject_and_clip(polygons, rings):
    assert P.get_polygons_union(polygons) == rings


def test_union_accepts_numpy_arrays_in_the_list():
    (ring,) = P.get_polygons_union([np.array(SQUARE)])
    assert sorted(ring) == sorted(SQUARE)


# ---- rounding onto the grid ---------------------------------------------------


@pytest.mark.parametrize(
    "v, expected_units",
    [
        (2.5e-7, 3),  # exactly halfway: away from zero
        (-2.5e-7, -3),
        (1.5e-7, 2),
        (-1.5e-7, -2),
        (1.4e-7, 1),
        (0.5e-7, 1),
    ],
)
def test_coordinates_round_half_away_from_zero(v, expected_units):
    # A triangle passes through cleaning unchanged but for the grid.
    ring = P.clean_polygon([(v, 10.0), (10.0, 0.0), (0.0, 0.0)], 0.0)
    assert ring[0] == (expected_units / 10000000.0, 10.0)


# ---- difference ---------------------------------------------------------------


def test_difference_keeps_the_part_outside():
    (ring,) = P.get_polygons_difference(SQUARE, SHIFTED)
    assert area(ring) == pytest.approx(0.5)
    assert bounds(ring) == (0.0, 0.0, 0.5, 1.0)


def test_difference_of_a_hole_gives_outer_and_hole():
    inner = [(0.25, 0.25), (0.75, 0.25), (0.75, 0.75), (0.25, 0.75)]
    rings = P.get_polygons_difference(SQUARE, inner)
    assert len(rings) == 2
    assert sum(P.get_polygon_signed_area(r) for r in rings) == pytest.approx(0.75)


@pytest.mark.parametrize("poly2", [[], [(0.0, 0.0)], [(0.0, 0.0), (1.0, 1.0)]])
def test_difference_with_a_degenerate_second_polygon_is_an_exact_copy(poly2):
    # Not quantised: the first polygon comes back exactly, in its own order.
    assert P.get_polygons_difference(FINE, poly2) == [FINE]


@pytest.mark.parametrize("poly1", [[], [(0.0, 0.0), (1.0, 1.0)]])
def test_difference_of_a_degenerate_first_polygon_is_empty(poly1):
    assert P.get_polygons_difference(poly1, SQUARE) == []


def test_difference_of_equal_squares_is_empty():
    assert P.get_polygons_difference(SQUARE, list(SQUARE)) == []


# ---- intersection and the overlap test ----------------------------------------


def test_intersection_of_overlapping_squares():
    (ring,) = P.get_polygons_intersection(SQUARE, SHIFTED)
    assert bounds(ring) == (0.5, 0.0, 1.0, 1.0)


@pytest.mark.parametrize(
    "poly1, poly2",
    [
        (SQUARE, FAR),
        ([(0.0, 0.0), (1.0, 1.0)], SQUARE),
        (SQUARE, [(0.0, 0.0), (1.0, 1.0)]),
        ([], []),
    ],
)
def test_no_intersection(poly1, poly2):
    assert P.get_polygons_intersection(poly1, poly2) == []
    assert P.polygons_intersect(poly1, poly2) is False


@pytest.mark.parametrize(
    "min_area, expected",
    [
        (0.0, True),
        (-1.0, True),
        (float("nan"), True),  # not a positive threshold: plain overlap test
        (0.5e14 - 1e6, True),  # in squared integer units: just below half a square unit
        (0.5e14, False),  # strict: the overlap is exactly 0.5
        (1e14, False),
    ],
)
def test_overlap_threshold_in_squared_integer_units(min_area, expected):
    assert P.polygons_intersect(SQUARE, SHIFTED, min_area) is expected


def test_overlap_test_default_threshold_and_keyword():
    assert P.polygons_intersect(SQUARE, SHIFTED) is True
    assert P.polygons_intersect(p1=SQUARE, p2=FAR, min_area=0.0) is False


def test_touching_squares_do_not_overlap():
    right = [(1.0, 0.0), (2.0, 0.0), (2.0, 1.0), (1.0, 1.0)]
    assert P.polygons_intersect(SQUARE, right) is False


# ---- offsetting ---------------------------------------------------------------


@pytest.mark.parametrize("ring", [SQUARE, SQUARE[::-1]], ids=["ccw", "cw"])
def test_offset_grows_outward_whatever_the_orientation(ring):
    (out,) = P.offset_polygon(ring, 0.1)
    assert bounds(out) == pytest.approx((-0.1, -0.1, 1.1, 1.1))
    assert area(out) == pytest.approx(1.44)


def test_negative_offset_shrinks_and_can_vanish():
    (out,) = P.offset_polygon(SQUARE, -0.25)
    assert bounds(out) == pytest.approx((0.25, 0.25, 0.75, 0.75))
    assert P.offset_polygon(SQUARE, -0.6) == []


def test_sharp_corner_is_squared_off_at_the_miter_limit():
    spike = [(0.0, 0.0), (10.0, 0.0), (0.0, 1.0)]
    (out,) = P.offset_polygon(spike, 0.5)
    # An unlimited miter at the 5.7 degree tip would reach x of about 20.
    assert bounds(out)[2] < 11.5


@pytest.mark.parametrize("offset", [0.0, 5e-10, -9.99e-10])
def test_tiny_offset_is_an_exact_copy(offset):
    assert P.offset_polygon(FINE, offset) == [FINE]


@pytest.mark.parametrize("ring", [[], [(0.0, 0.0)], [(0.0, 0.0), (1.0, 0.0)]])
def test_offset_of_fewer_than_three_points_is_empty(ring):
    assert P.offset_polygon(ring, 1.0) == []


@pytest.mark.parametrize("offset", [100.0, 1000.0, -1000.0])
def test_offset_of_a_ring_collapsed_to_one_point_is_a_square(offset):
    # All points coincide: the point grows into a square of half-width
    # |offset|, with a large offset as with a small one.
    (out,) = P.offset_polygon([(1.0, 1.0)] * 3, offset)
    d = abs(offset)
    assert sorted(out) == sorted([(1 - d, 1 - d), (1 + d, 1 - d), (1 + d, 1 + d), (1 - d, 1 + d)])


@pytest.mark.parametrize("offset", [float("nan"), float("inf"), float("-inf")])
def test_offset_must_be_finite(offset):
    with pytest.raises(ValueError, match="offset must be a finite number"):
        P.offset_polygon(SQUARE, offset)
    # Too few points give nothing before the offset is looked at.
    assert P.offset_polygon(SQUARE[:2], offset) == []


def test_offset_beyond_the_integer_range_is_refused():
    with pytest.raises(ValueError, match="offset too large"):
        P.offset_polygon(SQUARE, 1e12)
    # Large but representable offsets still work.
    (out,) = P.offset_polygon(SQUARE, 1e10)
    assert bounds(out) == pytest.approx((-1e10, -1e10, 1e10 + 1, 1e10 + 1))


# ---- cleaning -----------------------------------------------------------------


def test_clean_removes_a_collinear_vertex():
    ring = [(0.0, 0.0), (0.5, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    assert P.clean_polygon(ring, 0.01) == SQUARE


def test_clean_keeps_the_ring_ends():
    # The path is simplified as an open path, so its first point stays even
    # where it is collinear.
    ring = [(0.5, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0), (0.0, 0.0)]
    assert P.clean_polygon(ring, 0.01) == ring


def test_clean_drops_a_closing_duplicate():
    assert P.clean_polygon(SQUARE + [(0.0, 0.0)], 0.01) == SQUARE


def test_clean_removes_vertices_within_tolerance_only():
    bump = [(0.0, 0.0), (0.5, 0.001), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    assert P.clean_polygon(bump, 0.01) == SQUARE
    assert P.clean_polygon(bump, 0.0001) == bump


def test_clean_of_a_triangle_is_the_quantised_triangle():
    out = P.clean_polygon(FINE, 1e-6)
    assert out == [(1234568 / 10000000.0, 0.0), (1.0, 9876543 / 10000000.0), (0.0, 1.0)]


@pytest.mark.parametrize(
    "ring",
    [
        [],
        [(0.0, 0.0), (1.0, 1.0)],
        [(0.0, 0.0), (0.5, 0.0), (1.0, 0.0), (2.0, 0.0)],  # one line
        [(0.0, 0.0), (1.0, 0.0), (0.0, 0.0)],  # closed two-point ring
    ],
)
def test_clean_gives_none_below_three_points(ring):
    assert P.clean_polygon(ring, 0.01) is None


# ---- inputs the integer engine cannot take ----------------------------------


HUGE = [(0.0, 0.0), (1e300, 0.0), (0.0, 1.0)]
INFINITE = [(0.0, 0.0), (float("inf"), 0.0), (0.0, 1.0)]


@pytest.mark.parametrize("ring", [HUGE, INFINITE], ids=["huge", "inf"])
@pytest.mark.parametrize(
    "call",
    [
        lambda r: P.get_polygons_union([r]),
        lambda r: P.get_polygons_union([SQUARE, r[:2]]),  # even a two-point one
        lambda r: P.get_polygons_difference(r, SQUARE),
        lambda r: P.get_polygons_intersection(SQUARE, r),
        lambda r: P.polygons_intersect(r, SQUARE),
        lambda r: P.offset_polygon(r, 1.0),
        lambda r: P.clean_polygon(r, 0.01),
    ],
    ids=["union", "union-2pt", "difference", "intersection", "intersect", "offset", "clean"],
)
def test_coordinates_beyond_the_integer_range_are_refused(ring, call):
    with pytest.raises(ValueError, match="out of range"):
        call(ring)


def test_coordinates_near_the_range_limit_still_work():
    big = 2.3e11
    ring = [(-big, -big), (big, -big), (big, big), (-big, big)]
    (out,) = P.get_polygons_union([ring, SQUARE])
    assert bounds(out) == (-big, -big, big, big)
    assert P.polygons_intersect(ring, SQUARE) is True


def test_nan_coordinates_are_refused():
    ring = [(float("nan"), float("nan")), (1.0, 0.0), (1.0, 1.0)]
    with pytest.raises(ValueError, match="out of range"):
        P.get_polygons_union([ring])


@pytest.mark.parametrize("tolerance", [float("nan"), float("inf"), -1.0, 1e300])
def test_cleaning_with_odd_tolerances_terminates(tolerance):
    ring = [(0.0, 0.0), (0.5, 0.1), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    out = P.clean_polygon(ring, tolerance)
    assert out is None or len(out) >= 3


def test_many_point_ring_offsets_cleanly():
    n = 2000
    circle = [(math.cos(2 * math.pi * k / n), math.sin(2 * math.pi * k / n)) for k in range(n)]
    (out,) = P.offset_polygon(circle, 0.5)
    assert bounds(out) == pytest.approx((-1.5, -1.5, 1.5, 1.5), abs=1e-6)
