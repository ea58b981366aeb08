// vardel.shape.circle
#include "core/shape/circle.h"
#include "core/shape/line.h"
#include "core/types.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/shape/tables.h"

namespace vardel::py {

// Built once and returned by reference. Besides the circle functions, it exposes the line module's
// does_line_segment_intersect_circle under the name line_segment_intersects_circle. An empty
// result from project_point_onto_circle becomes None through or_none.
FunctionTable& circle_functions() {
    static FunctionTable table = {
        def<call<&vardel::get_circle_circle_intersections, py_points, to_point_tuple, to_f64, to_point_tuple, to_f64>>(
            "get_circle_circle_intersections(c1, r1, c2, r2)"),
        def<call<&vardel::is_circle_inside_rect, py_bool, to_point_tuple, to_f64, to_rect_tuple>>(
            "is_circle_inside_rect(center, radius, rect)"),
        def<call<&vardel::does_circle_intersect_rect, py_bool, to_point_tuple, to_f64, to_rect_tuple>>(
            "does_circle_intersect_rect(center, radius, rect)"),
        def<call<&vardel::does_line_segment_intersect_circle, py_bool, to_point_tuple, to_point_tuple, to_point_tuple,
                 to_f64>,
            1>("line_segment_intersects_circle(p1, p2, circle_center, circle_radius)"),
        def<call<&vardel::project_point_onto_circle, or_none<py_point>, to_point_tuple, to_point_tuple, to_f64>>(
            "project_point_onto_circle(point, center, radius)"),
    };
    return table;
}

}  // namespace vardel::py
