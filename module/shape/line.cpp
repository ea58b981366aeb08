// shape.line: segments and infinite lines in x and y.
#include "core/shape/line.h"
#include "module/bind/call.h"
#include "module/bind/function.h"
#include "module/convert/convert.h"
#include "module/shape/tables.h"

namespace vardel::py {

namespace {

// A ring list: a sequence of rings, each a sequence of strict (x, y) tuples.
PolygonList to_ring_list(PyObject* obj) {
    // Nested conversion: each item of the outer sequence is a ring, converted in full point by
    // point before the next ring is read.
    return to_vector(obj, [](PyObject* ring) { return to_vector(ring, to_point_tuple); });
}

}  // namespace

// Written out instead of generated by call<> so that the two plain floats x and y can be joined
// into the single Point the core function takes. Arguments are read in order 0 to 3.
static Ref get_line_segment_closest_point(Args& a) {
    auto p1 = a.get(0, to_point_tuple);
    auto p2 = a.get(1, to_point_tuple);
    auto x = a.get(2, to_f64);
    auto y = a.get(3, to_f64);
    // There is no None case here; the closest point is always built into a result.
    return py_closest_point(vardel::get_line_segment_closest_point(p1, p2, Point{x, y}));
}

// get_line_line_intersection and get_line_segment_intersection answer None when the core finds no
// point. get_line_closest_point, unlike the segment version, passes x and y to the core
// separately.
FunctionTable& line_functions() {
    static FunctionTable table = {
        def<call<&vardel::get_line_line_intersection, or_none<py_point>, to_point_tuple, to_point_tuple, to_point_tuple,
                 to_point_tuple>>("get_line_line_intersection(p1, p2, p3, p4)"),
        def<call<&vardel::get_line_segment_intersection, or_none<py_point>, to_point_tuple, to_point_tuple,
                 to_point_tuple, to_point_tuple>>("get_line_segment_intersection(p1, p2, p3, p4)"),
        def<call<&vardel::get_line_closest_point, py_point, to_point_tuple, to_point_tuple, to_f64, to_f64>>(
            "get_line_closest_point(line_p1, line_p2, x, y)"),
        def<get_line_segment_closest_point>("get_line_segment_closest_point(seg_p1, seg_p2, x, y)"),
        def<call<&vardel::get_point_line_distance, py_float, to_point_tuple, to_point_tuple, to_point_tuple>>(
            "get_point_line_distance(point, line_p1, line_p2)"),
        def<call<&vardel::is_point_on_line_segment, py_bool, to_point_tuple, to_point_tuple, to_point_tuple>>(
            "is_point_on_line_segment(point, seg_p1, seg_p2)"),
        def<call<&vardel::does_line_segment_intersect_rect, py_bool, to_point_tuple, to_point_tuple, to_rect_tuple>>(
            "does_line_segment_intersect_rect(p1, p2, rect)"),
        def<call<&vardel::does_line_segment_intersect_circle, py_bool, to_point_tuple, to_point_tuple, to_point_tuple,
                 to_f64>>("does_line_segment_intersect_circle(p1, p2, circle_center, circle_radius)"),
        def<call<&vardel::get_line_segment_polygon_intersections, py_float_list, to_point_tuple, to_point_tuple,
                 to_ring_list>>("get_line_segment_polygon_intersections(p1, p2, polygon)"),
    };
    return table;
}

}  // namespace vardel::py
