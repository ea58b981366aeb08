#include "core/shape/polygon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/shape/hull_order.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

// Minimum and maximum that ignore a NaN operand (the other one wins), so a
// NaN edge end never widens nor poisons an edge's box.
inline double min_ignoring_nan(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return b < a ? b : a;
}

inline double max_ignoring_nan(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return b > a ? b : a;
}

// z of (last - second_last) x (p - second_last)
inline double chain_turn(const Point& second_last, const Point& last, const Point& p) {
    const double ux = last.x - second_last.x;
    const double uy = last.y - second_last.y;
    const double vx = p.x - second_last.x;
    const double vy = p.y - second_last.y;
    return ux * vy - uy * vx;
}

// Appends the monotone chain over the points, taken in order or in reverse,
// to hull without its last point. The stack grows as the chain does (a hull
// is seldom more than a small part of the points).
template <bool Reverse>
void append_chain(std::span<const Point> points, std::vector<Point>& stack, Polygon& hull) {
    const size_t n = points.size();
    size_t size = 0;
    for (size_t j = 0; j < n; ++j) {
        const Point& p = points[Reverse ? n - 1 - j : j];
        while (size >= 2 && chain_turn(stack[size - 2], stack[size - 1], p) <= 0.0) --size;
        if (size == stack.size()) stack.resize(std::max<size_t>(64, 2 * size));
        stack[size++] = p;
    }
    hull.insert(hull.end(), stack.begin(), stack.begin() + static_cast<ptrdiff_t>(size - 1));
}

}  // namespace

bool point_in_polygon(double px, double py, std::span<const Point> polygon) {
    const size_t n = polygon.size();
    if (n < 3) return false;
    // A NaN query point can be neither on an edge nor cross one.
    if (std::isnan(px) || std::isnan(py)) return false;

    double min_x = polygon[0].x, max_x = polygon[0].x;
    double min_y = polygon[0].y, max_y = polygon[0].y;
    for (const Point& p : polygon) {
        if (p.x < min_x) min_x = p.x;
        else if (p.x > max_x) max_x = p.x;
        if (p.y < min_y) min_y = p.y;
        else if (p.y > max_y) max_y = p.y;
    }
    if (px < min_x || px > max_x || py < min_y || py > max_y) return false;

    // Boundary points count as inside. The threshold is on the raw cross
    // product, deliberately not normalised by the edge length.
    for (size_t i = 1; i <= n; ++i) {
        const Point& a = polygon[i - 1];
        const Point& b = polygon[i == n ? 0 : i];
        if (min_ignoring_nan(a.x, b.x) <= px && px <= max_ignoring_nan(a.x, b.x) &&
            min_ignoring_nan(a.y, b.y) <= py && py <= max_ignoring_nan(a.y, b.y)) {
            const double cross = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
            if (std::fabs(cross) < kZero) return true;
        }
    }

    // Even-odd crossings of the ray towards +x; an edge counts when its lower
    // end is strictly below the ray and its upper end at or above it, so a
    // vertex passed from below to above counts once.
    bool inside = false;
    for (size_t i = 1; i <= n; ++i) {
        const Point& a = polygon[i - 1];
        const Point& b = polygon[i == n ? 0 : i];
        if (a.y == b.y) continue;
        if (min_ignoring_nan(a.y, b.y) < py && py <= max_ignoring_nan(a.y, b.y) &&
            px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

bool is_point_inside_polygon(double px, double py, std::span<const Point> polygon) {
    return point_in_polygon(px, py, polygon);
}

Point get_polygon_centroid(const Polygon& polygon) {
    const size_t n = polygon.size();
    if (n == 0) return Point{0.0, 0.0};

    double cross_sum = 0.0, sx = 0.0, sy = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[i + 1 == n ? 0 : i + 1];
        const double cross = p.x * q.y - q.x * p.y;
        cross_sum += cross;
        sx += (p.x + q.x) * cross;
        sy += (p.y + q.y) * cross;
    }
    const double area = cross_sum * 0.5;
    if (std::fabs(area) >= kZero) {
        return Point{sx / (6.0 * area), sy / (6.0 * area)};
    }

    // No usable area (collinear or degenerate): the mean of the points.
    double mx = 0.0, my = 0.0;
    for (const Point& p : polygon) {
        mx += p.x;
        my += p.y;
    }
    const double count = static_cast<double>(n);
    return Point{mx / count, my / count};
}

Polygon get_polygon_convex_hull(Polygon polygon) {
    if (polygon.size() <= 2) return polygon;

    sort_hull_order(polygon);
    std::vector<Point> stack;
    Polygon hull;
    append_chain<false>(polygon, stack, hull);
    append_chain<true>(polygon, stack, hull);
    return hull;
}

std::vector<Edge> get_polygon_edges(const Polygon& polygon) {
    const size_t n = polygon.size();
    std::vector<Edge> edges;
    if (n < 2) return edges;
    edges.reserve(n);
    for (size_t i = 1; i < n; ++i) edges.push_back(Edge{polygon[i - 1], polygon[i]});
    edges.push_back(Edge{polygon[n - 1], polygon[0]});
    return edges;
}

Polygon flip_polygon(const Polygon& polygon, bool flip_h, bool flip_v) {
    Polygon out;
    out.reserve(polygon.size());
    for (const Point& p : polygon) {
        out.push_back(Point{flip_h ? -p.x : p.x, flip_v ? -p.y : p.y});
    }
    return out;
}

Polygon scale_polygon(const Polygon& polygon, double scale, std::optional<double> scale_y) {
    const double sy = scale_y ? *scale_y : scale;
    Polygon out;
    out.reserve(polygon.size());
    for (const Point& p : polygon) out.push_back(Point{p.x * scale, p.y * sy});
    return out;
}

Polygon rotate_polygon(const Polygon& polygon, double angle) {
    if (polygon.empty()) return Polygon{};
    const double r = angle * 0.017453292519943295;
    const double c = std::cos(r);
    const double s = std::sin(r);
    Polygon out;
    out.reserve(polygon.size());
    for (const Point& p : polygon) out.push_back(Point{c * p.x - s * p.y, c * p.y + s * p.x});
    return out;
}

Polygon translate_polygon(const Polygon& polygon, double dx, double dy) {
    Polygon out;
    out.reserve(polygon.size());
    for (const Point& p : polygon) out.push_back(Point{p.x + dx, p.y + dy});
    return out;
}

// The batch transforms apply one polygon transform to each polygon in turn.
template <class F>
static PolygonList map_polygons(const PolygonList& polygons, F&& transform) {
    PolygonList out;
    out.reserve(polygons.size());
    for (const Polygon& polygon : polygons) out.push_back(transform(polygon));
    return out;
}

PolygonList flip_polygons(const PolygonList& polygons, bool flip_h, bool flip_v) {
    return map_polygons(polygons, [&](const Polygon& p) { return flip_polygon(p, flip_h, flip_v); });
}

PolygonList rotate_polygons(const PolygonList& polygons, double angle) {
    return map_polygons(polygons, [&](const Polygon& p) { return rotate_polygon(p, angle); });
}

PolygonList translate_polygons(const PolygonList& polygons, double dx, double dy) {
    return map_polygons(polygons, [&](const Polygon& p) { return translate_polygon(p, dx, dy); });
}

NormalizedPolygons normalize_polygons(const PolygonList& polygons) {
    NormalizedPolygons result;
    if (polygons.empty()) return result;

    double min_x = DBL_MAX, min_y = DBL_MAX;
    for (const Polygon& polygon : polygons) {
        for (const Point& p : polygon) {
            if (p.x < min_x) min_x = p.x;
            if (p.y < min_y) min_y = p.y;
        }
    }
    // Only x decides whether anything was found, as the offsets are reported
    // as a pair.
    if (min_x == DBL_MAX) {
        result.polygons = polygons;
        return result;
    }

    result.polygons.reserve(polygons.size());
    for (const Polygon& polygon : polygons) {
        Polygon moved;
        moved.reserve(polygon.size());
        for (const Point& p : polygon) moved.push_back(Point{p.x - min_x, p.y - min_y});
        result.polygons.push_back(std::move(moved));
    }
    result.min_x = min_x;
    result.min_y = min_y;
    return result;
}

double get_polygon_signed_area(std::span<const Point> polygon) {
    const size_t n = polygon.size();
    if (n < 3) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[i + 1 == n ? 0 : i + 1];
        sum = (sum + p.x * q.y) - q.x * p.y;
    }
    return 0.5 * sum;
}

double get_polygon_perimeter(std::span<const Point> polygon) {
    const size_t n = polygon.size();
    if (n < 2) return 0.0;
    double total = 0.0;
    for (size_t i = 0; i + 1 < n; ++i) {
        const double dx = polygon[i + 1].x - polygon[i].x;
        const double dy = polygon[i + 1].y - polygon[i].y;
        total += std::sqrt(dx * dx + dy * dy);
    }
    const double dx = polygon[0].x - polygon[n - 1].x;
    const double dy = polygon[0].y - polygon[n - 1].y;
    total += std::sqrt(dx * dx + dy * dy);
    return total;
}

Rect get_polygon_bounds(std::span<const Point> polygon) {
    if (polygon.empty()) return Rect{0.0, 0.0, 0.0, 0.0};
    Rect r{polygon[0].x, polygon[0].y, polygon[0].x, polygon[0].y};
    for (const Point& p : polygon) {
        if (p.x < r.min_x) r.min_x = p.x;
        if (p.x > r.max_x) r.max_x = p.x;
        if (p.y < r.min_y) r.min_y = p.y;
        if (p.y > r.max_y) r.max_y = p.y;
    }
    return r;
}

Rect get_polygon_group_bounds(const PolygonList& polygons) {
    Rect r{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    bool any = false;
    for (const Polygon& polygon : polygons) {
        for (const Point& p : polygon) {
            any = true;
            if (p.x < r.min_x) r.min_x = p.x;
            if (p.x > r.max_x) r.max_x = p.x;
            if (p.y < r.min_y) r.min_y = p.y;
            if (p.y > r.max_y) r.max_y = p.y;
        }
    }
    if (!any) return Rect{0.0, 0.0, 0.0, 0.0};
    return r;
}

}  // namespace vardel
