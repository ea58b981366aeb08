// vardel.shape.polygon: the functions that take polygons as Python point lists.
#include <cmath>
#include <optional>

#include "core/shape/line.h"
#include "core/shape/polygon.h"
#include "core/shape/polygon_ops.h"
#include "core/tolerance.h"
#include "module/bind/call.h"
#include "module/bind/function.h"
#include "module/convert/convert.h"
#include "module/shape/tables.h"

namespace vardel::py {

namespace {

// An edge as a (start, end) pair of point tuples.
Ref py_edge(const Edge& e) { return py_tuple(py_point(e.start), py_point(e.end)); }
Ref py_edges(const std::vector<Edge>& edges) { return py_list(edges, py_edge); }

// Turns of one sign only; near-zero turns (collinear runs) do not count.
bool polygon_is_convex(const Polygon& p) {
    const size_t n = p.size();
    // With fewer than three points there is no polygon, so the answer is false, even for two
    // points.
    if (n < 3) return false;
    // Any triangle counts as convex, even a degenerate one, without its turns being checked.
    if (n == 3) return true;
    bool have_sign = false, positive = false;
    // Each step tests the turn at b = p[i+1] with wrapped indexes, so all n corners are checked,
    // including the two that straddle the end of the list.
    for (size_t i = 0; i < n; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % n];
        const Point& c = p[(i + 2) % n];
        // Cross product of a to b and a to c. For a = (0, 0), b = (1, 0), c = (1, 1) it is 1*1 -
        // 0*1 = 1, a left turn.
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // Turns below 1e-10 in magnitude are skipped, so a square with an extra point in the
        // middle of one side still counts as convex.
        if (std::fabs(cross) < 1e-10) continue;
        // The first non-zero turn fixes the expected sign; any later turn of the other sign
        // returns false at once.
        if (!have_sign) {
            have_sign = true;
            positive = cross > 0.0;
        } else if ((cross > 0.0) != positive) {
            return false;
        }
    }
    // Also true when every turn was near zero, as for four collinear points.
    return true;
}

// Shifts both corners, so the size is kept: (0, 0, 2, 1) moved by (3, -1) gives (3, -1, 5, 0).
Rect translated_bounds(const Rect& r, double dx, double dy) {
    return Rect{r.min_x + dx, r.min_y + dy, r.max_x + dx, r.max_y + dy};
}

}  // namespace

static Ref clean_polygon(Args& a) {
    auto polygon = a.get(0, extract_point_list);
    // When get_opt yields no value, the tolerance falls back to kDefaultTolerance.
    auto tolerance = a.get_opt(1, to_f64).value_or(kDefaultTolerance);
    auto cleaned = vardel::clean_polygon(polygon, tolerance);
    // An empty result from the core cleaning call comes back as None.
    return cleaned ? py_points(*cleaned) : py_none();
}

static Ref is_almost_equal(Args& a) {
    auto x = a.get(0, to_f64);
    auto y = a.get(1, to_f64);
    auto tolerance = a.get_opt(2, to_f64).value_or(kZero);
    // The comparison is strict, so a difference exactly equal to the tolerance gives false.
    return py_bool(std::fabs(x - y) < tolerance);
}

static Ref normalize_polygons(Args& a) {
    auto polygons = extract_polygons(a.raw(0));
    auto r = vardel::normalize_polygons(polygons);
    // The tuple holds the normalized polygons, then the min_x and min_y reported by the core.
    return py_tuple(py_polygon_list(r.polygons), py_float(r.min_x), py_float(r.min_y));
}

static Ref translate_bounds(Args& a) {
    auto bounds = a.get(0, to_rect_tuple);
    auto dx = a.get(1, to_f64);
    auto dy = a.get(2, to_f64);
    return py_rect(translated_bounds(bounds, dx, dy));
}

// dx and dy are converted before the polygons at position 0, so their errors come first. The
// polygons are read raw, and their errors carry no argument prefix. flip_polygons and
// rotate_polygons use the same order.
static Ref translate_polygons(Args& a) {
    auto dx = a.get(1, to_f64);
    auto dy = a.get(2, to_f64);
    auto polygons = extract_polygons(a.raw(0));
    return py_polygon_list(vardel::translate_polygons(polygons, dx, dy));
}

static Ref get_polygon_group_bounds(Args& a) {
    auto polygons = extract_polygons(a.raw(0));
    return py_rect(vardel::get_polygon_group_bounds(polygons));
}

static Ref is_polygon_convex(Args& a) {
    auto polygon = a.get(0, extract_point_list);
    return py_bool(polygon_is_convex(polygon));
}

static Ref is_point_inside_polygon(Args& a) {
    auto point = a.get(0, to_point_tuple);
    auto polygon = a.get(1, extract_point_list);
    // The point is read before the polygon, and the core takes its x and y separately.
    return py_bool(vardel::is_point_inside_polygon(point.x, point.y, polygon));
}

static Ref get_polygons_union(Args& a) {
    auto polygons = extract_polygons(a.raw(0));
    return py_polygon_list(vardel::get_polygons_union(polygons));
}

static Ref flip_polygons(Args& a) {
    auto flip_h = a.get(1, to_bool);
    auto flip_v = a.get(2, to_bool);
    auto polygons = extract_polygons(a.raw(0));
    return py_polygon_list(vardel::flip_polygons(polygons, flip_h, flip_v));
}

static Ref rotate_polygons(Args& a) {
    auto angle = a.get(1, to_f64);
    auto polygons = extract_polygons(a.raw(0));
    return py_polygon_list(vardel::rotate_polygons(polygons, angle));
}

// Both get_polygon_area and get_polygon_signed_area are bound to the core get_polygon_signed_area,
// so the area keeps its sign. point_line_distance reuses the line module's
// get_point_line_distance. scale_polygon's scale_y goes through opt<to_f64>, so it may be absent.
FunctionTable& polygon_list_functions() {
    static FunctionTable table = {
        def<clean_polygon>("clean_polygon(polygon, tolerance=None)"),
        def<is_almost_equal>("is_almost_equal(a, b, tolerance=None)"),
        def<normalize_polygons>("normalize_polygons(polygons)"),
        def<translate_bounds>("translate_bounds(bounds, dx, dy)"),
        def<translate_polygons>("translate_polygons(polygons, dx, dy)"),
        def<call<&vardel::get_point_line_distance, py_float, to_point_tuple, to_point_tuple, to_point_tuple>, 1>(
            "point_line_distance(point, line_start, line_end)"),
        def<call<&vardel::get_polygon_signed_area, py_float, extract_point_list>>("get_polygon_area(polygon)"),
        def<call<&vardel::get_polygon_signed_area, py_float, extract_point_list>, 1>(
            "get_polygon_signed_area(polygon)"),
        def<call<&vardel::get_polygon_perimeter, py_float, extract_point_list>>("get_polygon_perimeter(polygon)"),
        def<call<&vardel::get_polygon_bounds, py_rect, extract_point_list>>("get_polygon_bounds(polygon)"),
        def<get_polygon_group_bounds>("get_polygon_group_bounds(polygons)"),
        def<call<&vardel::get_polygon_centroid, py_point, extract_point_list>>("get_polygon_centroid(polygon)"),
        def<is_polygon_convex>("is_polygon_convex(polygon)"),
        def<call<&vardel::get_polygon_convex_hull, py_points, extract_point_list>>("get_polygon_convex_hull(polygon)"),
        def<call<&vardel::get_polygon_edges, py_edges, extract_point_list>>("get_polygon_edges(polygon)"),
        def<is_point_inside_polygon>("is_point_inside_polygon(point, polygon)"),
        def<call<&vardel::offset_polygon, py_polygon_list, extract_point_list, to_f64>>(
            "offset_polygon(polygon, offset)"),
        def<get_polygons_union>("get_polygons_union(polygons)"),
        def<call<&vardel::get_polygons_intersection, py_polygon_list, extract_point_list, extract_point_list>>(
            "get_polygons_intersection(poly1, poly2)"),
        def<call<&vardel::get_polygons_difference, py_polygon_list, extract_point_list, extract_point_list>>(
            "get_polygons_difference(poly1, poly2)"),
        def<call<&vardel::polygons_intersect, py_bool, extract_point_list, extract_point_list, to_f64>>(
            "polygons_intersect(p1, p2, min_area=0.0)"),
        def<call<&vardel::flip_polygon, py_points, extract_point_list, to_bool, to_bool>>(
            "flip_polygon(polygon, flip_h, flip_v)"),
        def<flip_polygons>("flip_polygons(polygons, flip_h, flip_v)"),
        def<call<&vardel::rotate_polygon, py_points, extract_point_list, to_f64>>("rotate_polygon(polygon, angle)"),
        def<rotate_polygons>("rotate_polygons(polygons, angle)"),
        def<call<&vardel::scale_polygon, py_points, extract_point_list, to_f64, opt<to_f64>>>(
            "scale_polygon(polygon, scale, scale_y=None)"),
        def<call<&vardel::translate_polygon, py_points, extract_point_list, to_f64, to_f64>>(
            "translate_polygon(polygon, dx, dy)"),
    };
    return table;
}

}  // namespace vardel::py
