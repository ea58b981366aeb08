// vardel.algo.simplify
#include <algorithm>

#include "core/algo/simplify.h"
#include "module/algo/tables.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"

namespace vardel::py {

// The points lose any z on the way in, so the result is always 2-D.
static Ref simplify_polyline(Args& a) {
    const Polygon points = a.get(0, extract_point_list);
    const double tolerance = a.get(1, to_f64);
    Polygon3D points3;
    points3.reserve(points.size());
    for (const Point& p : points) points3.push_back(Point3D{p.x, p.y, 0.0});
    const Polygon3D kept = vardel::simplify_polyline(points3, tolerance);
    return py_list(kept, [](const Point3D& p) { return py_point(Point{p.x, p.y}); });
}

// The rows come back as wide as the first row was (at least 2), z repeated
// in every column past the second.
static Ref simplify_polyline_to_array(Args& a) {
    const std::vector<std::vector<double>> rows = a.get(0, to_row_list);
    const double tolerance = a.get(1, to_f64);
    const size_t width = rows.empty() ? 2 : rows.front().size();
    const Polygon3D points = point_rows_to_points3(rows);
    return points3_to_rows(vardel::simplify_polyline(points, tolerance), std::max<size_t>(width, 2));
}

FunctionTable& simplify_functions() {
    static FunctionTable table = {
        def<simplify_polyline>("simplify_polyline(points, tolerance)"),
        def<simplify_polyline_to_array>("simplify_polyline_to_array(data, tolerance)"),
    };
    return table;
}

}  // namespace vardel::py
