// vardel.shape.polygon: the functions that take polygons as Python point lists.
#include <cmath>
#include <optional>

#include "core/shape/line.h"
#include "core/shape/polygon.h"
#include "core/shape/polygon_ops.h"
#include "module/bind/function.h"
#include "module/convert.h"
#include "module/shape/tables.h"

namespace vardel::py {

namespace {

Ref py_edge(const Edge& e) { return py_tuple(py_point(e.start), py_point(e.end)); }

// Turns of one sign only; near-zero turns (collinear runs) do not count.
bool polygon_is_convex(const Polygon& p) {
    const size_t n = p.size();
    if (n < 3) return false;
    if (n == 3) return true;
    bool have_sign = false, positive = false;
    for (size_t i = 0; i < n; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % n];
        const Point& c = p[(i + 2) % n];
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(cross) < 1e-10) continue;
        if (!have_sign) {
            have_sign = true;
            positive = cross > 0.0;
        } else if ((cross > 0.0) != positive) {
            return false;
        }
    }
    return true;
}

Rect translated_bounds(const Rect& r, double dx, double dy) {
    return Rect{r.min_x + dx, r.min_y + dy, r.max_x + dx, r.max_y + dy};
}

}  // namespace

static Ref clean_polygon(Args& a) {
    auto polygon = a.get(0, to_point_list);
    auto tolerance = a.get_opt(1, to_f64).value_or(1e-6);
    auto cleaned = vardel::clean_polygon(polygon, tolerance);
    return cleaned ? py_points(*cleaned) : py_none();
}

static Ref is_almost_equal(Args& a) {
    auto x = a.get(0, to_f64);
    auto y = a.get(1, to_f64);
    auto tolerance = a.get_opt(2, to_f64).value_or(1e-9);
    return py_bool(std::fabs(x - y) < tolerance);
}

static Ref normalize_polygons(Args& a) {
    auto polygons = extract_polygons(a.raw(0));
    auto r = vardel::normalize_polygons(polygons);
    return py_tuple(py_polygon_list(r.polygons), py_float(r.min_x), py_float(r.min_y));
}

static Ref translate_bounds(Args& a) {
    auto bounds = a.get(0, to_rect);
    auto dx = a.get(1, to_f64);
    auto dy = a.get(2, to_f64);
    return py_rect(translated_bounds(bounds, dx, dy));
}

static Ref translate_polygons(Args& a) {
    auto dx = a.get(1, to_f64);
    auto dy = a.get(2, to_f64);
    auto polygons = extract_polygons(a.raw(0));
    return py_polygon_list(vardel::translate_polygons(polygons, dx, dy));
}

static Ref point_line_distance(Args& a) {
    auto point = a.get(0, to_point);
    auto start = a.get(1, to_point);
    auto end = a.get(2, to_point);
    return py_float(vardel::get_point_line_distance(point, start, end));
}

static Ref get_polygon_area(Args& a) {
    auto polygon = a.get(0, to_point_list);
    return py_float(vardel::get_polygon_signed_area(polygon));
}

static Ref get_polygon_signed_area(Args& a) {
    auto polygon = a.get(0, to_point_list);
    return py_float(vardel::get_polygon_signed_area(polygon));
}

static Ref get_polygon_perimeter(Args& a) {
    auto polygon = a.get(0, to_point_list);
    return py_float(vardel::get_polygon_perimeter(polygon));
}

static Ref get_polygon_bounds(Args& a) {
    auto polygon = a.get(0, to_point_list);
    return py_rect(vardel::get_polygon_bounds(polygon));
}

static Ref get_polygon_group_bounds(Args& a) {
    auto polygons = extract_polygons(a.raw(0));
    return py_rect(vardel::get_polygon_group_bounds(polygons));
}

static Ref get_polygon_centroid(Args& a) {
    auto polygon = a.get(0, to_point_list);
    return py_point(vardel::get_polygon_centroid(polygon));
}

static Ref is_polygon_convex(Args& a) {
    auto polygon = a.get(0, to_point_list);
    return py_bool(polygon_is_convex(polygon));
}

static Ref get_polygon_convex_hull(Args& a) {
    auto polygon = a.get(0, to_point_list);
    return py_points(vardel::get_polygon_convex_hull(polygon));
}

static Ref get_polygon_edges(Args& a) {
    auto polygon = a.get(0, to_point_list);
    return py_list(vardel::get_polygon_edges(polygon), py_edge);
}

static Ref is_point_inside_polygon(Args& a) {
    auto point = a.get(0, to_point);
    auto polygon = a.get(1, to_point_list);
    return py_bool(vardel::is_point_inside_polygon(point.x, point.y, polygon));
}

static Ref offset_polygon(Args& a) {
    auto polygon = a.get(0, to_point_list);
    auto offset = a.get(1, to_f64);
    return py_polygon_list(vardel::offset_polygon(polygon, offset));
}

static Ref get_polygons_union(Args& a) {
    auto polygons = extract_polygons(a.raw(0));
    return py_polygon_list(vardel::get_polygons_union(polygons));
}

static Ref get_polygons_intersection(Args& a) {
    auto poly1 = a.get(0, to_point_list);
    auto poly2 = a.get(1, to_point_list);
    return py_polygon_list(vardel::get_polygons_intersection(poly1, poly2));
}

static Ref get_polygons_difference(Args& a) {
    auto poly1 = a.get(0, to_point_list);
    auto poly2 = a.get(1, to_point_list);
    return py_polygon_list(vardel::get_polygons_difference(poly1, poly2));
}

static Ref polygons_intersect(Args& a) {
    auto p1 = a.get(0, to_point_list);
    auto p2 = a.get(1, to_point_list);
    auto min_area = a.get(2, to_f64);
    return py_bool(vardel::polygons_intersect(p1, p2, min_area));
}

static Ref flip_polygon(Args& a) {
    auto polygon = a.get(0, to_point_list);
    auto flip_h = a.get(1, to_bool);
    auto flip_v = a.get(2, to_bool);
    return py_points(vardel::flip_polygon(polygon, flip_h, flip_v));
}

static Ref flip_polygons(Args& a) {
    auto flip_h = a.get(1, to_bool);
    auto flip_v = a.get(2, to_bool);
    auto polygons = extract_polygons(a.raw(0));
    return py_polygon_list(vardel::flip_polygons(polygons, flip_h, flip_v));
}

static Ref rotate_polygon(Args& a) {
    auto polygon = a.get(0, to_point_list);
    auto angle = a.get(1, to_f64);
    return py_points(vardel::rotate_polygon(polygon, angle));
}

static Ref rotate_polygons(Args& a) {
    auto angle = a.get(1, to_f64);
    auto polygons = extract_polygons(a.raw(0));
    return py_polygon_list(vardel::rotate_polygons(polygons, angle));
}

static Ref scale_polygon(Args& a) {
    auto polygon = a.get(0, to_point_list);
    auto scale = a.get(1, to_f64);
    auto scale_y = a.get_opt(2, to_f64);
    return py_points(vardel::scale_polygon(polygon, scale, scale_y));
}

static Ref translate_polygon(Args& a) {
    auto polygon = a.get(0, to_point_list);
    auto dx = a.get(1, to_f64);
    auto dy = a.get(2, to_f64);
    return py_points(vardel::translate_polygon(polygon, dx, dy));
}

FunctionTable& polygon_list_functions() {
    static FunctionTable table = {
        def<clean_polygon>("clean_polygon(polygon, tolerance=None)"),
        def<is_almost_equal>("is_almost_equal(a, b, tolerance=None)"),
        def<normalize_polygons>("normalize_polygons(polygons)"),
        def<translate_bounds>("translate_bounds(bounds, dx, dy)"),
        def<translate_polygons>("translate_polygons(polygons, dx, dy)"),
        def<point_line_distance>("point_line_distance(point, line_start, line_end)"),
        def<get_polygon_area>("get_polygon_area(polygon)"),
        def<get_polygon_signed_area>("get_polygon_signed_area(polygon)"),
        def<get_polygon_perimeter>("get_polygon_perimeter(polygon)"),
        def<get_polygon_bounds>("get_polygon_bounds(polygon)"),
        def<get_polygon_group_bounds>("get_polygon_group_bounds(polygons)"),
        def<get_polygon_centroid>("get_polygon_centroid(polygon)"),
        def<is_polygon_convex>("is_polygon_convex(polygon)"),
        def<get_polygon_convex_hull>("get_polygon_convex_hull(polygon)"),
        def<get_polygon_edges>("get_polygon_edges(polygon)"),
        def<is_point_inside_polygon>("is_point_inside_polygon(point, polygon)"),
        def<offset_polygon>("offset_polygon(polygon, offset)"),
        def<get_polygons_union>("get_polygons_union(polygons)"),
        def<get_polygons_intersection>("get_polygons_intersection(poly1, poly2)"),
        def<get_polygons_difference>("get_polygons_difference(poly1, poly2)"),
        def<polygons_intersect>("polygons_intersect(p1, p2, min_area=0.0)"),
        def<flip_polygon>("flip_polygon(polygon, flip_h, flip_v)"),
        def<flip_polygons>("flip_polygons(polygons, flip_h, flip_v)"),
        def<rotate_polygon>("rotate_polygon(polygon, angle)"),
        def<rotate_polygons>("rotate_polygons(polygons, angle)"),
        def<scale_polygon>("scale_polygon(polygon, scale, scale_y=None)"),
        def<translate_polygon>("translate_polygon(polygon, dx, dy)"),
    };
    return table;
}

}  // namespace vardel::py
