#include "core/shape/polygon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ranges>
#include <span>
#include <utility>

#include "core/bucket_sort.h"
#include "core/interrupt.h"
#include "core/shape/hull_order.h"
#include "core/shape/polygon_rule.h"
#include "core/shape/shoelace.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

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

using namespace point_in_polygon_rule;

// Boundary points first; else even-odd crossings. `edges` yields each edge
// that can act on py once, in any order; edge e joins vertex e to vertex
// e + 1, the last vertex to the first.
template <class Edges>
PointPlace edges_place(double px, double py, std::span<const Point> polygon, const Edges& edges) {
    const size_t n = polygon.size();
    for (const size_t e : edges) {
        if (on_edge(polygon[e], polygon[e + 1 == n ? 0 : e + 1], px, py)) return PointPlace::Boundary;
    }
    bool inside = false;
    for (const size_t e : edges) {
        if (crosses_ray(polygon[e], polygon[e + 1 == n ? 0 : e + 1], px, py)) inside = !inside;
    }
    return inside ? PointPlace::Inside : PointPlace::Outside;
}

inline auto all_edges(size_t n) { return std::views::iota(size_t{0}, n); }

}  // namespace

PointPlace locate_in_polygon(double px, double py, std::span<const Point> polygon) {
    if (probe_refused(px, py, polygon.size())) return PointPlace::Outside;
    // The box of the vertices is taken from the first vertex on
    // (get_polygon_bounds), so a NaN there leaves that axis NaN and every
    // point passes it, while a later NaN is passed over.
    if (outside_rect(get_polygon_bounds(polygon), px, py)) return PointPlace::Outside;
    return edges_place(px, py, polygon, all_edges(polygon.size()));
}

bool point_in_polygon(double px, double py, std::span<const Point> polygon) {
    return locate_in_polygon(px, py, polygon) != PointPlace::Outside;
}

bool is_point_inside_polygon(double px, double py, std::span<const Point> polygon) {
    return point_in_polygon(px, py, polygon);
}

namespace {

// Below this many edges a probe of the plain test is cheap enough.
constexpr size_t kMinBandedEdges = 32;
// The bands may hold at most this many entries per edge.
constexpr uint64_t kEntriesPerEdge = 3;

}  // namespace

size_t PreparedPolygon::band_of(double y) const {
    // Monotone in y, which is all that correctness needs: an edge entered
    // from the band of its low y to that of its high y is in the band of
    // every y between them, whatever the rounding.
    const double t = (y - box_.min_y) * scale_;
    if (!(t >= 1.0)) return 0;
    if (t >= static_cast<double>(bands_)) return bands_ - 1;
    return static_cast<size_t>(t);
}

void PreparedPolygon::prepare() {
    if (prepared_) return;
    prepared_ = true;
    const size_t n = polygon_.size();
    if (n < 3) return;
    box_ = get_polygon_bounds(polygon_);
    count_steps(n);
    const double extent = box_.max_y - box_.min_y;
    if (n < kMinBandedEdges || n > UINT32_MAX / kEntriesPerEdge || !std::isfinite(extent) || !(extent > 0.0)) return;

    // The edges' heights as parts of the extent (each at most 1, so the sum
    // cannot overflow): about n / 8 bands for a convex polygon, whose
    // heights add up to twice the extent, fewer as they add up to more.
    const auto edge_at = [&](size_t e) { return std::pair{polygon_[e], polygon_[e + 1 == n ? 0 : e + 1]}; };
    double heights = 0.0;
    for (size_t e = 0; e < n; ++e) {
        const auto [a, b] = edge_at(e);
        const double h = (edge_high_y(a, b) - edge_low_y(a, b)) / extent;
        if (h > 0.0) heights += h;
    }
    count_steps(n);
    size_t count = static_cast<size_t>(static_cast<double>(n) / (4.0 * std::max(heights, 2.0)));
    count = std::min<size_t>(count, size_t{1} << 22);

    // Calls f(first band, last band, e) for each edge that can act on a
    // probe: one with both end y NaN acts on none and is entered nowhere.
    const auto for_each_edge_bands = [&](auto&& f) {
        for (size_t e = 0; e < n; ++e) {
            const auto [a, b] = edge_at(e);
            if (std::isnan(a.y) && std::isnan(b.y)) continue;
            f(band_of(edge_low_y(a, b)), band_of(edge_high_y(a, b)), e);
        }
        count_steps(n);
    };
    // Each edge in every band from that of its low y to that of its high y;
    // fewer bands while the edges would take more entries than allowed.
    for (; count >= 2; count /= 2) {
        bands_ = count;
        scale_ = static_cast<double>(count) / extent;
        if (!std::isfinite(scale_)) continue;
        auto banded = try_sort_into_buckets<uint32_t, uint32_t>(
            count,
            [&](auto&& put) {
                for_each_edge_bands(
                    [&](size_t first, size_t last, size_t e) { put.range(first, last, static_cast<uint32_t>(e)); });
            },
            [&](uint64_t entries, std::span<const uint32_t>) { return entries <= kEntriesPerEdge * n; });
        if (banded) {
            band_start_ = std::move(banded->start);
            edges_ = std::move(banded->items);
            return;
        }
    }
    bands_ = 0;
}

PointPlace PreparedPolygon::locate(double px, double py) {
    const size_t n = polygon_.size();
    if (!prepared_) {
        if (++probes_ <= kPlainProbes) {
            count_steps(n);
            return locate_in_polygon(px, py, polygon_);
        }
        prepare();
    }
    count_steps();
    if (probe_refused(px, py, n)) return PointPlace::Outside;
    if (outside_rect(box_, px, py)) return PointPlace::Outside;
    if (!banded()) {
        count_steps(n);
        return edges_place(px, py, polygon_, all_edges(n));
    }
    const size_t band = band_of(py);
    const std::span<const uint32_t> in_band(edges_.data() + band_start_[band],
                                            band_start_[band + 1] - band_start_[band]);
    count_steps(in_band.size());
    return edges_place(px, py, polygon_, in_band);
}

Point get_polygon_centroid(const Polygon& polygon) {
    const size_t n = polygon.size();
    if (n == 0) return Point{0.0, 0.0};

    const RingFrame frame(polygon[0]);
    double cross_sum = 0.0, sx = 0.0, sy = 0.0;
    Point p = frame.local(polygon[0]);
    for (size_t i = 0; i < n; ++i) {
        const Point q = frame.local(polygon[i + 1 == n ? 0 : i + 1]);
        const double cross = shoelace_cross(p, q);
        cross_sum += cross;
        sx += (p.x + q.x) * cross;
        sy += (p.y + q.y) * cross;
        p = q;
    }
    const double area = cross_sum * 0.5;
    if (std::fabs(area) >= kZero) {
        return frame.absolute(Point{sx / (6.0 * area), sy / (6.0 * area)});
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
    const RingFrame frame(polygon[0]);
    double sum = 0.0;
    Point p = frame.local(polygon[0]);
    for (size_t i = 0; i < n; ++i) {
        const Point q = frame.local(polygon[i + 1 == n ? 0 : i + 1]);
        sum = (sum + p.x * q.y) - q.x * p.y;
        p = q;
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
    for (const Point& p : polygon) widen_to(r, p.x, p.y);
    return r;
}

Rect get_polygon_group_bounds(const PolygonList& polygons) {
    // The bounds start as NaN, which the first coordinate that is not NaN
    // replaces, so that points at an infinity give that infinity; a NaN
    // coordinate is passed over.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    Rect r{nan, nan, nan, nan};
    bool any = false;
    for (const Polygon& polygon : polygons) {
        for (const Point& p : polygon) {
            any = true;
            widen_to_skipping_nan(r, p.x, p.y);
        }
    }
    if (!any) return Rect{0.0, 0.0, 0.0, 0.0};
    return r;
}

}  // namespace vardel
