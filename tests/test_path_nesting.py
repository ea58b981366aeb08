"""Contour nesting: valid contours, winding orders, external contours,
inner-edge removal, components and the inner/outer split, as path functions
and Geometry methods."""

import math

import numpy as np
import pytest

from vardel import Geometry, path
from vardel.shape import polygon as shape_polygon

from helpers import ARC, INTERNAL_ERROR, L, M, geometry, row, rows_of, square  # noqa: E402

# The drawing: an outline, two holes (drawn clockwise), an island in the
# first hole, a separate open path, and a square drawn twice.
OUTLINE = square(0, 0, 10, width=20)
HOLE1 = square(2, 2, 6, clockwise=True)
HOLE2 = square(12, 2, 6, clockwise=True)
ISLAND = square(4, 4, 2)
OPEN = [M(30, 0), L(35, 0), L(35, 5)]
TWIN = square(40, 0, 4)
DRAWING = [OUTLINE, HOLE1, HOLE2, ISLAND, OPEN, TWIN, TWIN]


@pytest.fixture
def drawing():
    g = Geometry()
    g.data = np.array(sum(DRAWING, []), dtype=np.float64)
    return g


@pytest.fixture
def contours():
    return [geometry(rows) for rows in DRAWING]


@pytest.fixture
def pending():
    """A disc of radius 10: a committed Move, then two half circles left
    pending as Beziers."""
    g = Geometry()
    g.move_to(10.0, 0.0)
    g.arc_to_as_bezier(-10.0, 0.0, -10.0, 0.0, False)
    g.arc_to_as_bezier(10.0, 0.0, 10.0, 0.0, False)
    assert len(g._pending_data) >= 2
    return g


def synced_rows(g):
    copy = g.copy()
    copy.sync_to_data()
    return rows_of(copy)


def signed_area(g):
    return path.get_subpath_area_from_array(g.data, 0)


# The drawing ----------------------------------------------------------------------------

def test_normalize_winding_orders_of_the_drawing(contours):
    result = path.normalize_winding_orders(contours)
    # Open contours first; the twins lie along each other's edges, so neither
    # is inside the other and both stay counter-clockwise.
    assert [rows_of(g) for g in result] == [OPEN, OUTLINE, HOLE1, HOLE2, ISLAND, TWIN, TWIN]
    assert all(g is not c for g in result for c in contours)


def test_filter_to_external_contours_returns_the_callers_objects(contours):
    result = path.filter_to_external_contours(contours)
    # Where rows come back unchanged, the first of the caller's objects with
    # those rows: both twins come back as the first one.
    assert [next(k for k, c in enumerate(contours) if c is g) for g in result] == [0, 3, 5, 5]


def test_remove_inner_edges_of_the_drawing(drawing):
    drawing.last_move_to = (7.0, 8.0, 9.0)
    drawing.uniform_scalable = False
    for result in (path.remove_inner_edges(drawing), drawing.remove_inner_edges()):
        assert rows_of(result) == OUTLINE + ISLAND + TWIN + TWIN + OPEN
        assert result.last_move_to == (7.0, 8.0, 9.0)
        assert result.uniform_scalable is True
        assert result is not drawing


def test_split_into_components_of_the_drawing(drawing):
    drawing.last_move_to = (7.0, 8.0, 9.0)
    drawing.uniform_scalable = False
    by_function = path.split_into_components(drawing)
    by_method = drawing.split_into_components()
    for result in (by_function, by_method):
        # Members in the order the traversal takes them off its stack; the
        # open path belongs to no component, and neither twin holds the other.
        assert [rows_of(g) for g in result] == [OUTLINE + ISLAND + HOLE2 + HOLE1, TWIN, TWIN]
        assert all(g.last_move_to == (0.0, 0.0, 0.0) and g.uniform_scalable is False for g in result)


def test_split_inner_and_outer_contours_of_the_drawing(contours, drawing):
    inner, outer = path.split_inner_and_outer_contours(contours)
    positions = [[next(k for k, c in enumerate(contours) if c is g) for g in side] for side in (inner, outer)]
    assert positions == [[1, 2], [0, 3, 4, 5, 6]]

    m_inner, m_outer = drawing.split_inner_and_outer_contours()
    assert [rows_of(g) for g in m_inner] == [HOLE1, HOLE2]
    assert [rows_of(g) for g in m_outer] == [OUTLINE, ISLAND, OPEN, TWIN, TWIN]


def test_get_valid_contours_data_of_the_drawing(contours):
    result = path.get_valid_contours_data(contours)
    assert [d["original_index"] for d in result] == [0, 1, 2, 3, 5, 6]
    assert all(d["geo"] is contours[d["original_index"]] for d in result)
    first = result[0]
    assert list(first) == ["geo", "vertices", "is_closed", "original_index"]
    assert first["vertices"] == [(0.0, 0.0), (20.0, 0.0), (20.0, 10.0), (0.0, 10.0), (0.0, 0.0)]
    assert first["is_closed"] is True and type(first["original_index"]) is int


# Winding orders and external contours -----------------------------------------------------

def test_nested_squares_alternate_and_the_external_ones_are_kept():
    squares = [geometry(square(0, 0, 10)), geometry(square(2, 2, 6)), geometry(square(4, 4, 2))]
    normalized = path.normalize_winding_orders(squares)
    assert [signed_area(g) > 0 for g in normalized] == [True, False, True]
    assert path.filter_to_external_contours(squares) == [squares[0], squares[2]]
    inner, outer = path.split_inner_and_outer_contours(squares)
    assert inner == [squares[1]] and outer == [squares[0], squares[2]]


def test_outer_and_inner_both_counter_clockwise():
    outer, inner = geometry(square(0, 0, 10)), geometry(square(2, 2, 2))
    normalized = path.normalize_winding_orders([outer, inner])
    assert rows_of(normalized[0]) == rows_of(outer)
    assert rows_of(normalized[1]) == rows_of(path.reverse_contour(inner))
    assert path.filter_to_external_contours([outer, inner]) == [outer]
    assert path.split_inner_and_outer_contours([outer, inner]) == ([inner], [outer])


@pytest.mark.parametrize("rows,kept", [
    ([OPEN, square(0, 0, 4), []], [OPEN, square(0, 0, 4)]),
    ([square(0, 0, 4), OPEN], [OPEN, square(0, 0, 4)]),
    # Zero area at even depth counts as not counter-clockwise: reversed.
    ([[M(0, 0), L(1, 0), L(0, 0)]], [[M(0, 0), L(1, 0), L(0, 0)]]),
])
def test_normalize_puts_open_contours_first_and_drops_empty_ones(rows, kept):
    assert [rows_of(g) for g in path.normalize_winding_orders([geometry(r) for r in rows])] == kept


def test_external_contours_of_a_clockwise_square_is_a_new_object():
    cw = geometry(square(0, 0, 4, clockwise=True))
    result = path.filter_to_external_contours([cw])
    assert len(result) == 1 and result[0] is not cw
    assert rows_of(result[0]) == rows_of(path.reverse_contour(cw))
    assert path.filter_to_external_contours([]) == []


def test_only_the_rows_decide_the_identity_match():
    a = geometry(square(0, 0, 4), last_move_to=(5.0, 5.0, 5.0), uniform_scalable=False)
    assert path.filter_to_external_contours([a])[0] is a
    # Equal contours lie along each other: both are external, and both come
    # back as the first of them, whatever its other fields.
    b = geometry(square(0, 0, 4))
    result = path.filter_to_external_contours([b, a])
    assert len(result) == 2 and all(r is b for r in result)


# A circle drawn as one full arc has two end points, so it holds no probe:
# equal ones all stay external and each comes back as the first equal input.
FULL_CIRCLE = [M(5, 0), row(ARC, 5, 0, 0, -5, 0)]


@pytest.mark.parametrize("first,reused", [
    (FULL_CIRCLE, True),
    ([M(5, -0.0), row(ARC, 5, -0.0, 0, -5, -0.0)], True),  # -0.0 equals 0.0
    ([M(5, 0), row(ARC, 5, 0, 0, -5, 0, 1.0)], False),     # drawn the other way
])
def test_equal_results_come_back_as_the_first_equal_input(first, reused):
    inputs = [geometry(first), geometry(FULL_CIRCLE), geometry(FULL_CIRCLE)]
    result = path.filter_to_external_contours(inputs)
    expected = inputs[0] if reused else inputs[1]
    assert all(r is expected for r in result[-2:]) and len(result) == 3


def test_rows_holding_nan_never_match_an_input():
    rows = square(0, 0, 1)
    rows[2][3] = float("nan")  # a z that no 2-D test reads
    g = geometry(rows)
    (result,) = path.filter_to_external_contours([g])
    assert result is not g and np.array_equal(result.data, g.data, equal_nan=True)


def test_a_probe_on_an_edge_counts_as_inside():
    outer = geometry(square(0, 0, 10))
    touching = geometry(square(0, 2, 2))  # starts on the outer's left edge
    assert path.split_inner_and_outer_contours([outer, touching]) == ([touching], [outer])


# Inner edges, components --------------------------------------------------------------------

def test_remove_inner_edges_of_nothing_is_a_new_empty_record():
    g = Geometry()
    g.last_move_to = (1.0, 2.0, 3.0)
    g.uniform_scalable = False
    for result in (path.remove_inner_edges(g), g.remove_inner_edges()):
        assert result.data is None and result._pending_data == []
        assert result.last_move_to == (0.0, 0.0, 0.0) and result.uniform_scalable is True


@pytest.mark.parametrize("rows,components", [
    ([square(0, 0, 4), square(10, 0, 4)], [square(0, 0, 4), square(10, 0, 4)]),
    ([square(0, 0, 10), square(2, 2, 2)], [square(0, 0, 10) + square(2, 2, 2)]),
    ([square(0, 0, 4), OPEN], [square(0, 0, 4)]),
    ([OPEN, [M(0, 10), L(5, 10)]], []),
    # A contour not starting with a Move, and one closed but of zero extent.
    ([[L(1, 1), L(2, 1), L(1, 1)], [M(0, 0), L(1, 0), L(0, 0)]], []),
])
def test_split_into_components(rows, components):
    g = geometry(sum(rows, []))
    assert [rows_of(c) for c in path.split_into_components(g)] == components


# Components are linked only where a first vertex lies in the box of another
# contour's vertices; that holds because the containment test refuses every
# point outside that box (open on an axis where a vertex is NaN), also points
# that lie on the polygon's edge lines extended and a NaN point.
NAN = float("nan")


@pytest.mark.parametrize("polygon", [
    [(0.0, 0.0), (4.0, 0.0), (4.0, 3.0), (0.0, 3.0)],
    [(0.0, 0.0), (4.0, 1.0), (2.0, 3.0)],
    [(0.0, 0.0), (4.0, 0.0), (2.0, 0.0)],                      # collinear
    [(0.0, 0.0), (4.0, 0.0), (4.0, 4.0), (2.0, 1.0), (0.0, 4.0)],  # concave
    [(-0.0, -0.0), (1e-300, 0.0), (0.0, 1e-300)],
    [(0.0, 0.0), (float("inf"), 0.0), (0.0, 2.0)],
    [(NAN, 0.0), (4.0, 0.0), (4.0, 3.0), (0.0, 3.0)],
    [(0.0, 0.0), (4.0, NAN), (4.0, 3.0), (0.0, 3.0)],
])
def test_containment_is_false_outside_the_box_of_the_vertices(polygon):
    xs, ys = [p[0] for p in polygon], [p[1] for p in polygon]
    inf = float("inf")
    lo_x, hi_x = (-inf, inf) if any(v != v for v in xs) else (min(xs), max(xs))
    lo_y, hi_y = (-inf, inf) if any(v != v for v in ys) else (min(ys), max(ys))
    along_x = [lo_x, hi_x, (lo_x + hi_x) / 2] if math.isfinite(hi_x - lo_x) else [0.0, 4.0]
    along_y = [lo_y, hi_y, (lo_y + hi_y) / 2] if math.isfinite(hi_y - lo_y) else [0.0, 3.0]
    outside = [(NAN, y) for y in along_y] + [(x, NAN) for x in along_x]
    for a in along_x:
        outside += [(a, math.nextafter(lo_y, -inf)), (a, math.nextafter(hi_y, inf)), (a, lo_y - 1.0), (a, -inf)]
    for b in along_y:
        outside += [(math.nextafter(lo_x, -inf), b), (math.nextafter(hi_x, inf), b), (hi_x + 1.0, b), (inf, b)]
    outside = [(x, y) for x, y in outside if x != x or y != y or not (lo_x <= x <= hi_x and lo_y <= y <= hi_y)]
    assert outside
    assert [p for p in outside if shape_polygon.is_point_inside_polygon(p, polygon)] == []


def test_split_into_components_of_one_contour_is_a_copy(pending):
    g = geometry(OPEN, last_move_to=(1.0, 2.0, 3.0), uniform_scalable=False)
    for result in (path.split_into_components(g), g.split_into_components()):
        assert len(result) == 1 and result[0] is not g
        assert result[0] == g  # rows, last_move_to and flag
    # The function copies and syncs; the caller's rows stay pending.
    (copy,) = path.split_into_components(pending)
    assert rows_of(copy) == synced_rows(pending) and pending._pending_data
    assert path.split_into_components(Geometry()) == []
    assert Geometry().split_into_components() == []


# Valid contours ------------------------------------------------------------------------------

@pytest.mark.parametrize("rows,valid", [
    (square(0, 0, 4), True),
    ([M(0, 0), L(1, 0), L(0, 0)], False),            # closed, zero extent
    ([L(0, 0), L(4, 0), L(4, 4), L(0, 0)], False),   # no Move first
    ([row(9, 0, 0), L(4, 0), L(4, 4), L(0, 0)], False),  # row 0 does not decode: not a Move
    ([M(0, 0)], False),
    ([M(0, 0), L(4, 0), L(4, 4)], False),            # open
    ([M(0, 0), L(4, 0), L(4, 4), L(0, 1e-7)], True),  # closed within 1e-6
])
def test_get_valid_contours_data(rows, valid):
    g = geometry(rows)
    result = path.get_valid_contours_data([geometry(OPEN), g])
    assert [d["geo"] for d in result] == ([g] if valid else [])
    if valid:
        assert result[0]["original_index"] == 1


def test_valid_contour_vertices_are_flattened():
    # A half disc: an arc over the top (centre offset (-5, 0)), then back.
    g = geometry([M(10, 0), row(ARC, 0, 0, 0, -5, 0, 0), L(10, 0)])
    (d,) = path.get_valid_contours_data([g])
    assert len(d["vertices"]) > 10
    assert d["vertices"][0] == (10.0, 0.0) and d["vertices"][-1] == (10.0, 0.0)


def test_list_items_are_synced_copies(pending):
    (d,) = path.get_valid_contours_data([pending])
    assert d["geo"] is pending and len(d["vertices"]) > 100
    assert path.filter_to_external_contours([pending])[0] is pending
    (inner, (outer,)) = path.split_inner_and_outer_contours([pending, geometry(square(-2, -2, 4))])
    assert outer is pending and len(inner) == 1
    normalized = path.normalize_winding_orders([pending])
    assert rows_of(normalized[0]) == synced_rows(pending)
    assert pending._pending_data  # the caller's rows are still pending


# Methods commit pending rows -------------------------------------------------------------------

@pytest.mark.parametrize("method", ["remove_inner_edges", "split_into_components",
                                    "split_inner_and_outer_contours"])
def test_methods_commit_pending_rows(pending, method):
    expected = synced_rows(pending)
    getattr(pending, method)()
    assert pending._pending_data == [] and rows_of(pending) == expected


def test_split_method_returns_new_copies(drawing):
    inner, outer = drawing.split_inner_and_outer_contours()
    outer[0].line_to(1.0, 1.0)
    outer[0].sync_to_data()
    assert len(drawing) == len(sum(DRAWING, []))
    assert Geometry().split_inner_and_outer_contours() == ([], [])
    assert path.split_inner_and_outer_contours([]) == ([], [])
    lone = geometry(OPEN)
    assert path.split_inner_and_outer_contours([lone]) == ([], [lone])


# Errors -----------------------------------------------------------------------------------------

LIST_FUNCTIONS = [
    (path.normalize_winding_orders, "contours"),
    (path.filter_to_external_contours, "contours"),
    (path.split_inner_and_outer_contours, "contours"),
    (path.get_valid_contours_data, "contour_geometries"),
]


@pytest.mark.parametrize("function,name", LIST_FUNCTIONS)
def test_list_argument_errors(function, name):
    g = geometry(square(0, 0, 4))
    with pytest.raises(TypeError, match=f"^argument '{name}': 'tuple' object is not an instance of 'list'$"):
        function((g,))
    with pytest.raises(TypeError, match="^'int' object is not an instance of 'Geometry'$"):
        function([g, 5])
    g.move_to(1.0, 1.0)  # no borrow of an item read before the failure is left behind


@pytest.mark.parametrize("function,name", LIST_FUNCTIONS)
def test_borrowed_list_item(function, name):
    g = geometry(square(0, 0, 4))
    other = geometry(square(10, 0, 4))

    class Reads:
        def __float__(self):
            function([other, g])
            return 0.0

    # move_to holds g's writer borrow while it converts x.
    expected = RuntimeError if function is path.normalize_winding_orders else INTERNAL_ERROR
    with pytest.raises(expected, match="^Already mutably borrowed"):
        g.move_to(Reads(), 0.0)
    other.move_to(0.0, 0.0)  # the item read before is free again


@pytest.mark.parametrize("function", [path.remove_inner_edges, path.split_into_components])
def test_geometry_argument_errors(function):
    with pytest.raises(TypeError, match="^argument 'geometry': 'None' is not an instance of 'Geometry'$"):
        function(None)


@pytest.mark.parametrize("call", [
    lambda g: path.normalize_winding_orders([g]),
    lambda g: path.filter_to_external_contours([g]),
    lambda g: path.split_inner_and_outer_contours([g]),
    lambda g: path.get_valid_contours_data([g]),
    lambda g: path.remove_inner_edges(g),
    lambda g: path.split_into_components(geometry(square(0, 0, 1) + rows_of(g))),
    lambda g: g.remove_inner_edges(),
    lambda g: g.split_inner_and_outer_contours(),
])
def test_invalid_rows_raise_the_internal_error(call):
    g = geometry([M(0, 0), L(4, 0), row(7, 4, 4), L(0, 0)])
    with pytest.raises(INTERNAL_ERROR, match='^invalid command: "unknown command type: 7"$'):
        call(g)


def test_method_borrow_conflicts():
    g = geometry(square(0, 0, 4))

    class Splits:
        def __float__(self):
            g.split_into_components()
            return 0.0

    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        g.move_to(Splits(), 0.0)


# Shared edges and duplicates ---------------------------------------------------------------
# A contour lies inside another by the first of its points (vertices, then
# edge midpoints) that is off the other's boundary; one wholly along the
# other's boundary is not inside it.

def polygon_rows(points):
    return [M(*points[0])] + [L(*p) for p in points[1:]] + [L(*points[0])]


def started_at(points, k, clockwise=False):
    """The cycle of points from its k-th one, in either direction."""
    pts = points[k:] + points[:k]
    return pts[:1] + pts[1:][::-1] if clockwise else pts


def half_arc_circle(cx, cy, r, clockwise=False):
    """A circle as a Move to its rightmost point and two half arcs."""
    cw = 1.0 if clockwise else 0.0
    return [M(cx + r, cy), row(ARC, cx - r, cy, 0, -r, 0, cw), row(ARC, cx + r, cy, 0, r, 0, cw)]


UNIT = [(0, 0), (1, 0), (1, 1), (0, 1)]
RIGHT = [(1, 0), (2, 0), (2, 1), (1, 1)]
FRAME = [(0, 0), (10, 0), (10, 10), (0, 10)]


def table(n=3):
    """n x n cells of a table, each from another corner, every other one
    drawn clockwise."""
    return [polygon_rows(started_at([(x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1)], (x + y) % 4, (x + 2 * y) % 2 == 1))
            for y in range(n) for x in range(n)]


def tiling(n=8, frame=False):
    """A map of (n - 1)^2 quadrilateral regions on a jittered grid (the
    grid points shared exactly), each from another corner and either way
    round; with frame, the map's own outline drawn around them as well."""
    def grid(i, j):
        inner = 0 < i < n - 1 and 0 < j < n - 1
        return (i + (0.3 * math.sin(7 * i + 3 * j) if inner else 0.0), j + (0.3 * math.cos(5 * i - 2 * j) if inner else 0.0))
    cells = [polygon_rows(started_at([grid(i, j), grid(i + 1, j), grid(i + 1, j + 1), grid(i, j + 1)],
                                     (i * 3 + j) % 4, (i + j) % 3 == 0))
             for j in range(n - 1) for i in range(n - 1)]
    if frame:
        border = [grid(i, 0) for i in range(n)] + [grid(n - 1, j) for j in range(1, n)] + \
            [grid(i, n - 1) for i in range(n - 2, -1, -1)] + [grid(0, j) for j in range(n - 2, 0, -1)]
        cells.insert(len(cells) // 2, polygon_rows(border))
    return cells


# (contours, positions of the holes, number of components)
SHARED_EDGE_CASES = {
    "right square from its shared corner": ([polygon_rows(UNIT), polygon_rows(RIGHT)], [], 2),
    "right square from its far corner": ([polygon_rows(UNIT), polygon_rows(started_at(RIGHT, 1))], [], 2),
    "right square clockwise": ([polygon_rows(UNIT), polygon_rows(started_at(RIGHT, 0, True))], [], 2),
    "table of 3 x 3 cells": (table(), [], 9),
    "two circles of half arcs": ([half_arc_circle(0, 0, 5)] * 2, [], 2),
    "one square": ([polygon_rows(UNIT)], [], 1),
    "2 identical squares": ([polygon_rows(UNIT)] * 2, [], 2),
    "3 identical squares": ([polygon_rows(UNIT)] * 3, [], 3),
    "7 identical squares": ([polygon_rows(UNIT)] * 7, [], 7),
    "duplicates either way round and restarted": (
        [polygon_rows(UNIT), polygon_rows(started_at(UNIT, 0, True)), polygon_rows(started_at(UNIT, 2)),
         polygon_rows(UNIT)], [], 4),
    "duplicates far from the origin": ([polygon_rows([(3.1e6 + x * 7e5, -2.7e5 + y * 3e5 + x * 1e5)
                                                      for x, y in UNIT])] * 3, [], 3),
    "hole touching its outline at its first vertex": (
        [polygon_rows(FRAME), polygon_rows([(0, 5), (3, 3), (3, 7)])], [1], 1),
    "hole sharing an edge with its outline (a notch)": (
        [polygon_rows(FRAME), polygon_rows([(0, 4), (4, 4), (4, 6), (0, 6)])], [1], 1),
    "hole drawn from corners of its outline (a diamond)": (
        [polygon_rows(FRAME), polygon_rows([(5, 0), (10, 5), (5, 10), (0, 5)])], [1], 1),
    "outline drawn twice with a hole": (
        [polygon_rows(FRAME), polygon_rows(FRAME), polygon_rows([(2, 2), (4, 2), (4, 4), (2, 4)])], [], 1),
    "map of 49 regions": (tiling(), [], 49),
    "map of 49 regions inside its own outline": (tiling(frame=True), [k for k in range(50) if k != 24], 1),
}


# Circles of two half arcs: their end points are a chord, and concentric ones
# (or one whose chord lies along another's) have every end point on the
# other's chord; then their flattened outlines decide. Where the end points
# decide, they still do: the square's corners lie off the circle's chord.
HALF_ARC_CASES = {
    "washer": ([half_arc_circle(0, 0, 2), half_arc_circle(0, 0, 1)], [1], 1),
    "washer with its hole drawn clockwise": ([half_arc_circle(0, 0, 2), half_arc_circle(0, 0, 1, True)], [1], 1),
    "washer listed hole first": ([half_arc_circle(3, -2, 1), half_arc_circle(3, -2, 2.5)], [0], 1),
    "three rings": ([half_arc_circle(0, 0, 1), half_arc_circle(0, 0, 3), half_arc_circle(0, 0, 2)], [2], 1),
    "small circle on a big one's chord, off centre": ([half_arc_circle(0, 0, 4), half_arc_circle(1, 0, 1)], [1], 1),
    "two identical circles of half arcs": ([half_arc_circle(1, 1, 3)] * 2, [], 2),
    "circle of half arcs inside a square": ([polygon_rows(FRAME), half_arc_circle(5, 5, 2)], [1], 1),
    "square inside a circle of half arcs": ([half_arc_circle(0, 0, 5), polygon_rows([(-1, -1), (1, -1), (1, 1),
                                                                                   (-1, 1)])], [], 1),
}
NESTING_CASES = {**SHARED_EDGE_CASES, **HALF_ARC_CASES}


def drawn_the_other_way(contours):
    return [rows_of(path.reverse_contour(geometry(rows))) for rows in contours]


@pytest.mark.parametrize("reverse", [False, True], ids=["as drawn", "reversed"])
@pytest.mark.parametrize("name", list(NESTING_CASES))
def test_shared_edges_duplicates_and_circles_nest_by_the_first_point_off_the_boundary(name, reverse):
    contours, holes, components = NESTING_CASES[name]
    if reverse:
        contours = drawn_the_other_way(contours)
    objects = [geometry(rows) for rows in contours]
    outer = [k for k in range(len(contours)) if k not in holes]

    normalized = path.normalize_winding_orders(objects)
    assert [signed_area(g) > 0 for g in normalized] == [k not in holes for k in range(len(contours))]
    external = path.filter_to_external_contours(objects)
    assert [rows_of(g) for g in external] == [rows_of(normalized[k]) for k in outer]
    inner, others = path.split_inner_and_outer_contours(objects)
    assert [objects.index(g) for g in inner] == holes
    whole = geometry(sum(contours, []))
    assert rows_of(path.remove_inner_edges(whole)) == sum((rows_of(g) for g in external), [])
    assert len(path.split_into_components(whole)) == components
    m_inner, m_outer = whole.split_inner_and_outer_contours()
    assert [rows_of(g) for g in m_inner] == [contours[k] for k in holes]


@pytest.mark.parametrize("name", ["right square from its shared corner", "right square from its far corner",
                                  "table of 3 x 3 cells", "7 identical squares", "map of 49 regions"])
def test_grow_keeps_outlines_that_share_an_edge_or_repeat_apart(name):
    contours, _, _ = SHARED_EDGE_CASES[name]
    grown = geometry(sum(contours, [])).grow(0.0)
    # Each outline comes back on its own: no one is cut out of another.
    pieces = path.split_into_contours(grown)
    assert len(pieces) == len(contours)
    assert sum(abs(signed_area(p)) for p in pieces) == pytest.approx(
        sum(abs(signed_area(geometry(rows))) for rows in contours))


@pytest.mark.parametrize("spot", [(1, 1), (1, 2), (2, 1), (4, 2)])
def test_nan_vertices_next_to_copies_and_shared_edges_do_not_crash(spot):
    broken = [list(r) for r in polygon_rows(UNIT)]
    broken[spot[0]][spot[1]] = math.nan
    contours = [broken, polygon_rows(UNIT), polygon_rows(RIGHT), polygon_rows(UNIT)]
    objects = [geometry(rows) for rows in contours]
    assert len(path.normalize_winding_orders(objects)) == 4
    inner, outer = path.split_inner_and_outer_contours(objects)
    # The whole squares still lie along each other, whatever the broken one does.
    assert not {1, 2, 3} & {objects.index(g) for g in inner}
    whole = geometry(sum(contours, []))
    path.filter_to_external_contours(objects)
    path.remove_inner_edges(whole)
    path.split_into_components(whole)
    whole.grow(0.1)
