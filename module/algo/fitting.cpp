// vardel.algo.fitting
#include "module/algo/fitting.h"

#include "core/algo/fitting.h"
#include "core/path/flatten.h"
#include "module/algo/tables.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/convert/results.h"

namespace vardel::py {

// The points go through to_point3_tuple_list and the tolerance through to_f64; the core's commands
// come back as rows. The body is a named function so that it can be registered by name.
Ref fit_points_with_primitives(Args& a) {
    return call<&vardel::fit_points_with_primitives, commands_to_rows, to_point3_tuple_list, to_f64>(a);
}

namespace {

// Any point form; z is read and dropped.
Point extract_point_xy(PyObject* obj) {
    // Every 2D fit below reads its points through this, so callers may pass 3D points; only the
    // projection onto the plane is fitted.
    const Point3D p = extract_point_3d(obj);
    return Point{p.x, p.y};
}

// ((cx, cy), radius)
Ref py_circle(const Circle& c) { return py_tuple(py_point(c.center), py_float(c.radius)); }

// ((cx, cy), radius, max_deviation)
Ref py_circle_fit(const CircleFit& c) {
    // Extends py_circle with a third element, so a caller can check the fit's quality without a
    // second call.
    return py_tuple(py_point(c.center), py_float(c.radius), py_float(c.max_deviation));
}

// (distance, index): the distance first.
Ref py_line_deviation(const LineDeviation& d) { return py_tuple(py_float(d.distance), py_uint(d.index)); }

}  // namespace

// Each entry pairs a core function with one converter per argument, in parameter order, and a
// result converter. The signature string gives each Python name; convert_arc_to_beziers is
// published as convert_arc_to_beziers_from_array. The fits that return or_none give None when the
// core finds no circle.
FunctionTable& fitting_functions() {
    static FunctionTable table = {
        def<call<&vardel::are_points_collinear, py_bool, to_point3_tuple_list, to_f64>>(
            "are_points_collinear(points, tolerance=1e-6)"),
        def<call<&vardel::fit_circle_to_3_points, or_none<py_circle>, extract_point_xy, extract_point_xy,
                 extract_point_xy>>("fit_circle_to_3_points(p1, p2, p3)"),
        def<call<&vardel::fit_circle_to_points, or_none<py_circle_fit>, to_point3_tuple_list>>(
            "fit_circle_to_points(points)"),
        def<call<&vardel::project_circle_center_to_bisector, py_point, extract_point_xy, extract_point_xy,
                 to_point_tuple>>("project_circle_center_to_bisector(p1, p2, center)"),
        def<call<&vardel::flatten_to_points, py_polylines3, to_command_rows, to_f64>>(
            "flatten_to_points(data, tolerance)"),
        def<call<&vardel::linearize_geometry, commands_to_rows, to_command_rows, to_f64>>(
            "linearize_geometry(data, tolerance)"),
        def<call<&vardel::create_line_cmd, py_command_row, extract_point_3d>>("create_line_cmd(end_point)"),
        def<call<&vardel::create_arc_cmd, py_command_row, extract_point_3d, to_point_tuple, extract_point_xy>>(
            "create_arc_cmd(end, center, start)"),
        def<call<&vardel::convert_arc_to_beziers, commands_to_rows, to_point3_tuple, to_point3_tuple, to_point_tuple,
                 to_bool>>("convert_arc_to_beziers_from_array(start, end, center_offset, clockwise)"),
        def<call<&vardel::fit_points_recursive, commands_to_rows, to_point3_tuple_list, to_f64, to_u64, to_u64>>(
            "fit_points_recursive(points, tolerance, start_idx, end_idx)"),
        def<fit_points_with_primitives>("fit_points_with_primitives(points, tolerance)"),
        def<call<&vardel::get_polyline_line_deviation, py_line_deviation, to_point3_tuple_list, to_u64, to_u64>>(
            "get_polyline_line_deviation(points, start, end)"),
        def<call<&vardel::get_polyline_arc_deviation, py_float, to_point3_tuple_list, to_point_tuple, to_f64>>(
            "get_polyline_arc_deviation(points, center, radius)"),
    };
    // The static table is built once and then shared by every call.
    return table;
}

}  // namespace vardel::py
