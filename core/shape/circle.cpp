#include "core/shape/circle.h"

#include <cmath>

#include "core/tolerance.h"

namespace vardel {

std::vector<Point> get_circle_circle_intersections(Point c1, double r1, Point c2, double r2) {
    const double dx = c2.x - c1.x;
    const double dy = c2.y - c1.y;
    const double d2 = dx * dx + dy * dy;
    const double d = std::sqrt(d2);
    if (d < kZero || d > r1 + r2 || std::fabs(r1 - r2) > d) return {};

    // a: distance from c1 to the chord's midpoint p along the centre line;
    // h: half the chord.
    const double a = (r1 * r1 - r2 * r2 + d2) / (2.0 * d);
    const double px = c1.x + a * dx / d;
    const double py = c1.y + a * dy / d;
    const double h_sq = r1 * r1 - a * a;
    const double h = std::sqrt(h_sq > 0.0 ? h_sq : 0.0);  // rounding can make it negative
    return {Point{px + h * dy / d, py - h * dx / d}, Point{px - h * dy / d, py + h * dx / d}};
}

bool is_circle_inside_rect(Point center, double radius, const Rect& rect) {
    return rect_holds(rect, widened(Rect{center.x, center.y, center.x, center.y}, radius));
}

bool does_circle_intersect_rect(Point center, double radius, const Rect& rect) {
    const double cx = center.x;
    const double cy = center.y;
    const double r = radius;
    // The disc's bounding square inside the rect: the outline cannot meet it.
    if (is_circle_inside_rect(center, radius, rect)) return false;
    // The rect's nearest point beyond the radius: the rect lies outside.
    const double qx = std::fmax(std::fmin(cx, rect.max_x), rect.min_x);
    const double qy = std::fmax(std::fmin(cy, rect.max_y), rect.min_y);
    if ((qx - cx) * (qx - cx) + (qy - cy) * (qy - cy) > r * r) return false;
    // The rect's farthest corner within the radius: the rect lies inside.
    const double fx = std::fmax(std::fabs(rect.min_x - cx), std::fabs(rect.max_x - cx));
    const double fy = std::fmax(std::fabs(rect.min_y - cy), std::fabs(rect.max_y - cy));
    if (r * r > fx * fx + fy * fy) return false;
    return true;
}

std::optional<Point> project_point_onto_circle(Point point, Point center, double radius) {
    const double vx = point.x - center.x;
    const double vy = point.y - center.y;
    const double d = std::sqrt(vx * vx + vy * vy);
    if (d < kZero) return std::nullopt;
    const double s = radius / d;
    return Point{vx * s + center.x, center.y + vy * s};
}

}  // namespace vardel
