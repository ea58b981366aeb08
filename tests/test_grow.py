"""Growing: Geometry.grow and path.grow_geometry."""

import math
import re

import numpy as np
import pytest

from vardel import Geometry, path
from vardel.shape import polygon as shape_polygon

from helpers import ARC, INTERNAL_ERROR, L, M, geometry, row, rows_of, square  # noqa: E402


def grow_both(g, amount):
    """The method and the function, which must agree."""
    by_method = g.grow(amount)
    by_function = path.grow_geometry(g, amount)
    assert rows_of(by_method) == rows_of(by_function)
    return by_function


def rings(g):
    """The result's rings as point lists, each without its closing Line."""
    out = []
    for c in path.split_into_contours(g):
        rows = rows_of(c)
        assert rows[0][0] == 1.0 and all(r[0] == 2.0 for r in rows[1:])
        assert rows[-1][1:3] == rows[0][1:3] and all(r[3:] == [0.0] * 5 for r in rows)
        out.append([(r[1], r[2]) for r in rows[:-1]])
    return out


def signed(ring):
    return 0.5 * sum(ring[k - 1][0] * ring[k][1] - ring[k][0] * ring[k - 1][1] for k in range(len(ring)))


def bounds(ring):
    xs, ys = [p[0] for p in ring], [p[1] for p in ring]
    return (min(xs), min(ys), max(xs), max(ys))


def assert_empty_record(g):
    assert g.data is None and g._pending_data == []
    assert g.last_move_to == (0.0, 0.0, 0.0) and g.uniform_scalable is True


@pytest.mark.parametrize("rows", [[], [M(0, 0), L(4, 0), L(4, 4)], [M(0, 0), L(1, 0), L(0, 0)]])
def test_nothing_to_grow_gives_an_empty_record(rows):
    g = geometry(rows, last_move_to=(1.0, 2.0, 3.0), uniform_scalable=False)
    assert_empty_record(grow_both(g, 1.0))


def test_unit_square_grown_by_one():
    g = geometry(square(0, 0, 1), last_move_to=(1.0, 2.0, 3.0), uniform_scalable=False)
    result = grow_both(g, 1.0)
    (ring,) = rings(result)
    assert sorted(ring) == [(-1.0, -1.0), (-1.0, 2.0), (2.0, -1.0), (2.0, 2.0)]
    assert result.last_move_to == (0.0, 0.0, 0.0) and result.uniform_scalable is True
    assert_empty_record(grow_both(g, -0.6))  # shrunk away


def test_no_amount_truncates_to_the_integer_grid():
    # Vertices are truncated toward zero to multiples of 1e-7.
    g = geometry([M(0.123456789, 0), L(4, 0), L(4, 4), L(0.123456789, 4), L(0.123456789, 0)])
    (ring,) = rings(grow_both(g, 0.0))
    assert ring == [(0.1234567, 0.0), (4.0, 0.0), (4.0, 4.0), (0.1234567, 4.0)]
    # The hole is still cut out.
    holed = geometry(square(0, 0, 10) + square(2, 2, 2, clockwise=True))
    outer, hole = rings(grow_both(holed, 5e-10))
    assert bounds(outer) == (0.0, 0.0, 10.0, 10.0) and bounds(hole) == (2.0, 2.0, 4.0, 4.0)


HOLES = [square(1, 1, 2, clockwise=True), square(5, 5, 2, clockwise=True), square(1, 6, 2, clockwise=True)]


@pytest.mark.parametrize("count", [1, 2, 3])
@pytest.mark.parametrize("hole_clockwise", [True, False])
def test_every_hole_is_cut_out(count, hole_clockwise):
    holes = [h if hole_clockwise else rows_of(path.reverse_contour(geometry(h))) for h in HOLES[:count]]
    g = geometry(square(0, 0, 10) + sum(holes, []))
    result = grow_both(g, 0.1)
    outer, *hole_rings = rings(result)
    assert bounds(outer) == pytest.approx((-0.1, -0.1, 10.1, 10.1))
    assert len(hole_rings) == count
    # Each hole shrinks by the amount and runs against the outline.
    assert [signed(ring) for ring in hole_rings] == pytest.approx([-(1.8 * 1.8)] * count)
    assert signed(outer) == pytest.approx(10.2 * 10.2)
    assert result.area() == pytest.approx(10.2 * 10.2 - count * 1.8 * 1.8)


@pytest.mark.parametrize("second_clockwise", [True, False])
def test_overlapping_holes_are_cut_out_as_their_union(second_clockwise):
    g = geometry(square(0, 0, 10) + square(1, 1, 4, clockwise=True) + square(3, 3, 4, clockwise=second_clockwise))
    outer, hole = rings(grow_both(g, 0.1))
    union = 2 * 3.8 * 3.8 - 1.8 * 1.8
    assert signed(outer) == pytest.approx(10.2 * 10.2) and signed(hole) == pytest.approx(-union)


def test_hole_shrunk_away_leaves_the_outline_whole():
    g = geometry(square(0, 0, 10) + square(4, 4, 1, clockwise=True))
    (outer,) = rings(grow_both(g, 0.6))
    assert bounds(outer) == pytest.approx((-0.6, -0.6, 10.6, 10.6))


def test_island_in_a_hole_grows_outward():
    g = geometry(square(0, 0, 10) + square(2, 2, 6, clockwise=True) + square(4, 4, 2))
    outer, hole, island = rings(grow_both(g, 0.5))
    assert bounds(hole) == pytest.approx((2.5, 2.5, 7.5, 7.5)) and signed(hole) < 0
    assert bounds(island) == pytest.approx((3.5, 3.5, 6.5, 6.5)) and signed(island) > 0


def drawn(points, clockwise=False):
    """A closed polygon through `points`, or through them the other way
    round from the same first point."""
    pts = points[:1] + points[:0:-1] if clockwise else points
    return [M(*pts[0])] + [L(*p) for p in pts[1:]] + [L(*pts[0])]


# A square ring with a slot 0.2 wide into its pocket: grown by more than 0.1
# the slot closes and the pocket becomes a hole.
SLOTTED = [(0, 0), (10, 0), (10, 10), (5.1, 10), (5.1, 8), (8, 8), (8, 2), (2, 2), (2, 8), (4.9, 8), (4.9, 10), (0, 10)]
# Two squares joined by a bar 0.4 wide, which shrinking by more than 0.2 cuts.
DUMBBELL = [(0, 0), (4, 0), (4, 1.8), (6, 1.8), (6, 0), (10, 0), (10, 4), (6, 4), (6, 2.2), (4, 2.2), (4, 4), (0, 4)]


def plate(outline_cw, hole_cw, island_cw):
    """The 20 x 20 plate with a 10 x 10 hole holding a 4 x 4 island, each
    drawn either way."""
    return square(0, 0, 20, outline_cw) + square(5, 5, 10, hole_cw) + square(8, 8, 4, island_cw)


DIRECTIONS = [(o, h, i) for o in (False, True) for h in (False, True) for i in (False, True)]


def way(*clockwise):
    return "".join("c" if cw else "a" for cw in clockwise)


@pytest.mark.parametrize("rows, amount, areas, region", [
    *[pytest.param(plate(*d), 2.0, [-36, 64, 576], 576, id=f"plate-{way(*d)}-grown")  # the island covers the hole
      for d in DIRECTIONS],
    *[pytest.param(plate(*d), -1.0, [-144, 4, 324], 184, id=f"plate-{way(*d)}-shrunk") for d in DIRECTIONS],
    *[pytest.param(plate(*d), 1e-10, [-100, 16, 400], 316, id=f"plate-{way(*d)}-too-small-to-offset")
      for d in DIRECTIONS[::3]],
    *[pytest.param(drawn(SLOTTED, cw), 0.5, [-25, 121], 96, id=f"slot-closed-into-a-hole-{way(cw)}")
      for cw in (False, True)],
    *[pytest.param(drawn(SLOTTED, cw), -0.5, [30.8], 30.8, id=f"slotted-shrunk-{way(cw)}") for cw in (False, True)],
    *[pytest.param(drawn(DUMBBELL, cw), -0.5, [9, 9], 18, id=f"cut-in-two-{way(cw)}") for cw in (False, True)],
    *[pytest.param(square(0, 0, 1, cw), a, [1], 1, id=f"square-{way(cw)}-{a}")
      for cw in (False, True) for a in (5e-10, -5e-10, 0.0)],
])
def test_outlines_run_counter_clockwise_and_holes_clockwise(rows, amount, areas, region):
    # However each contour was drawn; so the union of the result's polygons
    # is the grown region.
    result = rings(grow_both(geometry(rows), amount))
    assert sorted(signed(r) for r in result) == pytest.approx(areas)
    union = shape_polygon.get_polygons_union(result)
    assert sum(signed(p) for p in union) == pytest.approx(region)


def test_a_clockwise_ring_too_small_to_offset_comes_back_from_its_first_vertex():
    g = geometry([M(0.5, 0), L(0, 0), L(0, 1), L(1, 1), L(1, 0), L(0.5, 0)])
    assert rings(grow_both(g, 5e-10)) == [[(0.5, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0), (0.0, 0.0)]]


@pytest.mark.parametrize("other", [
    square(8, 2, 4),  # crosses the right edge
    square(0, 2, 4),  # inside, touching the left edge
])
def test_touching_or_crossing_squares_are_not_nested(other):
    g = geometry(square(0, 0, 10) + other)
    first, second = rings(grow_both(g, 0.5))
    assert signed(first) > 0 and signed(second) > 0
    x0, y0 = other[0][1:3]
    assert bounds(second) == pytest.approx((x0 - 0.5, y0 - 0.5, x0 + 4.5, y0 + 4.5))


def test_groups_follow_their_outer_contours():
    # Outer contours in input order, each with its holes right after it.
    g = geometry(square(20, 0, 4) + square(0, 0, 10) + square(30, 0, 4) + square(2, 2, 2, clockwise=True))
    result = grow_both(g, 0.5)
    assert [bounds(r) for r in rings(result)] == [
        (19.5, -0.5, 24.5, 4.5), (-0.5, -0.5, 10.5, 10.5), (2.5, 2.5, 3.5, 3.5), (29.5, -0.5, 34.5, 4.5)]
    assert all(rows_of(grow_both(g, 0.5)) == rows_of(result) for _ in range(3))


def test_curves_are_flattened_and_the_ring_is_quantised():
    # A half disc of radius 5: an arc over the top, then the diameter.
    g = geometry([M(10, 0), row(ARC, 0, 0, 0, -5, 0, 0), L(10, 0)])
    (ring,) = rings(grow_both(g, 1.0))
    # The miter corners where the arc meets the diameter, and the top of the arc.
    assert bounds(ring) == pytest.approx((-1.0, -1.0, 11.0, 6.0), abs=0.05)
    assert len(ring) > 20
    assert all(v == round(v * 1e7) / 1e7 for p in ring for v in p)


def test_pending_rows_are_grown_and_stay_pending():
    g = Geometry()
    g.move_to(10.0, 0.0)
    g.arc_to_as_bezier(-10.0, 0.0, -10.0, 0.0, False)
    g.arc_to_as_bezier(10.0, 0.0, 10.0, 0.0, False)
    pending = g._pending_data
    assert pending
    result = grow_both(g, 1.0)
    (ring,) = rings(result)
    assert bounds(ring) == pytest.approx((-11.0, -11.0, 11.0, 11.0), abs=0.1)
    assert g._pending_data == pending and len(g._pending_data) == len(pending)


def test_amount_that_cannot_be_offset():
    g = geometry(square(0, 0, 1))
    for amount in (math.nan, math.inf):
        with pytest.raises(ValueError, match="offset must be a finite number"):
            g.grow(amount)
        with pytest.raises(ValueError, match="offset must be a finite number"):
            path.grow_geometry(g, amount)


def test_invalid_rows():
    g = geometry([M(0, 0), L(4, 0), row(6, 4, 4), L(0, 0)])
    with pytest.raises(INTERNAL_ERROR, match='^invalid command: "unknown command type: 6"$'):
        g.grow(1.0)
    with pytest.raises(INTERNAL_ERROR, match="^invalid command"):
        path.grow_geometry(g, 1.0)


def test_argument_errors():
    g = geometry(square(0, 0, 1))
    with pytest.raises(TypeError, match="^argument 'geometry': 'list' object is not an instance of 'Geometry'$"):
        path.grow_geometry([square(0, 0, 1)], 1.0)
    with pytest.raises(TypeError, match="^argument 'offset': "):
        path.grow_geometry(g, None)
    with pytest.raises(TypeError, match="^argument 'amount': "):
        g.grow("1")


def test_borrows():
    g = geometry(square(0, 0, 1))

    class Grows:
        def __float__(self):
            g.grow(1.0)
            return 0.0

    # A reader is refused while move_to holds the writer borrow.
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        g.move_to(Grows(), 0.0)

    class Edits:
        def __float__(self):
            g.move_to(5.0, 5.0)
            return 1.0

    # The reader borrow is held while the amount converts, and other readers
    # may share it.
    for grow in (g.grow, lambda amount: path.grow_geometry(g, amount)):
        with pytest.raises(RuntimeError, match="^Already borrowed$"):
            grow(Edits())

    class Reads:
        def __float__(self):
            return float(len(g.grow(1.0).data))

    assert rings(path.grow_geometry(g, Reads()))
    assert len(g) == 5



@pytest.mark.parametrize("special", [math.nan, math.inf])
def test_a_sample_of_broken_bounds_grows_each_contour_alone(special):
    # 4,096 separate triangles, every fourth with a NaN or infinite vertex:
    # with infinite ones every box of the bounds index's evenly spaced sample
    # of 1,024 is a broken one. No triangle holds another, so each grows as
    # it would alone; an infinite vertex is beyond the offset's range.
    rows = []
    for k in range(4096):
        x, y = 3.0 * (k % 64), 3.0 * (k // 64)
        rows.append([M(x, y), L(special if k % 4 == 0 else x + 1.0, y), L(x, y + 1.0), L(x, y)])
    g = geometry(sum(rows, []))
    if math.isinf(special):
        with pytest.raises(ValueError) as alone:
            geometry(rows[0]).grow(0.25)
        with pytest.raises(ValueError, match=re.escape(str(alone.value))):
            g.grow(0.25)
        return
    alone = np.vstack([d for d in (geometry(r).grow(0.25).data for r in rows) if d is not None])
    assert g.grow(0.25).data.tobytes() == alone.tobytes()


def test_a_circle_shrunk_beyond_its_radius_vanishes_at_once():
    # The engine alone takes most of a minute to find nothing here.
    g = Geometry()
    g.move_to(160.0, 0.0)
    g.arc_to(-160.0, 0.0, -160.0, 0.0, clockwise=False)
    g.arc_to(160.0, 0.0, 160.0, 0.0, clockwise=False)
    assert_empty_record(grow_both(g, -200.0))
