// vardel.path functions on command arrays.
#include "core/algo/fitting.h"
#include "core/path/analysis.h"
#include "core/path/cleanup.h"
#include "core/path/contours.h"
#include "core/path/flatten.h"
#include "core/path/intersections.h"
#include "core/path/nesting.h"
#include "core/path/points.h"
#include "core/path/queries.h"
#include "core/shape/line.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/convert/results.h"
#include "module/geometry/convert.h"
#include "module/path/bodies.h"
#include "module/path/tables.h"

namespace vardel::py {

// Lists the vardel.path functions in registration order. Each def pairs a body with a signature
// string that fixes the Python name, the parameter names and the defaults, such as tolerance=1e-6.
// A call entry converts each argument with the listed converter, left to right, passes them to the
// core function, and turns the result into a Python object with the first converter. Hand-written
// bodies stand in where None inputs must be answered or arguments read in another order.
FunctionTable& path_functions() {
    // Built once, on the first call, and shared by every later one. Entries wrapped in or_none
    // give None when the core function returns no value. check_self_intersection and
    // check_intersection have two entries each. The hand-written ones answer None data with False.
    // The _from_array variants convert their rows directly, so None is not handled there and gives
    // no False.
    static FunctionTable table = {
        def<path_remove_duplicate_segments>("remove_duplicate_segments(data, tolerance=1e-6)"),
        def<path_flatten_to_points>("flatten_to_points(data, tolerance)"),
        def<path_linearize_geometry>("linearize_geometry(data, tolerance)"),
        def<call<&vardel::create_line_cmd, py_command_row, extract_point_3d>>("create_line_cmd(end_point)"),
        def<path_create_arc_cmd>("create_arc_cmd(end, center, start)"),
        def<call<&vardel::convert_arc_to_beziers, commands_to_rows, to_point3_tuple, to_point3_tuple, to_point_tuple,
                 to_bool>>("convert_arc_to_beziers_from_array(start, end, center_offset, clockwise)"),
        def<path_fit_curves>("fit_curves(data, tolerance, preserve_beziers, preserve_arcs)"),
        def<call<&vardel::are_points_equal, py_bool, to_point3_tuple, to_point3_tuple, to_f64>>(
            "_are_points_equal(p1, p2, tolerance)"),
        def<path_get_segment_key>("_get_segment_key(data, index, _tolerance)"),
        def<path_are_segments_equal>("_are_segments_equal(key1, key2, tolerance)"),
        def<path_grow_geometry>("grow_geometry(geometry, offset)"),
        def<call<&vardel::split_into_contours, wrap_geometries, geometry_arg>>("split_into_contours(geometry)"),
        def<call<&vardel::split_into_components, wrap_geometries, geometry_arg>>("split_into_components(geometry)"),
        def<call<&vardel::get_bounding_rect, py_rect, to_command_rows>>("get_bounding_rect_from_array(data)"),
        def<call<&vardel::get_total_distance, py_float, to_command_rows>>("get_total_distance_from_array(data)"),
        def<path_extract_overcut_rows>("extract_overcut_rows(data, max_length)"),
        def<call<&vardel::get_subpath_vertices, py_points, to_command_rows, to_u64>>(
            "get_subpath_vertices_from_array(data, subpath_index)"),
        def<call<&vardel::get_subpath_area, py_float, to_command_rows, to_u64>>(
            "get_subpath_area_from_array(data, subpath_index)"),
        def<call<&vardel::get_area, py_float, to_command_rows>>("get_area_from_array(data)"),
        def<call<&vardel::get_path_winding_order, py_str, to_command_rows, to_u64>>(
            "get_path_winding_order_from_array(data, start_cmd_index)"),
        def<call<&vardel::get_point_and_tangent_at, or_none<py_point_tangent>, to_command_rows, to_u64, to_f64>>(
            "get_point_tangent_at_py(data, row_index, t)"),
        def<path_optimize_path_from_array>("optimize_path_from_array(data, tolerance, fit_arcs)"),
        def<path_does_enclose>("does_enclose(container, content)"),
        def<path_fit_arcs>("fit_arcs(data, tolerance, progress_callback=None)"),
        def<call<&vardel::reverse_contour, wrap_geometry, geometry_arg>>("reverse_contour(contour)"),
        def<path_split_inner_and_outer_contours>("split_inner_and_outer_contours(contours)"),
        def<call<&vardel::close_all_contours, wrap_geometry, geometry_arg>>("close_all_contours(geometry)"),
        def<path_normalize_winding_orders>("normalize_winding_orders(contours)"),
        def<path_filter_to_external_contours>("filter_to_external_contours(contours)"),
        def<call<&vardel::remove_inner_edges, wrap_geometry, geometry_arg>>("remove_inner_edges(geometry)"),
        def<path_get_valid_contours_data>("get_valid_contours_data(contour_geometries)"),
        def<path_close_geometry_gaps>("close_geometry_gaps(geometry, tolerance)"),
        def<path_check_self_intersection>("check_self_intersection(data, fail_on_t_junction)"),
        def<path_check_intersection>("check_intersection(data1, data2, fail_on_t_junction)"),
        def<call<&vardel::check_self_intersection, py_bool, to_command_rows, to_bool>>(
            "check_self_intersection_from_array_py(data, fail_on_t_junction)"),
        def<call<&vardel::check_intersection, py_bool, to_command_rows, to_command_rows, to_bool>>(
            "check_intersection_from_array(data1, data2, fail_on_t_junction)"),
        def<call<&vardel::partial_segment_from_row, or_none<py_command_row>, to_command_row, to_point3_tuple, to_f64>>(
            "_partial_segment_from_row(row, start_point, t)"),
        def<call<&vardel::segment_length_from_row, py_float, to_command_row, to_point3_tuple>>(
            "_segment_length_from_row(row, start_point)"),
        def<path_apply_affine_transform_to_array>("apply_affine_transform_to_array(data, matrix)"),
        def<path_map_geometry_to_frame>(
            "map_geometry_to_frame(geometry, origin, p_width, p_height, anchor_y=None, stable_src_height=None, "
            "anchor_x=None, stable_src_width=None)"),
        def<call<&vardel::get_angle_at_vertex, py_float, to_point_tuple, to_point_tuple, to_point_tuple>>(
            "get_angle_at_vertex(p0, p1, p2)"),
        def<path_remove_duplicates>("remove_duplicates(points)"),
        def<call<&vardel::is_clockwise, py_bool, extract_point_list>>("is_clockwise(points)"),
        def<call<&vardel::is_path_closed, py_bool, to_command_rows, to_f64>>("is_closed(commands, tolerance=1e-6)"),
        def<call<&vardel::get_outward_normal_at, or_none<py_point>, to_command_rows, to_u64, to_f64>>(
            "get_outward_normal_at_from_array(data, row_index, t)"),
    };
    // Returned by reference, so any change a caller makes to it is seen by every later caller.
    return table;
}

}  // namespace vardel::py
