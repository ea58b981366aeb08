// vardel.shape.bezier
#include <algorithm>
#include <vector>

#include "core/shape/bezier.h"
#include "core/types.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/shape/bezier_inside.h"
#include "module/shape/tables.h"

namespace vardel::py {

// A cubic as four (x, y) tuples in control-point order.
static Ref py_cubic(const CubicBezier& c) {
    return py_tuple(py_point(c.p0), py_point(c.p1), py_point(c.p2), py_point(c.p3));
}
static Ref py_cubic_list(const std::vector<CubicBezier>& curves) { return py_list(curves, py_cubic); }
// The two halves of a split, first half first, each as a cubic tuple.
static Ref py_cubic_pair(const std::pair<CubicBezier, CubicBezier>& halves) {
    return py_tuple(py_cubic(halves.first), py_cubic(halves.second));
}
// A quadratic as start, control point, end.
static Ref py_quadratic(const QuadraticBezier& q) {
    return py_tuple(py_point(q.p0), py_point(q.control), py_point(q.p2));
}
// 3-D points as a list of py_point3 tuples.
static Ref py_point3_list(const Polygon3D& points) { return py_list(points, py_point3); }

// Declared non-static so the top-level module can share the body. The polygons are converted here,
// only after both callers have read the four points.
bool bezier_inside_polygons_call(Point p0, Point p1, Point p2, Point p3, PyObject* polygons) {
    const PolygonList list = extract_polygons(polygons);
    return vardel::is_bezier_inside_polygons(p0, p1, p2, p3, list);
}

// The curve's four points from the first four parameters, read in order.
static CubicBezier bezier_points(Args& a) {
    // Elements of a braced initializer are evaluated left to right, so a bad p0 is reported before
    // a bad p1. Separate arguments to a function call would not guarantee this order.
    return {a.get(0, extract_point_2d), a.get(1, extract_point_2d), a.get(2, extract_point_2d),
            a.get(3, extract_point_2d)};
}

// The points are read first, then `polygons` is taken raw from position 4, so its conversion
// errors carry no argument prefix.
static Ref is_bezier_inside_polygons(Args& a) {
    const auto [p0, p1, p2, p3] = bezier_points(a);
    return py_bool(bezier_inside_polygons_call(p0, p1, p2, p3, a.raw(4)));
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
    // `pts` must be a list. It is checked before any flattening, so a wrong argument leaves
    // nothing appended.
    PyObject* pts = a.get(6, to_list);
    Polygon3D points;
    // Points collect in a local vector first, and no Python code runs while the core flattens.
    vardel::flatten_bezier(p0, p1, p2, p3, tolerance, max_subdivisions, points);
    for (const Point3D& p : points) {
        Ref item = py_point3(p);
        // check raises on a failed append; points appended before the failure stay in the caller's
        // list.
        check(PyList_Append(pts, item.get()));
    }
    // The result lives only in `pts`; the call itself answers None.
    return py_none();
}

// The 3-D point reader serves linearize_bezier, linearize_bezier_segment, flatten_bezier and
// perp_dist_sq; every other entry reads 2-D points. Defaults such as max_subdivisions=20 or
// tolerance=0.1 appear only in the signature text shown here.
FunctionTable& bezier_functions() {
    static FunctionTable table = {
        def<call<&vardel::bezier_point_at, py_point, extract_point_2d, extract_point_2d, extract_point_2d,
                 extract_point_2d, to_f64>>("get_bezier_point_at(p0, p1, p2, p3, t)"),
        def<call<&vardel::split_bezier_at, py_cubic_pair, extract_point_2d, extract_point_2d, extract_point_2d,
                 extract_point_2d, to_f64>>("split_bezier(p0, p1, p2, p3, t)"),
        def<call<&vardel::get_bezier_bounds, py_rect, extract_point_2d, extract_point_2d, extract_point_2d,
                 extract_point_2d>>("get_bezier_bounds(p0, p1, p2, p3)"),
        def<call<&vardel::get_bezier_rect_intersections, py_float_list, extract_point_2d, extract_point_2d,
                 extract_point_2d, extract_point_2d, to_rect_tuple>>(
            "get_bezier_rect_intersections(p0, p1, p2, p3, rect)"),
        def<call<&vardel::clip_bezier_with_rect, py_cubic_list, extract_point_2d, extract_point_2d, extract_point_2d,
                 extract_point_2d, to_rect_tuple>>("clip_bezier_with_rect(p0, p1, p2, p3, rect)"),
        def<call<&vardel::convert_cubic_bezier_to_quadratic, py_quadratic, extract_point_2d, extract_point_2d,
                 extract_point_2d, extract_point_2d>>("convert_cubic_bezier_to_quadratic(p0, p1, p2, p3)"),
        def<is_bezier_inside_polygons>("is_bezier_inside_polygons(p0, p1, p2, p3, polygons)"),
        def<call<&vardel::linearize_bezier, py_segment_pairs, extract_point_3d, extract_point_3d, extract_point_3d,
                 extract_point_3d, to_u64>>("linearize_bezier(p0, p1, p2, p3, num_steps)"),
        def<call<&vardel::linearize_bezier_adaptive, py_points, extract_point_2d, extract_point_2d, extract_point_2d,
                 extract_point_2d, to_f64, to_u64>>(
            "linearize_bezier_adaptive(p0, p1, p2, p3, tolerance_sq, max_subdivisions=20)"),
        // Missing columns are 0.0 and the type column is not checked.
        def<call<&vardel::linearize_bezier_row, segments_into_rows, to_command_row, to_point3_tuple, to_f64>>(
            "linearize_bezier_from_array(bezier_row, start_point, max_seg_length)"),
        def<call<&vardel::linearize_bezier_segment, py_point3_list, extract_point_3d, extract_point_3d,
                 extract_point_3d, extract_point_3d, to_f64>>(
            "linearize_bezier_segment(p0, p1, p2, p3, tolerance=0.1)"),
        def<flatten_bezier>("flatten_bezier(p0, p1, p2, p3, tolerance, max_subdivisions, pts)"),
        def<call<&vardel::bezier_flatness_sq, py_float, extract_point_2d, extract_point_2d, extract_point_2d,
                 extract_point_2d>>("bezier_flatness_sq(a, b, c, d)"),
        def<call<&vardel::perp_dist_sq, py_float, extract_point_3d, extract_point_3d, to_f64, to_f64, to_f64, to_f64>>(
            "perp_dist_sq(pt, origin, vx, vy, vz=0.0, norm_sq=0.0)"),
    };
    return table;
}

}  // namespace vardel::py
