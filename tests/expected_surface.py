"""The whole public surface of the module, as one table: every module's
`__all__` in registration order, the text signature of every function, and
the members of the classes `Geometry` and `PyCommand`.

tests/test_surface.py checks the built module against it strictly;
tests/test_module.py (every module's `__all__`), tests/test_docs.py and
tests/test_stubs.py take their names and orders from it, so a new name is
registered here alone.
"""

INITIAL_ALL = [
    "Geometry", "CMD_TYPE_MOVE", "CMD_TYPE_LINE", "CMD_TYPE_ARC", "CMD_TYPE_BEZIER", "COL_TYPE",
    "COL_X", "COL_Y", "COL_Z", "COL_I", "COL_J", "COL_CW", "COL_C1X", "COL_C1Y", "COL_C2X", "COL_C2Y",
    "GEO_ARRAY_COLS", "CLIPPER_SCALE", "Point", "Point3D", "Rect", "Polygon", "IntPolygon", "IntPoint",
    "Edge", "CubicBezier", "Point2DOr3D", "Polygon3D", "Rect3D",
]
CONSTANTS = {
    "CMD_TYPE_MOVE": 1.0, "CMD_TYPE_LINE": 2.0, "CMD_TYPE_ARC": 3.0, "CMD_TYPE_BEZIER": 4.0,
    "COL_TYPE": 0, "COL_X": 1, "COL_Y": 2, "COL_Z": 3, "COL_I": 4, "COL_J": 5, "COL_CW": 6,
    "COL_C1X": 4, "COL_C1Y": 5, "COL_C2X": 6, "COL_C2Y": 7, "GEO_ARRAY_COLS": 8,
}
# The top-level functions, in registration order.
TOP_FUNCTIONS = [
    "to_clipper(polygon, scale)",
    "from_clipper(polygon, scale)",
    "clip_line_segment_with_polygons(p1, p2, regions)",
    "is_arc_inside_polygons(arc_start, arc_end, arc_center, clockwise, polygons)",
    "is_bezier_inside_polygons(p0, p1, p2, p3, polygons)",
    "fit_points_with_primitives(points, tolerance)",
]
ALIASES = ["Point", "Point3D", "Rect", "Polygon", "Polygon3D", "IntPoint", "IntPolygon", "Edge",
           "CubicBezier", "Point2DOr3D"]


def name_of(signature):
    return signature.split("(", 1)[0]


def parameters_of(signature):
    """The text signature as the interpreter reports it: "(a, b=1)"."""
    return signature[len(name_of(signature)):]


# vardel.__all__ after the import: the initial list, then every add in order.
TOP_ALL = (INITIAL_ALL + list(CONSTANTS) + ["CLIPPER_SCALE"] + [name_of(s) for s in TOP_FUNCTIONS]
           + ["Geometry"] + ALIASES + ["Rect3D", "shape", "algo", "path", "constants"])

TREES = {
    "shape": ["arc", "bezier", "circle", "polygon", "line", "rect", "point"],
    "algo": ["minkowski", "simplify", "clipping", "smooth", "fitting"],
}

# The classes that a module adds before its functions.
CLASSES = {"path": ["Geometry", "PyCommand"]}

# Every module's functions, in registration order.
FUNCTIONS = {
    "shape.arc": [
        "get_arc_bounds(start, end, center, clockwise)",
        "get_arc_direction(center, start, mouse)",
        "get_arc_closest_point(arc_cmd, start_pos, x, y)",
        "get_arc_midpoint(start, end, center, clockwise)",
        "get_arc_angles(start, end, center, clockwise)",
        "does_arc_intersect_rect(arc_start, arc_end, arc_center, clockwise, rect)",
        "does_arc_intersect_circle(arc_start, arc_end, arc_center, clockwise, circle_center, circle_radius)",
        "is_arc_clockwise(points, center)",
        "is_arc_inside_polygons(arc_start, arc_end, arc_center, clockwise, polygons)",
        "is_angle_between(angle, start, end, clockwise)",
        "normalize_angle(angle)",
        "linearize_arc(arc_cmd, start_point, resolution=0.1)",
        "linearize_arc_from_array(data, start_point, max_seg_length)",
    ],
    "shape.bezier": [
        "get_bezier_point_at(p0, p1, p2, p3, t)",
        "split_bezier(p0, p1, p2, p3, t)",
        "get_bezier_bounds(p0, p1, p2, p3)",
        "get_bezier_rect_intersections(p0, p1, p2, p3, rect)",
        "clip_bezier_with_rect(p0, p1, p2, p3, rect)",
        "convert_cubic_bezier_to_quadratic(p0, p1, p2, p3)",
        "is_bezier_inside_polygons(p0, p1, p2, p3, polygons)",
        "linearize_bezier(p0, p1, p2, p3, num_steps)",
        "linearize_bezier_adaptive(p0, p1, p2, p3, tolerance_sq, max_subdivisions=20)",
        "linearize_bezier_from_array(bezier_row, start_point, max_seg_length)",
        "linearize_bezier_segment(p0, p1, p2, p3, tolerance=0.1)",
        "flatten_bezier(p0, p1, p2, p3, tolerance, max_subdivisions, pts)",
        "bezier_flatness_sq(a, b, c, d)",
        "perp_dist_sq(pt, origin, vx, vy, vz=0.0, norm_sq=0.0)",
    ],
    "shape.circle": [
        "get_circle_circle_intersections(c1, r1, c2, r2)",
        "is_circle_inside_rect(center, radius, rect)",
        "does_circle_intersect_rect(center, radius, rect)",
        "line_segment_intersects_circle(p1, p2, circle_center, circle_radius)",
        "project_point_onto_circle(point, center, radius)",
    ],
    "shape.polygon": [
        "clean_polygon(polygon, tolerance=None)",
        "is_almost_equal(a, b, tolerance=None)",
        "normalize_polygons(polygons)",
        "translate_bounds(bounds, dx, dy)",
        "translate_polygons(polygons, dx, dy)",
        "point_line_distance(point, line_start, line_end)",
        "get_polygon_area(polygon)",
        "get_polygon_signed_area(polygon)",
        "get_polygon_perimeter(polygon)",
        "get_polygon_bounds(polygon)",
        "get_polygon_group_bounds(polygons)",
        "get_polygon_centroid(polygon)",
        "is_polygon_convex(polygon)",
        "get_polygon_convex_hull(polygon)",
        "get_polygon_edges(polygon)",
        "is_point_inside_polygon(point, polygon)",
        "offset_polygon(polygon, offset)",
        "get_polygons_union(polygons)",
        "get_polygons_intersection(poly1, poly2)",
        "get_polygons_difference(poly1, poly2)",
        "polygons_intersect(p1, p2, min_area=0.0)",
        "flip_polygon(polygon, flip_h, flip_v)",
        "flip_polygons(polygons, flip_h, flip_v)",
        "rotate_polygon(polygon, angle)",
        "rotate_polygons(polygons, angle)",
        "scale_polygon(polygon, scale, scale_y=None)",
        "translate_polygon(polygon, dx, dy)",
        "polygon_area_numpy(polygon)",
        "polygon_bounds_numpy(polygon)",
        "polygon_perimeter_numpy(polygon)",
        "polygon_group_bounds_numpy(polygons)",
        "flip_polygon_numpy(polygon, flip_h, flip_v)",
        "flip_polygons_numpy(polygons, flip_h, flip_v)",
        "normalize_polygons_numpy(polygons)",
        "point_in_polygon_numpy(point, polygon)",
        "polygons_intersect_numpy(poly1, poly2, min_area=0.0)",
        "rotate_polygon_numpy(polygon, angle)",
        "rotate_polygons_numpy(polygons, angle)",
        "translate_polygon_numpy(polygon, dx, dy)",
        "translate_polygons_numpy(polygons, dx, dy)",
        "to_clipper_numpy(polygon, scale=10000000)",
    ],
    "shape.line": [
        "get_line_line_intersection(p1, p2, p3, p4)",
        "get_line_segment_intersection(p1, p2, p3, p4)",
        "get_line_closest_point(line_p1, line_p2, x, y)",
        "get_line_segment_closest_point(seg_p1, seg_p2, x, y)",
        "get_point_line_distance(point, line_p1, line_p2)",
        "is_point_on_line_segment(point, seg_p1, seg_p2)",
        "does_line_segment_intersect_rect(p1, p2, rect)",
        "does_line_segment_intersect_circle(p1, p2, circle_center, circle_radius)",
        "get_line_segment_polygon_intersections(p1, p2, polygon)",
    ],
    "shape.rect": [
        "is_point_inside_rect(point, rect)",
        "does_rect_contain_rect(outer, inner)",
        "does_rect_intersect_rect(r1, r2)",
    ],
    "shape.point": [
        "midpoint(p1, p2)",
    ],
    "algo.minkowski": [
        "get_polygon_minkowski_sum_convex(poly_a, poly_b)",
        "get_inner_fit_polygon(outer, inner)",
        "get_no_fit_polygon(subject, tool)",
        "calculate_input_scale(polygons, max_int=2147483647)",
        "convolve_two_segments(a1, a2, b1, b2)",
        "convolve_point_sequences(seq_a, seq_b)",
    ],
    "algo.simplify": [
        "simplify_polyline(points, tolerance)",
        "simplify_polyline_to_array(data, tolerance)",
    ],
    "algo.clipping": [
        "clip_line_segment_with_rect(p1, p2, rect)",
        "clip_line_segment_with_polygons(p1, p2, regions)",
        "subtract_polygons_from_line_segment(p1, p2, regions)",
    ],
    "algo.smooth": [
        "compute_gaussian_kernel(amount)",
        "smooth_circularly(points, kernel)",
        "smooth_polyline(points, amount, corner_angle_threshold, is_closed=None)",
        "smooth_sub_segment(points, kernel)",
        "resample_polyline(points, max_segment_length, is_closed)",
    ],
    "algo.fitting": [
        "are_points_collinear(points, tolerance=1e-6)",
        "fit_circle_to_3_points(p1, p2, p3)",
        "fit_circle_to_points(points)",
        "project_circle_center_to_bisector(p1, p2, center)",
        "flatten_to_points(data, tolerance)",
        "linearize_geometry(data, tolerance)",
        "create_line_cmd(end_point)",
        "create_arc_cmd(end, center, start)",
        "convert_arc_to_beziers_from_array(start, end, center_offset, clockwise)",
        "fit_points_recursive(points, tolerance, start_idx, end_idx)",
        "fit_points_with_primitives(points, tolerance)",
        "get_polyline_line_deviation(points, start, end)",
        "get_polyline_arc_deviation(points, center, radius)",
    ],
    "path": [
        "remove_duplicate_segments(data, tolerance=1e-6)",
        "flatten_to_points(data, tolerance)",
        "linearize_geometry(data, tolerance)",
        "create_line_cmd(end_point)",
        "create_arc_cmd(end, center, start)",
        "convert_arc_to_beziers_from_array(start, end, center_offset, clockwise)",
        "fit_curves(data, tolerance, preserve_beziers, preserve_arcs)",
        "_are_points_equal(p1, p2, tolerance)",
        "_get_segment_key(data, index, _tolerance)",
        "_are_segments_equal(key1, key2, tolerance)",
        "grow_geometry(geometry, offset)",
        "split_into_contours(geometry)",
        "split_into_components(geometry)",
        "get_bounding_rect_from_array(data)",
        "get_total_distance_from_array(data)",
        "extract_overcut_rows(data, max_length)",
        "get_subpath_vertices_from_array(data, subpath_index)",
        "get_subpath_area_from_array(data, subpath_index)",
        "get_area_from_array(data)",
        "get_path_winding_order_from_array(data, start_cmd_index)",
        "get_point_tangent_at_py(data, row_index, t)",
        "optimize_path_from_array(data, tolerance, fit_arcs)",
        "does_enclose(container, content)",
        "fit_arcs(data, tolerance, progress_callback=None)",
        "reverse_contour(contour)",
        "split_inner_and_outer_contours(contours)",
        "close_all_contours(geometry)",
        "normalize_winding_orders(contours)",
        "filter_to_external_contours(contours)",
        "remove_inner_edges(geometry)",
        "get_valid_contours_data(contour_geometries)",
        "close_geometry_gaps(geometry, tolerance)",
        "check_self_intersection(data, fail_on_t_junction)",
        "check_intersection(data1, data2, fail_on_t_junction)",
        "check_self_intersection_from_array_py(data, fail_on_t_junction)",
        "check_intersection_from_array(data1, data2, fail_on_t_junction)",
        "_partial_segment_from_row(row, start_point, t)",
        "_segment_length_from_row(row, start_point)",
        "apply_affine_transform_to_array(data, matrix)",
        "map_geometry_to_frame(geometry, origin, p_width, p_height, anchor_y=None, stable_src_height=None, anchor_x=None, stable_src_width=None)",
        "get_angle_at_vertex(p0, p1, p2)",
        "remove_duplicates(points)",
        "is_clockwise(points)",
        "is_closed(commands, tolerance=1e-6)",
        "get_outward_normal_at_from_array(data, row_index, t)",
    ],
}


def module_all(dotted):
    """The `__all__` of vardel.<dotted> after the import."""
    if dotted == "":
        return TOP_ALL
    if dotted in TREES:
        return TREES[dotted]
    return CLASSES.get(dotted, []) + [name_of(s) for s in FUNCTIONS[dotted]]


# Every module below vardel, by its dotted name below vardel ("" is vardel itself).
MODULES = [""] + [m for root in TREES for m in [root] + [f"{root}.{sub}" for sub in TREES[root]]] + ["path"]


# ---- the Geometry class ----------------------------------------------------------

# The 52 method names with their text signatures, in the order of the
# method table: building and reading commands, measuring and testing,
# editing and converting, deriving new geometries, dict form and pickling.
GEOMETRY_METHODS = [
    "move_to($self, x, y, z=0.0)",
    "line_to($self, x, y, z=0.0)",
    "arc_to($self, x, y, i=0.0, j=0.0, clockwise=True, z=0.0)",
    "bezier_to($self, x, y, c1x, c1y, c2x, c2y, z=0.0)",
    "close_path($self)",
    "arc_to_as_bezier($self, x, y, i, j, clockwise=True, z=0.0)",
    "sync_to_data($self)",
    "_sync_to_numpy($self)",
    "clear($self)",
    "extend($self, other)",
    "append_data($self, rows)",
    "is_empty($self)",
    "copy($self)",
    "_get_last_point($self)",
    "get_command_at($self, index)",
    "iter_commands($self)",
    "get_typed_command_at($self, index)",
    "iter_typed_commands($self)",
    "from_points($cls, points, close=True)",
    "area($self)",
    "distance($self)",
    "rect($self)",
    "is_closed($self, tolerance=1e-6)",
    "segments($self)",
    "find_closest_point($self, x, y)",
    "get_point_and_tangent_at($self, segment_index, t)",
    "get_outward_normal_at($self, segment_index, t)",
    "has_self_intersections($self, fail_on_t_junction=False)",
    "intersects_with($self, other)",
    "encloses($self, other)",
    "simplify($self, tolerance)",
    "linearize($self, tolerance)",
    "fit_curves($self, tolerance, beziers=True, arcs=True, on_progress=None)",
    "fit_arcs($self, tolerance)",
    "flip_x($self)",
    "flip_y($self)",
    "cleanup($self, tolerance)",
    "close_gaps($self, tolerance=None)",
    "transform($self, matrix)",
    "upgrade_to_scalable($self)",
    "to_polygons($self, tolerance=0.01)",
    "grow($self, amount)",
    "map_to_frame($self, origin, p_width, p_height, anchor_y=None, stable_src_height=None, anchor_x=None, "
    "stable_src_width=None)",
    "remove_inner_edges($self)",
    "split_into_contours($self)",
    "split_into_components($self)",
    "split_inner_and_outer_contours($self)",
    "to_dict($self)",
    "dump($self)",
    "from_dict($cls, data)",
    "load($cls, data)",
    "__reduce_ex__($self, protocol)",
]

# The properties and whether they can be set.
GEOMETRY_PROPERTIES = {"data": True, "_pending_data": False, "last_move_to": True, "uniform_scalable": True}

GEOMETRY_CLASS_ATTRIBUTES = {
    "COL_TYPE": 0, "COL_X": 1, "COL_Y": 2, "COL_Z": 3, "COL_I": 4, "COL_J": 5, "COL_CW": 6,
    "COL_C1X": 4, "COL_C1Y": 5, "COL_C2X": 6, "COL_C2Y": 7,
    "CMD_TYPE_MOVE": 1.0, "CMD_TYPE_LINE": 2.0, "CMD_TYPE_ARC": 3.0, "CMD_TYPE_BEZIER": 4.0,
}

# The type slots the class defines (rich comparison gives all six operators).
GEOMETRY_SLOTS = ["__new__", "__len__", "__hash__", "__repr__",
                  "__eq__", "__ne__", "__lt__", "__le__", "__gt__", "__ge__"]
# Slots it must not have.
GEOMETRY_NO_SLOTS = ["__iter__", "__getitem__", "__setitem__", "__contains__", "__add__", "__mul__",
                     "__bool__", "__call__", "__init__", "__dict__", "__weakref__"]

# The class's module string, by which pickling finds it (vardel.path.Geometry).
CLASS_MODULE = "vardel.path"


# ---- the PyCommand classes ---------------------------------------------------------

# Variant: constructor text signature, __match_args__ (also its read-only attributes).
PYCOMMAND_VARIANTS = {
    "Move": "Move(end)",
    "Line": "Line(end)",
    "Arc": "Arc(end, center_offset, clockwise)",
    "Bezier": "Bezier(end, control1, control2)",
}
