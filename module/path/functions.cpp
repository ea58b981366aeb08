// vardel.path functions on command arrays.
#include "core/algo/fitting.h"
#include "core/path/analysis.h"
#include "core/path/flatten.h"
#include "core/path/queries.h"
#include "module/bind/call.h"
#include "module/convert.h"
#include "module/path/bodies.h"
#include "module/path/measure.h"
#include "module/path/tables.h"

namespace vardel::py {

FunctionTable& path_functions() {
    static FunctionTable table = {
        def<path_flatten_to_points>("flatten_to_points(data, tolerance)"),
        def<path_linearize_geometry>("linearize_geometry(data, tolerance)"),
        def<call<&vardel::create_line_cmd, py_command_row, extract_point_3d>>("create_line_cmd(end_point)"),
        def<path_create_arc_cmd>("create_arc_cmd(end, center, start)"),
        def<call<&vardel::convert_arc_to_beziers, commands_to_rows, to_point3_tuple, to_point3_tuple, to_point_tuple, to_bool>>(
            "convert_arc_to_beziers_from_array(start, end, center_offset, clockwise)"),
        def<path_fit_curves>("fit_curves(data, tolerance, preserve_beziers, preserve_arcs)"),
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
        def<path_fit_arcs>("fit_arcs(data, tolerance, progress_callback=None)"),
        def<call<&vardel::partial_segment_from_row, or_none<py_command_row>, to_command_row, to_point3_tuple, to_f64>>(
            "_partial_segment_from_row(row, start_point, t)"),
        def<call<&vardel::segment_length_from_row, py_float, to_command_row, to_point3_tuple>>(
            "_segment_length_from_row(row, start_point)"),
        def<call<&vardel::get_angle_at_vertex, py_float, to_point_tuple, to_point_tuple, to_point_tuple>>(
            "get_angle_at_vertex(p0, p1, p2)"),
        def<call<&vardel::is_path_closed, py_bool, to_command_rows, to_f64>>("is_closed(commands, tolerance=1e-6)"),
        def<call<&vardel::get_outward_normal_at, or_none<py_point>, to_command_rows, to_u64, to_f64>>(
            "get_outward_normal_at_from_array(data, row_index, t)"),
    };
    return table;
}

}  // namespace vardel::py
