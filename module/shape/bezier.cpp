// vardel.shape.bezier
#include <algorithm>
#include <vector>

#include "core/shape/bezier.h"
#include "core/types.h"
#include "module/convert.h"
#include "module/shape/bezier_inside.h"
#include "module/shape/tables.h"

namespace vardel::py {

static Ref py_cubic(const CubicBezier& c) {
    return py_tuple(py_point(c.p0), py_point(c.p1), py_point(c.p2), py_point(c.p3));
}

bool bezier_inside_polygons_call(Point p0, Point p1, Point p2, Point p3, PyObject* polygons) {
    const PolygonList list = extract_polygons(polygons);
    return vardel::is_bezier_inside_polygons(p0, p1, p2, p3, list);
}

// The curve's four points from the first four parameters, read in order.
static CubicBezier bezier_points(Args& a) {
    return {a.get(0, extract_point_2d), a.get(1, extract_point_2d), a.get(2, extract_point_2d),
            a.get(3, extract_point_2d)};
}

static Ref get_bezier_point_at(Args& a) {
    const auto [p0, p1, p2, p3] = bezier_points(a);
    const double t = a.get(4, to_f64);
    return py_point(vardel::bezier_point_at(p0, p1, p2, p3, t));
}

static Ref split_bezier(Args& a) {
    const auto [p0, p1, p2, p3] = bezier_points(a);
    const double t = a.get(4, to_f64);
    const auto [left, right] = vardel::split_bezier_at(p0, p1, p2, p3, t);
    return py_tuple(py_cubic(left), py_cubic(right));
}

static Ref get_bezier_bounds(Args& a) {
    const auto [p0, p1, p2, p3] = bezier_points(a);
    return py_rect(vardel::get_bezier_bounds(p0, p1, p2, p3));
}

static Ref get_bezier_rect_intersections(Args& a) {
    const auto [p0, p1, p2, p3] = bezier_points(a);
    const Rect rect = a.get(4, to_rect);
    return py_float_list(vardel::get_bezier_rect_intersections(p0, p1, p2, p3, rect));
}

static Ref clip_bezier_with_rect(Args& a) {
    const auto [p0, p1, p2, p3] = bezier_points(a);
    const Rect rect = a.get(4, to_rect);
    return py_list(vardel::clip_bezier_with_rect(p0, p1, p2, p3, rect), py_cubic);
}

static Ref convert_cubic_bezier_to_quadratic(Args& a) {
    const auto [p0, p1, p2, p3] = bezier_points(a);
    const QuadraticBezier q = vardel::convert_cubic_bezier_to_quadratic(p0, p1, p2, p3);
    return py_tuple(py_point(q.p0), py_point(q.control), py_point(q.p2));
}

static Ref is_bezier_inside_polygons(Args& a) {
    const auto [p0, p1, p2, p3] = bezier_points(a);
    return py_bool(bezier_inside_polygons_call(p0, p1, p2, p3, a.raw(4)));
}

static Ref linearize_bezier(Args& a) {
    const Point3D p0 = a.get(0, extract_point_3d);
    const Point3D p1 = a.get(1, extract_point_3d);
    const Point3D p2 = a.get(2, extract_point_3d);
    const Point3D p3 = a.get(3, extract_point_3d);
    const uint64_t num_steps = a.get(4, to_u64);
    return py_segment_pairs(vardel::linearize_bezier(p0, p1, p2, p3, num_steps));
}

static Ref linearize_bezier_adaptive(Args& a) {
    const auto [p0, p1, p2, p3] = bezier_points(a);
    const double tolerance_sq = a.get(4, to_f64);
    const uint64_t max_subdivisions = a.get(5, to_u64);
    return py_points(vardel::linearize_bezier_adaptive(p0, p1, p2, p3, tolerance_sq, max_subdivisions));
}

static Ref linearize_bezier_from_array(Args& a) {
    const std::vector<double> data = a.get(0, to_float_list);
    const Point3D start = a.get(1, to_point3);
    const double max_seg_length = a.get(2, to_f64);
    // Missing columns are 0.0 and the type column is not checked.
    CommandRow row{};
    std::copy_n(data.begin(), std::min<size_t>(data.size(), row.size()), row.begin());
    return segments_into_rows(vardel::linearize_bezier_row(row, start, max_seg_length));
}

static Ref linearize_bezier_segment(Args& a) {
    const Point3D p0 = a.get(0, extract_point_3d);
    const Point3D p1 = a.get(1, extract_point_3d);
    const Point3D p2 = a.get(2, extract_point_3d);
    const Point3D p3 = a.get(3, extract_point_3d);
    const double tolerance = a.get(4, to_f64);
    return py_list(vardel::linearize_bezier_segment(p0, p1, p2, p3, tolerance), py_point3);
}

// `tolerance` is already squared and `max_subdivisions` is the depth the
// halving starts at; the points go into the caller's own list.
static Ref flatten_bezier(Args& a) {
    const Point3D p0 = a.get(0, extract_point_3d);
    const Point3D p1 = a.get(1, extract_point_3d);
    const Point3D p2 = a.get(2, extract_point_3d);
    const Point3D p3 = a.get(3, extract_point_3d);
    const double tolerance = a.get(4, to_f64);
    const uint64_t max_subdivisions = a.get(5, to_u64);
    PyObject* pts = a.get(6, to_list);
    Polygon3D points;
    vardel::flatten_bezier(p0, p1, p2, p3, tolerance, max_subdivisions, points);
    for (const Point3D& p : points) {
        Ref item = py_point3(p);
        check(PyList_Append(pts, item.get()));
    }
    return py_none();
}

static Ref bezier_flatness_sq(Args& a) {
    const Point pa = a.get(0, extract_point_2d);
    const Point pb = a.get(1, extract_point_2d);
    const Point pc = a.get(2, extract_point_2d);
    const Point pd = a.get(3, extract_point_2d);
    return py_float(vardel::bezier_flatness_sq(pa, pb, pc, pd));
}

static Ref perp_dist_sq(Args& a) {
    const Point3D pt = a.get(0, extract_point_3d);
    const Point3D origin = a.get(1, extract_point_3d);
    const double vx = a.get(2, to_f64);
    const double vy = a.get(3, to_f64);
    const double vz = a.get(4, to_f64);
    const double norm_sq = a.get(5, to_f64);
    return py_float(vardel::perp_dist_sq(pt, origin, vx, vy, vz, norm_sq));
}

FunctionTable& bezier_functions() {
    static FunctionTable table = {
        def<get_bezier_point_at>("get_bezier_point_at(p0, p1, p2, p3, t)"),
        def<split_bezier>("split_bezier(p0, p1, p2, p3, t)"),
        def<get_bezier_bounds>("get_bezier_bounds(p0, p1, p2, p3)"),
        def<get_bezier_rect_intersections>("get_bezier_rect_intersections(p0, p1, p2, p3, rect)"),
        def<clip_bezier_with_rect>("clip_bezier_with_rect(p0, p1, p2, p3, rect)"),
        def<convert_cubic_bezier_to_quadratic>("convert_cubic_bezier_to_quadratic(p0, p1, p2, p3)"),
        def<is_bezier_inside_polygons>("is_bezier_inside_polygons(p0, p1, p2, p3, polygons)"),
        def<linearize_bezier>("linearize_bezier(p0, p1, p2, p3, num_steps)"),
        def<linearize_bezier_adaptive>(
            "linearize_bezier_adaptive(p0, p1, p2, p3, tolerance_sq, max_subdivisions=20)"),
        def<linearize_bezier_from_array>("linearize_bezier_from_array(bezier_row, start_point, max_seg_length)"),
        def<linearize_bezier_segment>("linearize_bezier_segment(p0, p1, p2, p3, tolerance=0.1)"),
        def<flatten_bezier>("flatten_bezier(p0, p1, p2, p3, tolerance, max_subdivisions, pts)"),
        def<bezier_flatness_sq>("bezier_flatness_sq(a, b, c, d)"),
        def<perp_dist_sq>("perp_dist_sq(pt, origin, vx, vy, vz=0.0, norm_sq=0.0)"),
    };
    return table;
}

}  // namespace vardel::py
