#include "core/path/points.h"

#include <cmath>

namespace vardel {

bool are_points_equal(Point3D p1, Point3D p2, double tolerance) {
    return !(std::fabs(p1.x - p2.x) > tolerance || std::fabs(p1.y - p2.y) > tolerance ||
             std::fabs(p1.z - p2.z) > tolerance);
}

bool is_clockwise(const Polygon& points) {
    if (points.size() < 3) return false;
    const Point p0 = points[0], p1 = points[1], p2 = points[2];
    return (p2.x - p1.x) * (p1.y - p0.y) > (p2.y - p1.y) * (p1.x - p0.x);
}

Polygon remove_duplicates(const Polygon& points) {
    Polygon kept;
    for (const Point& p : points) {
        bool repeat = false;
        for (const Point& q : kept) {
            if (p.x == q.x && p.y == q.y) {
                repeat = true;
                break;
            }
        }
        if (!repeat) kept.push_back(p);
    }
    return kept;
}

}  // namespace vardel
