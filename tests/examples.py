"""One valid call for every function of the module and every Geometry method.

The table is keyed by the dotted name below `vardel` ("to_clipper",
"shape.arc.linearize_arc", "Geometry.move_to"). A Geometry method's example
passes the instance as its first argument (the call is made on the class,
`Geometry.move_to(g, ...)`), a class method's example passes none. The
leak suite checks that the table and what is registered match both ways.

Every `make()` builds fresh argument objects, so a call that mutates its
arguments (appending to a list, adding rows to a Geometry) never changes the
table itself.
"""

import copy
import math
import types

import numpy as np

import vardel
from helpers import geometry


class Example:
    """A valid call: positional arguments, keyword arguments, and whether
    the call changes its own arguments (repeating it on the same objects
    would then grow them)."""

    def __init__(self, *args, mutates=False, **kwargs):
        self.args = args
        self.kwargs = kwargs
        self.mutates = mutates

    def make(self):
        return _fresh(self.args), _fresh(self.kwargs)


class Made(Example):
    """A call whose arguments belong together (a callback that holds another
    argument): `factory()` builds a fresh (args, kwargs) for every call."""

    def __init__(self, factory, mutates=True):
        args, kwargs = factory()
        super().__init__(*args, mutates=mutates, **kwargs)
        self.factory = factory

    def make(self):
        return self.factory()


def _fresh(value):
    if isinstance(value, vardel.Geometry):
        g = vardel.Geometry()
        g.data = value.data
        return g
    if isinstance(value, tuple):
        return tuple(_fresh(v) for v in value)
    if isinstance(value, list):
        return [_fresh(v) for v in value]
    if isinstance(value, dict):
        return {k: _fresh(v) for k, v in value.items()}
    return copy.copy(value)


def resolve(key):
    """The callable that `key` names."""
    obj = vardel
    for part in key.split("."):
        obj = getattr(obj, part)
    return obj


# Shared values ------------------------------------------------------------

SQUARE = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
SHIFTED = [(0.5, 0.5), (1.5, 0.5), (1.5, 1.5), (0.5, 1.5)]
TRIANGLE = [(2.0, 0.0), (3.0, 0.0), (2.5, 1.0)]
BIG = [(0.0, 0.0), (10.0, 0.0), (10.0, 10.0), (0.0, 10.0)]
INT_SQUARE = [(0, 0), (10, 0), (10, 10), (0, 10)]
ARRAY = np.array(SQUARE)
ARRAY2 = np.array(SHIFTED)
RECT = (0.0, 0.0, 1.0, 1.0)

# A quarter circle of radius 10 as 3-D points.
ARC_POINTS = [(10.0 * math.cos(t), 10.0 * math.sin(t), 0.0)
              for t in (i * math.pi / 16 for i in range(9))]
ARC_POINTS_2D = [(x, y) for x, y, _ in ARC_POINTS]

# An arc row from (10, 0) to (0, 10) about the origin, counter-clockwise.
ARC_ROW = [3.0, 0.0, 10.0, 0.0, -10.0, 0.0, 0.0, 0.0]
BEZIER_ROW = [4.0, 4.0, 0.0, 0.0, 1.0, 2.0, 3.0, 2.0]
LINE_ROW = [2.0, 3.0, 4.0, 0.0, 0.0, 0.0, 0.0, 0.0]


def _square_rows(x0, y0, size):
    x1, y1 = x0 + size, y0 + size
    return [
        [1.0, x0, y0, 0.0, 0.0, 0.0, 0.0, 0.0],
        [2.0, x1, y0, 0.0, 0.0, 0.0, 0.0, 0.0],
        [2.0, x1, y1, 0.0, 0.0, 0.0, 0.0, 0.0],
        [2.0, x0, y1, 0.0, 0.0, 0.0, 0.0, 0.0],
        [2.0, x0, y0, 0.0, 0.0, 0.0, 0.0, 0.0],
    ]


ROWS = _square_rows(0.0, 0.0, 10.0)
ROWS_INNER = _square_rows(2.0, 2.0, 2.0)
ROWS_OTHER = _square_rows(5.0, 5.0, 10.0)
# A closed path with an arc and a Bezier in it.
ROWS_CURVES = [
    [1.0, 10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
    ARC_ROW,
    [4.0, 0.0, 0.0, 0.0, -3.0, 5.0, 3.0, 2.0],
    [2.0, 10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
]
# A polyline sampled from the quarter circle, for the fitting functions.
ROWS_POINTS = [[1.0 if i == 0 else 2.0, x, y, z, 0.0, 0.0, 0.0, 0.0]
               for i, (x, y, z) in enumerate(ARC_POINTS)]


class ReenteringProgress:
    """A progress callback that fits the caller's rows again from inside the
    call (once) and then empties and refills the caller's list."""

    def __init__(self, rows):
        self.rows = rows
        self.entered = False

    def __call__(self, fraction):
        if not self.entered:
            self.entered = True
            vardel.path.fit_arcs(self.rows, 0.01, self)
        del self.rows[:]
        self.rows.append([9.0])


def _fit_arcs_call():
    rows = [list(r) for r in ROWS_POINTS]
    return (rows, 0.01, ReenteringProgress(rows)), {}


IDENTITY = [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0],
            [0.0, 0.0, 1.0, 0.0], [0.0, 0.0, 0.0, 1.0]]

G = geometry(ROWS)
G_INNER = geometry(ROWS_INNER)
G_TWO = geometry(ROWS + ROWS_INNER)
G_CURVES = geometry(ROWS_CURVES)

P0, P1, P2, P3 = (0.0, 0.0), (1.0, 2.0), (3.0, 2.0), (4.0, 0.0)
Q0, Q1, Q2, Q3 = (0.0, 0.0, 0.0), (1.0, 2.0, 0.0), (3.0, 2.0, 0.0), (4.0, 0.0, 1.0)
KERNEL = [0.25, 0.5, 0.25]
LAST = len(ARC_POINTS) - 1

E = Example
EXAMPLES = {
    # top level
    "to_clipper": E(SQUARE, 10),
    "from_clipper": E([(10, 20), (30, 40)], 10),
    "clip_line_segment_with_polygons": E((-1.0, 0.5, 0.0), (2.0, 0.5, 0.0), [SQUARE]),
    "is_arc_inside_polygons": E((1.0, 2.0), (3.0, 2.0), (1.0, 0.0), False, [BIG]),
    "is_bezier_inside_polygons": E((1.0, 1.0), (2.0, 3.0), (4.0, 3.0), (5.0, 1.0), [BIG]),
    "fit_points_with_primitives": E(ARC_POINTS, 0.01),
    # shape.arc
    "shape.arc.get_arc_bounds": E((10.0, 0.0), (0.0, 10.0), (-10.0, 0.0), False),
    "shape.arc.get_arc_direction": E((0.0, 0.0), (1.0, 0.0), (0.0, -1.0)),
    "shape.arc.get_arc_closest_point": E(ARC_ROW, (10.0, 0.0, 0.0), 5.0, 5.0),
    "shape.arc.get_arc_midpoint": E((10.0, 0.0), (0.0, 10.0), (0.0, 0.0), False),
    "shape.arc.get_arc_angles": E((10.0, 0.0), (0.0, 10.0), (0.0, 0.0), False),
    "shape.arc.does_arc_intersect_rect": E((10.0, 0.0), (0.0, 10.0), (0.0, 0.0), False,
                                           (5.0, 5.0, 12.0, 12.0)),
    "shape.arc.does_arc_intersect_circle": E((10.0, 0.0), (0.0, 10.0), (0.0, 0.0), False,
                                             (7.0, 7.0), 1.0),
    "shape.arc.is_arc_clockwise": E([(1.0, 0.0), (0.0, -1.0), (-1.0, 0.0)], (0.0, 0.0)),
    "shape.arc.is_arc_inside_polygons": E((1.0, 2.0), (3.0, 2.0), (1.0, 0.0), False, [BIG]),
    "shape.arc.is_angle_between": E(0.1, 6.0, 0.5, False),
    "shape.arc.normalize_angle": E(7.0),
    "shape.arc.linearize_arc": E(ARC_ROW, (10.0, 0.0, 0.0), 1.0),
    "shape.arc.linearize_arc_from_array": E(ARC_ROW, (10.0, 0.0, 0.0), 1.0),
    # shape.bezier
    "shape.bezier.get_bezier_point_at": E(P0, P1, P2, P3, 0.5),
    "shape.bezier.split_bezier": E(P0, P1, P2, P3, 0.5),
    "shape.bezier.get_bezier_bounds": E(P0, P1, P2, P3),
    "shape.bezier.get_bezier_rect_intersections": E(P0, P1, P2, P3, (1.0, 0.5, 3.0, 3.0)),
    "shape.bezier.clip_bezier_with_rect": E(P0, P1, P2, P3, (1.0, 0.5, 3.0, 3.0)),
    "shape.bezier.convert_cubic_bezier_to_quadratic": E(P0, P1, P2, P3),
    "shape.bezier.is_bezier_inside_polygons": E((1.0, 1.0), (2.0, 3.0), (4.0, 3.0),
                                               (5.0, 1.0), [BIG]),
    "shape.bezier.linearize_bezier": E(Q0, Q1, Q2, Q3, 8),
    "shape.bezier.linearize_bezier_adaptive": E(P0, P1, P2, P3, 0.01, 10),
    "shape.bezier.linearize_bezier_from_array": E(BEZIER_ROW, (0.0, 0.0, 0.0), 0.5),
    "shape.bezier.linearize_bezier_segment": E(Q0, Q1, Q2, Q3, 0.1),
    "shape.bezier.flatten_bezier": E(Q0, Q1, Q2, Q3, 0.1, 10, [], mutates=True),
    "shape.bezier.bezier_flatness_sq": E(P0, P1, P2, P3),
    "shape.bezier.perp_dist_sq": E((1.0, 1.0, 0.0), (0.0, 0.0, 0.0), 1.0, 0.0, 0.0, 1.0),
    # shape.circle
    "shape.circle.get_circle_circle_intersections": E((0.0, 0.0), 1.0, (1.0, 0.0), 1.0),
    "shape.circle.is_circle_inside_rect": E((1.0, 1.0), 0.5, (0.0, 0.0, 2.0, 2.0)),
    "shape.circle.does_circle_intersect_rect": E((1.0, 1.0), 0.5, (0.0, 0.0, 2.0, 2.0)),
    "shape.circle.line_segment_intersects_circle": E((-2.0, 0.0), (2.0, 0.0), (0.0, 0.0), 1.0),
    "shape.circle.project_point_onto_circle": E((2.0, 2.0), (0.0, 0.0), 1.0),
    # shape.polygon, point lists
    "shape.polygon.clean_polygon": E(SQUARE, 1e-6),
    "shape.polygon.is_almost_equal": E(1.0, 1.0, 1e-9),
    "shape.polygon.normalize_polygons": E([SQUARE, TRIANGLE]),
    "shape.polygon.translate_bounds": E(RECT, 1.0, 2.0),
    "shape.polygon.translate_polygons": E([SQUARE, TRIANGLE], 1.0, 2.0),
    "shape.polygon.point_line_distance": E((0.0, 5.0), (0.0, 0.0), (1.0, 0.0)),
    "shape.polygon.get_polygon_area": E(SQUARE),
    "shape.polygon.get_polygon_signed_area": E(SQUARE),
    "shape.polygon.get_polygon_perimeter": E(SQUARE),
    "shape.polygon.get_polygon_bounds": E(SQUARE),
    "shape.polygon.get_polygon_group_bounds": E([SQUARE, TRIANGLE]),
    "shape.polygon.get_polygon_centroid": E(SQUARE),
    "shape.polygon.is_polygon_convex": E(SQUARE),
    "shape.polygon.get_polygon_convex_hull": E(SQUARE + [(0.5, 0.5)]),
    "shape.polygon.get_polygon_edges": E(SQUARE),
    "shape.polygon.is_point_inside_polygon": E((0.5, 0.5), SQUARE),
    "shape.polygon.offset_polygon": E(SQUARE, 0.1),
    "shape.polygon.get_polygons_union": E([SQUARE, SHIFTED]),
    "shape.polygon.get_polygons_intersection": E(SQUARE, SHIFTED),
    "shape.polygon.get_polygons_difference": E(SQUARE, SHIFTED),
    "shape.polygon.polygons_intersect": E(SQUARE, SHIFTED, 0.0),
    "shape.polygon.flip_polygon": E(SQUARE, True, False),
    "shape.polygon.flip_polygons": E([SQUARE, TRIANGLE], True, True),
    "shape.polygon.rotate_polygon": E(SQUARE, 90.0),
    "shape.polygon.rotate_polygons": E([SQUARE, TRIANGLE], 45.0),
    "shape.polygon.scale_polygon": E(SQUARE, 2.0, 3.0),
    "shape.polygon.translate_polygon": E(SQUARE, 1.0, 1.0),
    # shape.polygon, NumPy arrays
    "shape.polygon.polygon_area_numpy": E(ARRAY),
    "shape.polygon.polygon_bounds_numpy": E(ARRAY),
    "shape.polygon.polygon_perimeter_numpy": E(ARRAY),
    "shape.polygon.polygon_group_bounds_numpy": E([ARRAY, ARRAY2]),
    "shape.polygon.flip_polygon_numpy": E(ARRAY, True, False),
    "shape.polygon.flip_polygons_numpy": E([ARRAY, ARRAY2], True, False),
    "shape.polygon.normalize_polygons_numpy": E([ARRAY, ARRAY2]),
    "shape.polygon.point_in_polygon_numpy": E((0.5, 0.5), ARRAY),
    "shape.polygon.polygons_intersect_numpy": E(ARRAY, ARRAY2, 0.0),
    "shape.polygon.rotate_polygon_numpy": E(ARRAY, 30.0),
    "shape.polygon.rotate_polygons_numpy": E([ARRAY, ARRAY2], 30.0),
    "shape.polygon.translate_polygon_numpy": E(ARRAY, 1.0, 2.0),
    "shape.polygon.translate_polygons_numpy": E([ARRAY, ARRAY2], 1.0, 2.0),
    "shape.polygon.to_clipper_numpy": E(ARRAY, 1000),
    # shape.line
    "shape.line.get_line_line_intersection": E((0.0, 0.0), (2.0, 2.0), (0.0, 2.0), (2.0, 0.0)),
    "shape.line.get_line_segment_intersection": E((0.0, 0.0), (2.0, 2.0), (0.0, 2.0), (2.0, 0.0)),
    "shape.line.get_line_closest_point": E((0.0, 0.0), (2.0, 0.0), 1.0, 1.0),
    "shape.line.get_line_segment_closest_point": E((0.0, 0.0), (2.0, 0.0), 3.0, 1.0),
    "shape.line.get_point_line_distance": E((1.0, 1.0), (0.0, 0.0), (2.0, 0.0)),
    "shape.line.is_point_on_line_segment": E((1.0, 0.0), (0.0, 0.0), (2.0, 0.0)),
    "shape.line.does_line_segment_intersect_rect": E((-1.0, 0.5), (2.0, 0.5), RECT),
    "shape.line.does_line_segment_intersect_circle": E((-2.0, 0.0), (2.0, 0.0), (0.0, 0.0), 1.0),
    "shape.line.get_line_segment_polygon_intersections": E((-1.0, 0.5), (2.0, 0.5), [SQUARE]),
    # shape.rect, shape.point
    "shape.rect.is_point_inside_rect": E((0.5, 0.5), RECT),
    "shape.rect.does_rect_contain_rect": E((0.0, 0.0, 2.0, 2.0), (0.5, 0.5, 1.0, 1.0)),
    "shape.rect.does_rect_intersect_rect": E(RECT, (0.5, 0.5, 2.0, 2.0)),
    "shape.point.midpoint": E((0.0, 0.0), (2.0, 4.0)),
    # algo.minkowski
    "algo.minkowski.get_polygon_minkowski_sum_convex": E(INT_SQUARE, INT_SQUARE),
    "algo.minkowski.get_inner_fit_polygon": E(BIG, SQUARE),
    "algo.minkowski.get_no_fit_polygon": E(SQUARE, SQUARE),
    "algo.minkowski.calculate_input_scale": E([SQUARE], 1000),
    "algo.minkowski.convolve_two_segments": E((0, 0), (1, 0), (0, 0), (0, 1)),
    "algo.minkowski.convolve_point_sequences": E([(0, 0), (1, 0)], [(0, 0), (0, 1)]),
    # algo.simplify, algo.clipping, algo.smooth
    "algo.simplify.simplify_polyline": E(ARC_POINTS_2D, 0.1),
    "algo.simplify.simplify_polyline_to_array": E(ROWS_POINTS, 0.1),
    "algo.clipping.clip_line_segment_with_rect": E((-1.0, 0.5, 0.0), (2.0, 0.5, 0.0), RECT),
    "algo.clipping.clip_line_segment_with_polygons": E((-1.0, 0.5, 0.0), (2.0, 0.5, 0.0),
                                                      [SQUARE]),
    "algo.clipping.subtract_polygons_from_line_segment": E((-1.0, 0.5, 0.0), (2.0, 0.5, 0.0),
                                                          [SQUARE]),
    "algo.smooth.compute_gaussian_kernel": E(2),
    "algo.smooth.smooth_circularly": E(ARC_POINTS, KERNEL),
    "algo.smooth.smooth_polyline": E(ARC_POINTS, 2, 30.0, False),
    "algo.smooth.smooth_sub_segment": E(ARC_POINTS, KERNEL),
    "algo.smooth.resample_polyline": E(ARC_POINTS, 0.5, False),
    # algo.fitting
    "algo.fitting.are_points_collinear": E(ARC_POINTS, 1e-6),
    "algo.fitting.fit_circle_to_3_points": E((1.0, 0.0), (0.0, 1.0), (-1.0, 0.0)),
    "algo.fitting.fit_circle_to_points": E(ARC_POINTS),
    "algo.fitting.project_circle_center_to_bisector": E((1.0, 0.0), (0.0, 1.0), (0.0, 0.0)),
    "algo.fitting.flatten_to_points": E(ROWS_CURVES, 0.1),
    "algo.fitting.linearize_geometry": E(ROWS_CURVES, 0.1),
    "algo.fitting.create_line_cmd": E((1.0, 2.0, 0.0)),
    "algo.fitting.create_arc_cmd": E((0.0, 10.0, 0.0), (0.0, 0.0), (10.0, 0.0, 0.0)),
    "algo.fitting.convert_arc_to_beziers_from_array": E((10.0, 0.0, 0.0), (0.0, 10.0, 0.0),
                                                        (-10.0, 0.0), False),
    "algo.fitting.fit_points_recursive": E(ARC_POINTS, 0.01, 0, LAST),
    "algo.fitting.fit_points_with_primitives": E(ARC_POINTS, 0.01),
    "algo.fitting.get_polyline_line_deviation": E(ARC_POINTS, 0, LAST),
    "algo.fitting.get_polyline_arc_deviation": E(ARC_POINTS, (0.0, 0.0), 10.0),
    # path, on command arrays
    "path.get_area_from_array": E(ROWS),
    "path.get_subpath_area_from_array": E(ROWS, 0),
    "path.get_subpath_vertices_from_array": E(ROWS_CURVES, 0),
    "path.get_path_winding_order_from_array": E(ROWS, 0),
    "path.get_bounding_rect_from_array": E(ROWS_CURVES),
    "path.get_total_distance_from_array": E(ROWS_CURVES),
    "path.get_point_tangent_at_py": E(ROWS_CURVES, 1, 0.5),
    "path.get_outward_normal_at_from_array": E(ROWS, 1, 0.5),
    "path._segment_length_from_row": E(ARC_ROW, (10.0, 0.0, 0.0)),
    "path._partial_segment_from_row": E(ARC_ROW, (10.0, 0.0, 0.0), 0.5),
    "path.extract_overcut_rows": E(ROWS, 0.5),
    "path.get_angle_at_vertex": E((1.0, 0.0), (0.0, 0.0), (0.0, 1.0)),
    "path.is_closed": E(ROWS, 1e-6),
    "path.check_self_intersection": E(ROWS, False),
    "path.check_self_intersection_from_array_py": E(ROWS, False),
    "path.check_intersection": E(ROWS, ROWS_OTHER, False),
    "path.check_intersection_from_array": E(ROWS, ROWS_OTHER, False),
    "path.apply_affine_transform_to_array": E(ROWS_CURVES, IDENTITY),
    # path, on Geometry objects
    "path.does_enclose": E(G, G_INNER),
    "path.grow_geometry": E(G, 0.5),
    "path.reverse_contour": E(G),
    "path.close_all_contours": E(G_TWO),
    "path.remove_inner_edges": E(G_TWO),
    "path.close_geometry_gaps": E(G, 0.1),
    "path.split_into_contours": E(G_TWO),
    "path.split_into_components": E(G_TWO),
    "path.map_geometry_to_frame": E(G, (0.0, 0.0), (2.0, 0.0), (0.0, 2.0)),
    "path.normalize_winding_orders": E([G, G_INNER]),
    "path.filter_to_external_contours": E([G, G_INNER]),
    "path.split_inner_and_outer_contours": E([G, G_INNER]),
    "path.get_valid_contours_data": E([G, G_INNER]),
    # path, fitting, flattening, cleanup and segment keys
    "path.fit_arcs": Made(_fit_arcs_call),
    "path.fit_curves": E(ROWS_POINTS, 0.01, True, True),
    "path.optimize_path_from_array": E(ROWS_POINTS, 0.01, True),
    "path.linearize_geometry": E(ROWS_CURVES, 0.1),
    "path.flatten_to_points": E(ROWS_CURVES, 0.1),
    "path.remove_duplicate_segments": E(ROWS + ROWS, 1e-6),
    "path.create_line_cmd": E((1.0, 2.0, 0.0)),
    "path.create_arc_cmd": E((0.0, 10.0, 0.0), (0.0, 0.0), (10.0, 0.0, 0.0)),
    "path.convert_arc_to_beziers_from_array": E((10.0, 0.0, 0.0), (0.0, 10.0, 0.0),
                                                (-10.0, 0.0), False),
    "path._get_segment_key": E(ROWS_CURVES, 1, 1e-6),
    "path._are_segments_equal": E(("LINE", (1.0, 0.0, 0.0)), ("LINE", (1.0, 0.0, 0.0)), 1e-6),
    "path._are_points_equal": E((0.0, 0.0, 0.0), (0.0, 0.0, 1e-9), 1e-6),
    "path.is_clockwise": E(SQUARE),
    "path.remove_duplicates": E([(0.0, 0.0), (0.0, 0.0), (1.0, 1.0)]),
    # Geometry: construction, slots and properties
    "Geometry": E(),
    "Geometry.__len__": E(G),
    "Geometry.__hash__": E(G),
    "Geometry.__repr__": E(G_CURVES),
    "Geometry.__eq__": E(G, G_INNER),
    "Geometry.__ne__": E(G, G_INNER),
    "Geometry.__reduce_ex__": E(G_CURVES, 2),
    "Geometry.data": E(G, np.array(ROWS_CURVES), mutates=True),
    "Geometry._pending_data": E(G),
    "Geometry.last_move_to": E(G, (1.0, 2.0, 3.0), mutates=True),
    "Geometry.uniform_scalable": E(G, False, mutates=True),
    # Geometry: building and reading commands
    "Geometry.move_to": E(G, 1.0, 2.0, 0.0, mutates=True),
    "Geometry.line_to": E(G, 1.0, 2.0, 0.0, mutates=True),
    "Geometry.arc_to": E(G, 0.0, 10.0, -10.0, 0.0, False, 0.0, mutates=True),
    "Geometry.bezier_to": E(G, 4.0, 0.0, 1.0, 2.0, 3.0, 2.0, 0.0, mutates=True),
    "Geometry.close_path": E(G, mutates=True),
    "Geometry.arc_to_as_bezier": E(G, 0.0, 10.0, -10.0, 0.0, False, 0.0, mutates=True),
    "Geometry.sync_to_data": E(G, mutates=True),
    "Geometry._sync_to_numpy": E(G, mutates=True),
    "Geometry.clear": E(G, mutates=True),
    "Geometry.extend": E(G, G_INNER, mutates=True),
    "Geometry.append_data": E(G, np.array(ROWS_INNER), mutates=True),
    "Geometry.is_empty": E(G),
    "Geometry.copy": E(G),
    "Geometry._get_last_point": E(G),
    "Geometry.get_command_at": E(G_CURVES, 1),
    "Geometry.iter_commands": E(G_CURVES),
    "Geometry.get_typed_command_at": E(G_CURVES, 1),
    "Geometry.iter_typed_commands": E(G_CURVES),
    "Geometry.from_points": E(SQUARE, True),
    # Geometry: measuring and testing
    "Geometry.area": E(G_CURVES),
    "Geometry.distance": E(G_CURVES),
    "Geometry.rect": E(G_CURVES),
    "Geometry.is_closed": E(G, 1e-6),
    "Geometry.segments": E(G_TWO),
    "Geometry.find_closest_point": E(G_CURVES, 3.0, 4.0),
    "Geometry.get_point_and_tangent_at": E(G_CURVES, 1, 0.5),
    "Geometry.get_outward_normal_at": E(G, 1, 0.5),
    "Geometry.has_self_intersections": E(G, False),
    "Geometry.intersects_with": E(G, geometry(ROWS_OTHER)),
    "Geometry.encloses": E(G, G_INNER),
    # Geometry: editing and converting
    "Geometry.simplify": E(geometry(ROWS_POINTS), 0.1),
    "Geometry.linearize": E(G_CURVES, 0.1),
    "Geometry.fit_curves": E(geometry(ROWS_POINTS), 0.01, True, True, None),
    "Geometry.fit_arcs": E(geometry(ROWS_POINTS), 0.01),
    "Geometry.flip_x": E(G, mutates=True),
    "Geometry.flip_y": E(G, mutates=True),
    "Geometry.cleanup": E(geometry(ROWS + ROWS), 1e-6, mutates=True),
    "Geometry.close_gaps": E(G, 0.5, mutates=True),
    "Geometry.transform": E(G, IDENTITY, mutates=True),
    "Geometry.upgrade_to_scalable": E(G_CURVES, mutates=True),
    "Geometry.to_polygons": E(G_CURVES, 0.1),
    # Geometry: dict form and pickling
    "Geometry.to_dict": E(G_CURVES),
    "Geometry.dump": E(G_CURVES),
    "Geometry.from_dict": E({"last_move_to": [0.0, 0.0, 0.0], "uniform_scalable": True,
                             "commands": [["M", 0.0, 0.0, 0.0], ["L", 1.0, 0.0, 0.0],
                                          ["A", 0.0, 1.0, 0.0, -1.0, 0.0, 0.0]]}),
    "Geometry.load": E({"commands": [["M", 0.0, 0.0, 0.0], ["B", 4.0, 0.0, 0.0,
                                                             1.0, 2.0, 3.0, 2.0]]}),
    # Geometry: deriving new geometries
    "Geometry.grow": E(G, 0.5),
    "Geometry.map_to_frame": E(G, (0.0, 0.0), (2.0, 0.0), (0.0, 2.0)),
    "Geometry.remove_inner_edges": E(G_TWO),
    "Geometry.split_into_contours": E(G_TWO),
    "Geometry.split_into_components": E(G_TWO),
    "Geometry.split_inner_and_outer_contours": E(G_TWO),
}
del E

# Names on the Geometry class that are not methods of its own.
_INHERITED_OK = {"__init_subclass__", "__subclasshook__", "__class__", "__doc__", "__module__",
                 "__dir__", "__format__", "__sizeof__", "__getstate__", "__reduce__",
                 "__delattr__", "__setattr__", "__getattribute__", "__init__", "__str__"}
_COMPARISONS = {"__lt__", "__le__", "__gt__", "__ge__"}


def registered_functions():
    """Every built-in function reachable through `__all__` from `vardel`,
    as (dotted key, function), each module visited once."""
    found = []
    seen = set()

    def walk(module, prefix):
        for name in getattr(module, "__all__", ()):
            value = getattr(module, name, None)
            if isinstance(value, types.ModuleType):
                if id(value) not in seen:
                    seen.add(id(value))
                    walk(value, prefix + name + ".")
            elif isinstance(value, types.BuiltinFunctionType):
                key = prefix + name
                if key not in {k for k, _ in found}:
                    found.append((key, value))

    seen.add(id(vardel))
    walk(vardel, "")
    return found


def geometry_members():
    """Every method, slot and property that the Geometry class defines
    itself, as dotted keys ("Geometry.move_to"); "Geometry" is the constructor.
    The four ordering comparisons share one slot with __eq__ and are left to
    that entry."""
    keys = ["Geometry"]
    for name, value in sorted(vars(vardel.Geometry).items()):
        if name in _INHERITED_OK or name in _COMPARISONS or name.startswith("CMD_") \
                or name.startswith("COL_") or name == "__new__":
            continue
        if callable(value) or isinstance(value, (property, types.GetSetDescriptorType,
                                                 types.MemberDescriptorType,
                                                 classmethod, staticmethod)) \
                or hasattr(value, "__get__"):
            keys.append("Geometry." + name)
    return keys


def is_property(key):
    if not key.startswith("Geometry."):
        return False
    value = vars(vardel.Geometry).get(key.split(".", 1)[1])
    return isinstance(value, (property, types.GetSetDescriptorType, types.MemberDescriptorType))


def call(key, args, kwargs):
    """Make the call that an example describes: a property example with two
    arguments sets the property on the first, with one it reads it."""
    if is_property(key):
        # Through the descriptor, so that a foreign object meets the
        # property's own type check rather than a missing attribute.
        descriptor = vars(vardel.Geometry)[key.split(".", 1)[1]]
        if len(args) == 1:
            return descriptor.__get__(args[0], vardel.Geometry)
        return descriptor.__set__(args[0], args[1])
    return resolve(key)(*args, **kwargs)


def all_keys():
    """The dotted keys of everything registered now."""
    return [k for k, _ in registered_functions()] + geometry_members()
