// shape.line: segments and infinite lines in x and y.
#include "core/shape/line.h"
#include "module/bind/function.h"
#include "module/convert.h"
#include "module/shape/tables.h"

namespace vardel::py {

namespace {

// A ring list: a sequence of rings, each a sequence of strict (x, y) tuples.
PolygonList to_ring_list(PyObject* obj) {
    return to_vector(obj, [](PyObject* ring) { return to_vector(ring, to_point); });
}

Ref py_optional_point(const std::optional<Point>& p) { return p ? py_point(*p) : py_none(); }

}  // namespace

static Ref get_line_line_intersection(Args& a) {
    auto p1 = a.get(0, to_point);
    auto p2 = a.get(1, to_point);
    auto p3 = a.get(2, to_point);
    auto p4 = a.get(3, to_point);
    return py_optional_point(vardel::get_line_line_intersection(p1, p2, p3, p4));
}

static Ref get_line_segment_intersection(Args& a) {
    auto p1 = a.get(0, to_point);
    auto p2 = a.get(1, to_point);
    auto p3 = a.get(2, to_point);
    auto p4 = a.get(3, to_point);
    return py_optional_point(vardel::get_line_segment_intersection(p1, p2, p3, p4));
}

static Ref get_line_closest_point(Args& a) {
    auto p1 = a.get(0, to_point);
    auto p2 = a.get(1, to_point);
    auto x = a.get(2, to_f64);
    auto y = a.get(3, to_f64);
    return py_point(vardel::get_line_closest_point(p1, p2, x, y));
}

static Ref get_line_segment_closest_point(Args& a) {
    auto p1 = a.get(0, to_point);
    auto p2 = a.get(1, to_point);
    auto x = a.get(2, to_f64);
    auto y = a.get(3, to_f64);
    const ClosestPoint c = vardel::get_line_segment_closest_point(p1, p2, Point{x, y});
    return py_closest_point(c);
}

static Ref get_point_line_distance(Args& a) {
    auto point = a.get(0, to_point);
    auto p1 = a.get(1, to_point);
    auto p2 = a.get(2, to_point);
    return py_float(vardel::get_point_line_distance(point, p1, p2));
}

static Ref is_point_on_line_segment(Args& a) {
    auto point = a.get(0, to_point);
    auto p1 = a.get(1, to_point);
    auto p2 = a.get(2, to_point);
    return py_bool(vardel::is_point_on_line_segment(point, p1, p2));
}

static Ref does_line_segment_intersect_rect(Args& a) {
    auto p1 = a.get(0, to_point);
    auto p2 = a.get(1, to_point);
    auto rect = a.get(2, to_rect);
    return py_bool(vardel::does_line_segment_intersect_rect(p1, p2, rect));
}

static Ref does_line_segment_intersect_circle(Args& a) {
    auto p1 = a.get(0, to_point);
    auto p2 = a.get(1, to_point);
    auto center = a.get(2, to_point);
    auto radius = a.get(3, to_f64);
    return py_bool(vardel::does_line_segment_intersect_circle(p1, p2, center, radius));
}

static Ref get_line_segment_polygon_intersections(Args& a) {
    auto p1 = a.get(0, to_point);
    auto p2 = a.get(1, to_point);
    auto rings = a.get(2, to_ring_list);
    return py_float_list(vardel::get_line_segment_polygon_intersections(p1, p2, rings));
}

FunctionTable& line_functions() {
    static FunctionTable table = {
        def<get_line_line_intersection>("get_line_line_intersection(p1, p2, p3, p4)"),
        def<get_line_segment_intersection>("get_line_segment_intersection(p1, p2, p3, p4)"),
        def<get_line_closest_point>("get_line_closest_point(line_p1, line_p2, x, y)"),
        def<get_line_segment_closest_point>("get_line_segment_closest_point(seg_p1, seg_p2, x, y)"),
        def<get_point_line_distance>("get_point_line_distance(point, line_p1, line_p2)"),
        def<is_point_on_line_segment>("is_point_on_line_segment(point, seg_p1, seg_p2)"),
        def<does_line_segment_intersect_rect>("does_line_segment_intersect_rect(p1, p2, rect)"),
        def<does_line_segment_intersect_circle>(
            "does_line_segment_intersect_circle(p1, p2, circle_center, circle_radius)"),
        def<get_line_segment_polygon_intersections>("get_line_segment_polygon_intersections(p1, p2, polygon)"),
    };
    return table;
}

}  // namespace vardel::py
