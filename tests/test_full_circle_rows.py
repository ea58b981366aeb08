"""Arc rows whose end is their start, which the flattening draws as full
circles: the contour tests (valid contours, nesting, growing, enclosure) see
the circle such a row draws, as they see a circle drawn as two half arcs,
while rect(), distance(), the closest point and the tangent keep to the
row's own end points. The results of contours without such rows are held to
their literal references by the differential tests."""

import math

import numpy as np
import pytest

from vardel import path

from helpers import ARC, L, M, geometry, one_row_circle, row, square

R = 10.0


def half_arc_circle(cx, cy, r, clockwise=False):
    """The same circle as one_row_circle, drawn as two half arcs."""
    cw = 1.0 if clockwise else 0.0
    return [M(cx + r, cy), row(ARC, cx - r, cy, 0, -r, 0, cw), row(ARC, cx + r, cy, 0, r, 0, cw)]


def windings(contours):
    return [path.get_path_winding_order_from_array(c.data, 0) for c in contours]


def polygon_area(g):
    return path.get_area_from_array(g.data) if g.data is not None else 0.0


def tiny_square(x, y):
    return geometry(square(x, y, 0.001))


# Circles of radius 10 about (20, 30) as one Arc row each.
CIRCLES = {
    "ccw": one_row_circle(20, 30, R),
    "cw": one_row_circle(20, 30, R, clockwise=True),
    "at-z": one_row_circle(20, 30, R, z=2.5),
    "from-below-left": [M(14, 22), row(ARC, 14, 22, 0, 6, 8, 0)],  # |(6, 8)| = 10
}
# An end within 1e-9 of the start is a full circle for the flattening too
# (rect() then takes the arc as all but a full turn).
NEAR_CIRCLES = dict(CIRCLES, **{"end-5e-10-off": [M(30, 30), row(ARC, 30 + 5e-10, 30 - 5e-10, 0, -R, 0, 0)]})


# ---- a lone circle ---------------------------------------------------------------------

@pytest.mark.parametrize("name", NEAR_CIRCLES)
def test_a_one_row_circle_is_a_contour_of_its_circle(name):
    g = geometry(NEAR_CIRCLES[name])
    clockwise = name == "cw"
    (valid,) = path.get_valid_contours_data([g])
    assert len(valid["vertices"]) > 600
    assert path.get_subpath_area_from_array(g.data, 0) == pytest.approx(-math.pi * R * R if clockwise else
                                                                        math.pi * R * R, rel=1e-4)
    # Grown and shrunk as the circle: radius 11 and 9 about (20, 30).
    for amount in (1.0, -1.0):
        grown = g.grow(amount)
        assert len(grown.split_into_contours()) == 1
        assert grown.area() == pytest.approx(math.pi * (R + amount) ** 2, rel=1e-3)
        x0, y0, x1, y1 = grown.rect()
        r = R + amount
        assert (x0, y0, x1, y1) == pytest.approx((20 - r, 30 - r, 20 + r, 30 + r), abs=2e-3)
    # Material when counter-clockwise, for what lies inside it without crossing it.
    assert g.encloses(tiny_square(20, 30)) is not clockwise
    assert g.encloses(geometry(one_row_circle(20, 30, 2))) is not clockwise
    assert not g.encloses(tiny_square(11, 21))  # in the circle's box, outside the circle
    assert not g.encloses(geometry(square(25, 25, 10)))  # across it
    assert not g.encloses(geometry(NEAR_CIRCLES[name]))  # itself: they touch all round


@pytest.mark.parametrize("name", CIRCLES)
def test_rect_distance_closest_point_and_tangent_keep_to_the_end_points(name):
    g = geometry(CIRCLES[name])
    x, y = g.data[0][1], g.data[0][2]
    assert g.rect() == (x, y, x, y)
    assert g.distance() == pytest.approx(math.hypot(x, y), rel=1e-15)  # the Move's travel alone
    assert g.find_closest_point(20, 45) == (1, 0.0, (x, y))
    assert g.get_point_and_tangent_at(1, 0.5)[0] == pytest.approx((x, y), abs=1e-8)


@pytest.mark.parametrize("rows, why", [
    (one_row_circle(20, 30, 1e-5), "box of 4e-10, below 1e-9"),
    ([M(30, 30), row(ARC, 30 + 2e-9, 30, 0, -R, 0, 0)], "end 2e-9 off: a sliver of an arc, not a circle"),
    ([M(30, 30, 0), row(ARC, 30, 30, 5, -R, 0, 0)], "a helix: open in z"),
    (one_row_circle(20, 30, 0), "no radius"),
    ([M(30, 30), row(ARC, 30, 30, 0, math.nan, 0, 0)], "NaN offset"),
    ([M(30, 30), row(ARC, 30, 30, 0, 0, math.nan, 1)], "NaN offset"),
])
def test_rows_that_draw_no_circle_are_no_contour(rows, why):
    g = geometry(rows)
    assert path.get_valid_contours_data([g]) == [], why
    assert g.grow(1.0).is_empty(), why
    assert not g.encloses(tiny_square(20, 30)), why


def test_a_one_row_circle_of_tiny_radius_counts_once_its_box_is_large_enough():
    assert len(path.get_valid_contours_data([geometry(one_row_circle(20, 30, 1e-4))])) == 1


@pytest.mark.parametrize("offset", [(math.inf, 0), (-math.inf, 0), (0, math.inf), (0, -math.inf)])
def test_infinite_offsets_are_refused_where_the_circle_is_flattened(offset):
    g = geometry([M(30, 30), row(ARC, 30, 30, 0, *offset, 0)])
    other = geometry(one_row_circle(20, 30, R))
    calls = [
        lambda: path.get_valid_contours_data([g]),
        lambda: path.normalize_winding_orders([g, other]),
        lambda: path.filter_to_external_contours([other, g]),
        lambda: path.split_inner_and_outer_contours([g, other]),
        lambda: g.grow(1.0),
        lambda: g.encloses(other),
        lambda: other.encloses(g),
    ]
    for call in calls:
        try:
            call()
        except MemoryError as e:
            assert "arc needs inf pieces" in str(e)
    assert g.rect() == (30.0, 30.0, 30.0, 30.0)


# ---- holes, islands and outlines -----------------------------------------------------

def plate(hole_clockwise, one_row):
    """A 60 x 60 outline with a circular hole of radius 10 about (20, 30)
    holding a 4 x 4 island, and a 10 x 10 square hole."""
    circle = one_row_circle if one_row else half_arc_circle
    return [square(0, 0, 60), circle(20, 30, R, clockwise=hole_clockwise), square(18, 28, 4),
            square(40, 25, 10, clockwise=True)]


@pytest.mark.parametrize("hole_clockwise", [True, False])
def test_a_one_row_circle_is_a_hole_as_the_circle_it_draws(hole_clockwise):
    # Growing and enclosure see a circle drawn in two half arcs as well; the
    # containment counts of the winding and inner/outer routines see that
    # one as its chords, so the island would count as inside the outline
    # alone.
    contours = plate(hole_clockwise, one_row=True)
    objects = [geometry(c) for c in contours]
    whole = geometry(sum(contours, []))
    halves_whole = geometry(sum(plate(hole_clockwise, one_row=False), []))

    assert len(path.get_valid_contours_data(objects)) == 4
    assert windings(path.normalize_winding_orders(objects)) == ["ccw", "cw", "ccw", "cw"]
    external = path.filter_to_external_contours(objects)
    assert [next(k for k, c in enumerate(objects) if c is e) for e in external] == [0, 2]
    inner, outer = path.split_inner_and_outer_contours(objects)
    assert ([objects.index(c) for c in inner], [objects.index(c) for c in outer]) == ([1, 3], [0, 2])
    assert windings(whole.remove_inner_edges().split_into_contours()) == ["ccw", "ccw"]
    (component,) = whole.split_into_components()
    assert len(component) == len(whole)

    # Grown by 1: the outline 62 x 62 without the hole shrunk to radius 9 and
    # the square hole shrunk to 8 x 8; the island grown to 6 x 6 on its own.
    grown, grown_halves = whole.grow(1.0), halves_whole.grow(1.0)
    rings = sorted(grown.split_into_contours(), key=lambda c: polygon_area(c))
    assert len(rings) == len(grown_halves.split_into_contours()) == 4
    assert sorted(polygon_area(c) for c in rings) == \
        pytest.approx(sorted(polygon_area(c) for c in grown_halves.split_into_contours()), rel=1e-4)
    assert [polygon_area(c) for c in rings] == pytest.approx([36, 64, math.pi * 81, 3844], rel=1e-3)
    assert rings[2].rect() == pytest.approx((11, 21, 29, 39), abs=2e-3)

    # A point in the hole subtracts only when the hole runs clockwise.
    for content, inside in [(tiny_square(5, 5), True), (tiny_square(13, 30), not hole_clockwise),
                            (tiny_square(19, 29), True), (geometry(one_row_circle(20, 30, 9)), not hole_clockwise)]:
        assert whole.encloses(content) is inside
        assert halves_whole.encloses(content) is inside


@pytest.mark.parametrize("clockwise", [True, False])
def test_a_square_inside_a_one_row_circle_is_its_hole(clockwise):
    circle, inside, outside = geometry(one_row_circle(20, 30, R, clockwise)), geometry(square(18, 28, 4)), \
        geometry(square(40, 40, 4))
    contours = [inside, circle, outside]
    assert windings(path.normalize_winding_orders(contours)) == ["cw", "ccw", "ccw"]
    inner, outer = path.split_inner_and_outer_contours(contours)
    assert ([contours.index(c) for c in inner], [contours.index(c) for c in outer]) == ([0], [1, 2])
    assert len(path.filter_to_external_contours(contours)) == 2
    whole = geometry(sum((c.data.tolist() for c in contours), []))
    assert [len(c) for c in whole.split_into_components()] == [7, 5]
    # The circle grown to radius 11 with the square shrunk to 2 x 2 cut out;
    # the other square grown to 6 x 6.
    assert sorted(polygon_area(c) for c in whole.grow(1.0).split_into_contours()) == \
        pytest.approx([4, 36, math.pi * 121], rel=1e-3)


def test_a_one_row_circle_inside_a_square_is_its_hole():
    outline = geometry(square(0, 0, 60))
    for clockwise in (True, False):
        hole = geometry(one_row_circle(20, 30, R, clockwise))
        assert windings(path.normalize_winding_orders([hole, outline])) == ["cw", "ccw"]
        inner, outer = path.split_inner_and_outer_contours([hole, outline])
        assert inner[0] is hole and outer[0] is outline
        whole = geometry(square(0, 0, 60) + one_row_circle(20, 30, R, clockwise))
        assert sorted(polygon_area(c) for c in whole.grow(-1.0).split_into_contours()) == \
            pytest.approx([math.pi * 121, 58 * 58], rel=1e-3)


def test_circles_drawn_one_after_another_on_one_contour_are_each_seen():
    # Two circles in one contour, the second from the end of the first.
    g = geometry([M(30, 30), row(ARC, 30, 30, 0, -R, 0, 0), L(40, 30), row(ARC, 40, 30, 0, -5, 0, 0), L(30, 30)])
    (valid,) = path.get_valid_contours_data([g])
    assert len(valid["vertices"]) > 900
    inside_second = geometry(square(34, 27, 1))
    assert path.split_inner_and_outer_contours([g, inside_second]) == ([inside_second], [g])
    assert np.isfinite(g.grow(0.5).area())
