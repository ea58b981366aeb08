#include "core/shape/line.h"

#include <algorithm>
#include <cmath>

#include "core/error.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

constexpr double kDegenerateLengthSq = kZeroSq;

// Limits v to [lo, hi]; a NaN stays NaN (it fails both tests).
double clamp_keep_nan(double v, double lo, double hi) noexcept {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

bool in_unit_interval(double v) noexcept { return 0.0 <= v && v <= 1.0; }

}  // namespace

bool SegmentCrossing::crosses() const noexcept { return !parallel && in_unit_interval(t) && in_unit_interval(u); }

SegmentCrossing segment_crossing(Point p1, Point p2, Point p3, Point p4) noexcept {
    SegmentCrossing c;
    c.den = (p1.x - p2.x) * (p3.y - p4.y) - (p1.y - p2.y) * (p3.x - p4.x);
    // A NaN determinant is not "parallel": it goes on and fails the range tests.
    c.parallel = std::fabs(c.den) < kParallelEps;
    if (c.parallel) return c;
    c.t = ((p1.x - p3.x) * (p3.y - p4.y) - (p1.y - p3.y) * (p3.x - p4.x)) / c.den;
    c.u = -((p1.x - p2.x) * (p1.y - p3.y) - (p1.y - p2.y) * (p1.x - p3.x)) / c.den;
    return c;
}

std::optional<Point> get_line_segment_intersection(Point p1, Point p2, Point p3, Point p4) noexcept {
    const SegmentCrossing c = segment_crossing(p1, p2, p3, p4);
    if (!c.crosses()) return std::nullopt;
    return Point{p1.x + c.t * (p2.x - p1.x), p1.y + c.t * (p2.y - p1.y)};
}

ClosestPoint get_line_segment_closest_point(Point p1, Point p2, Point q) noexcept {
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const double len_sq = dx * dx + dy * dy;
    double t = 0.0;
    if (!(len_sq < kDegenerateLengthSq)) {
        t = ((q.x - p1.x) * dx + (q.y - p1.y) * dy) / len_sq;
    }
    t = clamp_keep_nan(t, 0.0, 1.0);
    ClosestPoint r;
    r.t = t;
    r.point = Point{p1.x + dx * t, p1.y + dy * t};
    const double ey = q.y - r.point.y;
    const double ex = q.x - r.point.x;
    r.distance_sq = ey * ey + ex * ex;
    return r;
}

bool does_line_segment_intersect_rect(Point p1, Point p2, const Rect& rect) noexcept {
    if (rect_holds(rect, p1) || rect_holds(rect, p2)) return true;
    const Point corners[4] = {
        {rect.min_x, rect.min_y},
        {rect.max_x, rect.min_y},
        {rect.max_x, rect.max_y},
        {rect.min_x, rect.max_y},
    };
    for (int k = 0; k < 4; ++k) {
        if (segment_crossing(p1, p2, corners[k], corners[(k + 1) % 4]).crosses()) return true;
    }
    return false;
}

bool does_line_segment_intersect_circle(Point p1, Point p2, Point center, double radius) noexcept {
    const ClosestPoint cp = get_line_segment_closest_point(p1, p2, center);
    return radius * radius >= cp.distance_sq;
}

std::vector<double> get_line_segment_polygon_intersections(Point p1, Point p2, const PolygonList& polygons) {
    std::vector<double> params{0.0, 1.0};
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const bool along_x = std::fabs(dx) > std::fabs(dy);
    bool has_nan = false;

    for (const Polygon& ring : polygons) {
        const size_t n = ring.size();
        for (size_t k = 0; k < n; ++k) {
            const Point a = ring[k];
            const Point b = ring[(k + 1) % n];
            const SegmentCrossing c = segment_crossing(p1, p2, a, b);
            if (!c.crosses()) continue;
            // The parameter is re-measured along the segment's dominant axis
            // (the larger of |dx| and |dy|, so the division is well away from 0).
            double s = along_x ? ((p1.x + c.t * dx) - p1.x) / dx : ((p1.y + c.t * dy) - p1.y) / dy;
            s = clamp_keep_nan(s, 0.0, 1.0);
            if (std::isnan(s)) has_nan = true;
            params.push_back(s);
        }
    }

    // A NaN parameter has no place in an ascending list; ordering it would
    // silently give an arbitrary result.
    if (has_nan) throw InternalError("segment parameters cannot be ordered: a crossing parameter is NaN");

    // Each value is kept once. Sorting first and dropping repeats gives the
    // same list as checking every new value against the list, without the
    // quadratic cost on rings with many crossings; the stable sort keeps the
    // leading 0.0 ahead of a -0.0 from a crossing at p1, so 0.0 survives.
    std::stable_sort(params.begin(), params.end());
    params.erase(std::unique(params.begin(), params.end()), params.end());
    return params;
}

std::optional<Point> get_line_line_intersection(Point p1, Point p2, Point p3, Point p4) noexcept {
    const double d1x = p2.x - p1.x;
    const double d1y = p2.y - p1.y;
    const double d2x = p4.x - p3.x;
    const double d2y = p4.y - p3.y;
    const double den = d1x * d2y - d1y * d2x;
    if (den == 0.0) return std::nullopt;
    const double wx = p1.x - p3.x;
    const double wy = p1.y - p3.y;
    const double t = (wy * d2x - wx * d2y) / den;
    return Point{d1x * t + p1.x, p1.y + d1y * t};
}

Point get_line_closest_point(Point line_p1, Point line_p2, double x, double y) noexcept {
    const double dx = line_p2.x - line_p1.x;
    const double dy = line_p2.y - line_p1.y;
    const double len_sq = dy * dy + dx * dx;
    if (len_sq < kDegenerateLengthSq) return line_p1;
    const double t = ((x - line_p1.x) * dx + (y - line_p1.y) * dy) / len_sq;
    return Point{line_p1.x + dx * t, line_p1.y + dy * t};
}

double get_point_line_distance(Point point, Point line_p1, Point line_p2) noexcept {
    const double dx = line_p2.x - line_p1.x;
    const double dy = line_p2.y - line_p1.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    Point nearest = line_p1;
    if (!(len < 1e-6)) {
        const double ux = dx / len;
        const double uy = dy / len;
        double s = (point.x - line_p1.x) * ux + (point.y - line_p1.y) * uy;
        if (!(s > 0.0)) s = 0.0;  // also catches NaN
        if (s > len) s = len;
        nearest = Point{line_p1.x + ux * s, line_p1.y + uy * s};
    }
    const double ex = point.x - nearest.x;
    const double ey = point.y - nearest.y;
    return std::sqrt(ex * ex + ey * ey);
}

bool is_point_on_line_segment(Point point, Point seg_p1, Point seg_p2) noexcept {
    const double from_start =
        (seg_p2.x - seg_p1.x) * (point.x - seg_p1.x) + (seg_p2.y - seg_p1.y) * (point.y - seg_p1.y);
    if (from_start < 0.0) return false;
    const double from_end = (seg_p1.x - seg_p2.x) * (point.x - seg_p2.x) + (seg_p1.y - seg_p2.y) * (point.y - seg_p2.y);
    if (from_end < 0.0) return false;
    return true;
}

double get_angle_at_vertex(Point p0, Point p1, Point p2) {
    const double ux = p0.x - p1.x, uy = p0.y - p1.y;
    const double vx = p2.x - p1.x, vy = p2.y - p1.y;
    const double a = std::hypot(ux, uy);
    const double b = std::hypot(vx, vy);
    if (a * b < kZero) return kPi;
    double cos = (ux * vx + uy * vy) / (a * b);
    // Rounding takes the cosine of (anti-)parallel arms a hair past +-1,
    // where acos has no value; NaN passes through.
    if (cos > 1.0) cos = 1.0;
    else if (cos < -1.0) cos = -1.0;
    return std::acos(cos);
}

}  // namespace vardel
