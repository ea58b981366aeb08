"""Areas, centroids and winding orders far from the origin. Every shoelace
sum takes the vertices relative to the first vertex of their ring, so a part
gives the same measures wherever it lies: on absolute coordinates the
products cancel, and a 1.7-unit triangle 5e6 units out had its centroid
1.6e3 units away and its area off in the fourth digit."""

from fractions import Fraction

import numpy as np
import pytest

from vardel import Geometry, path
from vardel.shape import polygon as P

from helpers import rows_of, square

TRIANGLE = [(0.0, 0.0), (1.3, 0.1), (0.2, 1.7)]
OFFSETS = [0.0, 1e3, 1e5, 1e6, 5e6]


def triangle_at(offset):
    x0, y0 = offset + 0.09, 1.0456 * offset + 0.467
    return [(x0 + x, y0 + y) for x, y in TRIANGLE]


def exact_area_and_centroid(points):
    """The signed area and the centroid of the float vertices, in rationals."""
    p = [(Fraction(x), Fraction(y)) for x, y in points]
    n = len(p)
    cross = [p[i][0] * p[(i + 1) % n][1] - p[(i + 1) % n][0] * p[i][1] for i in range(n)]
    area = sum(cross) / 2
    cx = sum((p[i][0] + p[(i + 1) % n][0]) * cross[i] for i in range(n)) / (6 * area)
    cy = sum((p[i][1] + p[(i + 1) % n][1]) * cross[i] for i in range(n)) / (6 * area)
    return area, (cx, cy)


def closed_rows(points):
    g = Geometry()
    g.move_to(*points[0])
    for p in points[1:] + points[:1]:
        g.line_to(*p)
    return g


SIGNED_AREA_FORMS = {
    "get_polygon_area": lambda pts: P.get_polygon_area(pts),
    "get_polygon_signed_area": lambda pts: P.get_polygon_signed_area(pts),
    "polygon_area_numpy": lambda pts: P.polygon_area_numpy(np.array(pts)),
    "polygon_area_numpy, Fortran order": lambda pts: P.polygon_area_numpy(np.asfortranarray(pts)),
    "get_polygon_area of an array": lambda pts: P.get_polygon_area(np.array(pts)),
    "get_subpath_area_from_array": lambda pts: path.get_subpath_area_from_array(closed_rows(pts).data, 0),
}

AREA_FORMS = {
    "Geometry.area": lambda pts: closed_rows(pts).area(),
    "get_area_from_array": lambda pts: path.get_area_from_array(closed_rows(pts).data),
}

CENTROID_FORMS = {
    "point list": lambda pts: P.get_polygon_centroid(pts),
    "array": lambda pts: P.get_polygon_centroid(np.array(pts)),
}


@pytest.mark.parametrize("offset", OFFSETS)
@pytest.mark.parametrize("reverse", [False, True], ids=["ccw", "cw"])
@pytest.mark.parametrize("form", list(SIGNED_AREA_FORMS) + list(AREA_FORMS))
def test_area_of_a_triangle_far_out(offset, reverse, form):
    pts = triangle_at(offset)[::-1] if reverse else triangle_at(offset)
    exact, _ = exact_area_and_centroid(pts)
    if form in AREA_FORMS:
        got, exact = AREA_FORMS[form](pts), abs(exact)
    else:
        got = SIGNED_AREA_FORMS[form](pts)
    assert abs(Fraction(got) - exact) <= abs(exact) * Fraction(1e-12), (got, float(exact))


@pytest.mark.parametrize("offset", OFFSETS)
@pytest.mark.parametrize("reverse", [False, True], ids=["ccw", "cw"])
@pytest.mark.parametrize("form", list(CENTROID_FORMS))
def test_centroid_of_a_triangle_far_out(offset, reverse, form):
    pts = triangle_at(offset)[::-1] if reverse else triangle_at(offset)
    _, (cx, cy) = exact_area_and_centroid(pts)
    size = Fraction(1.7)
    got = CENTROID_FORMS[form](pts)
    assert abs(Fraction(got[0]) - cx) <= size * Fraction(1e-9) and abs(Fraction(got[1]) - cy) <= size * Fraction(1e-9)
    assert P.is_point_inside_polygon(got, pts)


@pytest.mark.parametrize("offset", OFFSETS)
def test_winding_order_of_a_tiny_part_far_out(offset):
    # A 0.001-unit square: its area, 1e-6, is far above the 1e-9 threshold but
    # far below what absolute products 5e6 out round away.
    x0, y0 = offset + 0.25, offset + 0.5
    pts = [(x0, y0), (x0 + 0.001, y0), (x0 + 0.001, y0 + 0.001), (x0, y0 + 0.001)]
    for points, order in ((pts, "ccw"), (pts[::-1], "cw")):
        g = closed_rows(points)
        assert path.get_path_winding_order_from_array(g.data, 0) == order
        assert g.area() == pytest.approx(1e-6, rel=1e-6)


def test_the_first_vertex_at_the_origin_keeps_a_negative_zero_centroid():
    # Relative to a first vertex at the origin the sums are the absolute ones;
    # adding the origin back leaves -0.0 alone.
    cx, cy = P.get_polygon_centroid([(0.0, 0.0), (-1.0, 1.0), (1.0, 1.0)])
    assert str(cx) == "-0.0" and cy == pytest.approx(2.0 / 3.0)


# A sheet whose coordinates are multiples of 1/1024, so that moving it by
# SHIFT is exact and the vertices relative to each first vertex are the very
# same numbers: an outline, a hole wound the wrong way, and in the hole pairs
# of nested squares of nearly equal areas (about 2e-3 apart, less than the
# rounding of absolute products there) and tiny clockwise squares.
def sheet():
    rows = square(1, 1, 16) + square(3, 3, 8)
    for k in range(8):
        x, y = 4 + (k % 4) * 1.5, 4 + (k // 4) * 3
        rows += square(x, y, 0.125) + square(x + 1 / 256, y + 1 / 256, 0.125 - 2 / 256)
        rows += square(x + 0.5, y + 1, 1 / 256, clockwise=True)
    return rows


SHIFT = 5000000.3  # any float there is a multiple of 2^-30


def geometry_of(rows, shift=0.0):
    data = np.array([list(r) + [0.0] * (8 - len(r)) for r in rows], dtype=np.float64)
    data[:, 1:3] += shift
    g = Geometry()
    g.data = data
    return g


def contours_of(rows, shift=0.0):
    return path.split_into_contours(geometry_of(rows, shift))


def shifted_back(rows_list, shift):
    return [[[r[0], r[1] - shift, r[2] - shift] + r[3:] for r in rows] for rows in rows_list]


def test_a_translated_sheet_has_the_same_areas():
    original, moved = contours_of(sheet()), contours_of(sheet(), SHIFT)
    for a, b in zip(original, moved):
        assert path.get_subpath_area_from_array(b.data, 0) == path.get_subpath_area_from_array(a.data, 0)
        assert b.area() == a.area()
        vertices_a = [(r[1], r[2]) for r in a.data[:-1]]
        vertices_b = [(r[1], r[2]) for r in b.data[:-1]]
        assert P.get_polygon_area(vertices_b) == P.get_polygon_area(vertices_a)
        ca, cb = P.get_polygon_centroid(vertices_a), P.get_polygon_centroid(vertices_b)
        assert (cb[0] - SHIFT, cb[1] - SHIFT) == ca
    assert geometry_of(sheet(), SHIFT).area() == geometry_of(sheet()).area()


@pytest.mark.parametrize("function", [path.normalize_winding_orders, path.filter_to_external_contours])
def test_a_translated_sheet_nests_as_the_original(function):
    original = [rows_of(c) for c in function(contours_of(sheet()))]
    moved = [rows_of(c) for c in function(contours_of(sheet(), SHIFT))]
    assert shifted_back(moved, SHIFT) == original


def test_a_translated_sheet_splits_into_the_same_components():
    original = [rows_of(c) for c in path.split_into_components(geometry_of(sheet()))]
    moved = [rows_of(c) for c in path.split_into_components(geometry_of(sheet(), SHIFT))]
    assert shifted_back(moved, SHIFT) == original


@pytest.mark.parametrize("shift", [0.0, SHIFT])
def test_a_tiny_container_far_out_encloses_by_its_winding(shift):
    # The count of the enclosure test goes by the sign of each contour's area.
    for k in range(8):
        x, y = 4 + (k % 4) * 1.5, 4 + (k // 4) * 3
        speck = geometry_of(square(x + 1 / 1024, y + 1 / 1024, 1 / 1024), shift)
        for clockwise in (False, True):
            container = geometry_of(square(x, y, 1 / 256, clockwise=clockwise), shift)
            assert path.does_enclose(container, speck) is not clockwise


def rings(g, shift=0.0):
    """The rings of a grown record, each as its flat list of vertex
    coordinates moved back by `shift`."""
    return [[v - shift for r in rows_of(c)[:-1] for v in r[1:3]] for c in path.split_into_contours(g)]


@pytest.mark.parametrize("amount", [1 / 512, -1 / 512])
def test_a_translated_sheet_grows_as_the_original(amount):
    # The output order of grow is not fixed, so each ring of the original is
    # matched to the moved ring it equals (5e6 out the vertices themselves
    # round to 1e-9, so small rings' areas agree only to that: the sign, an
    # outline or a hole, is compared).
    original = rings(geometry_of(sheet()).grow(amount))
    moved = rings(geometry_of(sheet(), SHIFT).grow(amount), SHIFT)
    assert len(moved) == len(original)
    for a in original:
        match = [b for b in moved if len(b) == len(a) and b == pytest.approx(a, abs=1e-6)]
        assert len(match) == 1, a
        area_a = P.get_polygon_area(list(zip(a[::2], a[1::2])))
        area_b = P.get_polygon_area(list(zip(match[0][::2], match[0][1::2])))
        assert (area_b > 0.0) == (area_a > 0.0)
