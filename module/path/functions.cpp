// vardel.path functions on command arrays.
#include "core/path/cleanup.h"
#include "core/path/contours.h"
#include "core/path/intersections.h"
#include "core/path/points.h"
#include "module/bind/call.h"
#include "module/convert.h"
#include "module/geometry/convert.h"
#include "module/path/bodies.h"
#include "module/path/tables.h"

namespace vardel::py {

FunctionTable& path_functions() {
    static FunctionTable table = {
        def<path_remove_duplicate_segments>("remove_duplicate_segments(data, tolerance=1e-6)"),
        def<call<&vardel::are_points_equal, py_bool, to_point3, to_point3, to_f64>>(
            "_are_points_equal(p1, p2, tolerance)"),
        def<path_get_segment_key>("_get_segment_key(data, index, _tolerance)"),
        def<path_are_segments_equal>("_are_segments_equal(key1, key2, tolerance)"),
        def<call<&vardel::split_into_contours, wrap_geometries, geometry_arg>>("split_into_contours(geometry)"),
        def<call<&vardel::reverse_contour, wrap_geometry, geometry_arg>>("reverse_contour(contour)"),
        def<call<&vardel::close_all_contours, wrap_geometry, geometry_arg>>("close_all_contours(geometry)"),
        def<path_close_geometry_gaps>("close_geometry_gaps(geometry, tolerance)"),
        def<path_check_self_intersection>("check_self_intersection(data, fail_on_t_junction)"),
        def<path_check_intersection>("check_intersection(data1, data2, fail_on_t_junction)"),
        def<call<&vardel::check_self_intersection, py_bool, to_command_rows, to_bool>>(
            "check_self_intersection_from_array_py(data, fail_on_t_junction)"),
        def<call<&vardel::check_intersection, py_bool, to_command_rows, to_command_rows, to_bool>>(
            "check_intersection_from_array(data1, data2, fail_on_t_junction)"),
        def<path_remove_duplicates>("remove_duplicates(points)"),
        def<call<&vardel::is_clockwise, py_bool, to_point_list>>("is_clockwise(points)"),
    };
    return table;
}

}  // namespace vardel::py
