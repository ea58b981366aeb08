// The functions at the top of vardel, in registration order.
#include "module/algo/clipping.h"
#include "module/algo/fitting.h"
#include "module/bind/args.h"
#include "module/convert/convert.h"
#include "module/shape/arc_inside.h"
#include "module/shape/bezier_inside.h"
#include "module/top/integer_polygons.h"
#include "module/top/tables.h"

namespace vardel::py {

// The shape.bezier test with the four points read as strict (x, y) tuples.
static Ref is_bezier_inside_polygons(Args& a) {
    const Point p0 = a.get(0, to_point_tuple);
    const Point p1 = a.get(1, to_point_tuple);
    const Point p2 = a.get(2, to_point_tuple);
    const Point p3 = a.get(3, to_point_tuple);
    return py_bool(bezier_inside_polygons_call(p0, p1, p2, p3, a.raw(4)));
}

FunctionTable& top_functions() {
    static FunctionTable table = {
        def<to_clipper>("to_clipper(polygon, scale)"),
        def<from_clipper>("from_clipper(polygon, scale)"),
        def<clip_line_segment_with_polygons>("clip_line_segment_with_polygons(p1, p2, regions)"),
        def<is_arc_inside_polygons>("is_arc_inside_polygons(arc_start, arc_end, arc_center, clockwise, polygons)"),
        def<is_bezier_inside_polygons>("is_bezier_inside_polygons(p0, p1, p2, p3, polygons)"),
        def<fit_points_with_primitives>("fit_points_with_primitives(points, tolerance)"),
    };
    return table;
}

}  // namespace vardel::py
