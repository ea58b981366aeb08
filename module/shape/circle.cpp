// vardel.shape.circle
#include "core/shape/circle.h"
#include "core/shape/line.h"
#include "core/types.h"
#include "module/convert.h"
#include "module/shape/tables.h"

namespace vardel::py {

static Ref get_circle_circle_intersections(Args& a) {
    const Point c1 = a.get(0, to_point);
    const double r1 = a.get(1, to_f64);
    const Point c2 = a.get(2, to_point);
    const double r2 = a.get(3, to_f64);
    return py_points(vardel::get_circle_circle_intersections(c1, r1, c2, r2));
}

static Ref is_circle_inside_rect(Args& a) {
    const Point center = a.get(0, to_point);
    const double radius = a.get(1, to_f64);
    const Rect rect = a.get(2, to_rect);
    return py_bool(vardel::is_circle_inside_rect(center, radius, rect));
}

static Ref does_circle_intersect_rect(Args& a) {
    const Point center = a.get(0, to_point);
    const double radius = a.get(1, to_f64);
    const Rect rect = a.get(2, to_rect);
    return py_bool(vardel::does_circle_intersect_rect(center, radius, rect));
}

static Ref line_segment_intersects_circle(Args& a) {
    const Point p1 = a.get(0, to_point);
    const Point p2 = a.get(1, to_point);
    const Point center = a.get(2, to_point);
    const double radius = a.get(3, to_f64);
    return py_bool(vardel::does_line_segment_intersect_circle(p1, p2, center, radius));
}

static Ref project_point_onto_circle(Args& a) {
    const Point point = a.get(0, to_point);
    const Point center = a.get(1, to_point);
    const double radius = a.get(2, to_f64);
    const std::optional<Point> p = vardel::project_point_onto_circle(point, center, radius);
    return p ? py_point(*p) : py_none();
}

FunctionTable& circle_functions() {
    static FunctionTable table = {
        def<get_circle_circle_intersections>("get_circle_circle_intersections(c1, r1, c2, r2)"),
        def<is_circle_inside_rect>("is_circle_inside_rect(center, radius, rect)"),
        def<does_circle_intersect_rect>("does_circle_intersect_rect(center, radius, rect)"),
        def<line_segment_intersects_circle>(
            "line_segment_intersects_circle(p1, p2, circle_center, circle_radius)"),
        def<project_point_onto_circle>("project_point_onto_circle(point, center, radius)"),
    };
    return table;
}

}  // namespace vardel::py
