#include "core/shape/polygon_ops.h"

#include <clipper2/clipper.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/numeric.h"
#include "core/shape/polygon.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

namespace c2 = Clipper2Lib;

constexpr double kScale = static_cast<double>(CLIPPER_SCALE);

// The engine's own coordinate limit, the bound on every coordinate that
// enters it. Inside it the engine's integer differences (at most 2^62) and
// the points it builds from doubles are defined. Its one product that grows
// with the square of the coordinates, the x of an edge's line extrapolated
// far outside the edge (TopX), cannot be bounded by any useful limit; the
// engine is built with its rounding made total instead
// (cmake/clipper2_nearbyint.h), so this bound is the only one needed.
constexpr int64_t kMaxCoord = c2::MAX_COORD;

// The bound in user units for messages: the largest double accepted.
std::string bound_text() {
    static const std::string text = [] {
        double b = static_cast<double>(kMaxCoord) / kScale;
        while (to_scaled_round(b, kScale) > kMaxCoord) b = std::nextafter(b, 0.0);
        return "+-" + format_double(b);
    }();
    return text;
}

// A NaN is refused like an infinity: rounded, it would silently become 0.
int64_t to_engine_units(double v) {
    const int64_t u = to_scaled_round(v, kScale);
    if (std::isnan(v) || u > kMaxCoord || u < -kMaxCoord) {
        throw ValueError("polygon coordinate out of range for polygon operations: " + format_double(v) +
                         " (the bound is " + bound_text() + ")");
    }
    return u;
}

c2::Path64 to_path64(std::span<const Point> polygon) {
    c2::Path64 path;
    path.reserve(polygon.size());
    for (const Point& p : polygon) path.emplace_back(to_engine_units(p.x), to_engine_units(p.y));
    return path;
}

// A one-path list that takes the path over (a braced list would copy it).
c2::Paths64 single_path(c2::Path64&& path) {
    c2::Paths64 paths;
    paths.push_back(std::move(path));
    return paths;
}

Polygon from_path64(const c2::Path64& path) {
    Polygon polygon;
    polygon.reserve(path.size());
    for (const c2::Point64& p : path) {
        polygon.push_back(Point{static_cast<double>(p.x) / kScale, static_cast<double>(p.y) / kScale});
    }
    return polygon;
}

// Back-converts the engine's paths in its order, keeping only real rings.
PolygonList rings_from_paths64(const c2::Paths64& paths) {
    PolygonList out;
    out.reserve(paths.size());
    for (const c2::Path64& path : paths) {
        if (path.size() >= 3) out.push_back(from_path64(path));
    }
    return out;
}

// One boolean operation on one fresh engine, NonZero fill, closed paths only.
PolygonList run_boolean(c2::ClipType clip_type, const c2::Paths64& subjects, const c2::Paths64& clips) {
    c2::Clipper64 clipper;
    clipper.AddSubject(subjects);
    clipper.AddClip(clips);
    c2::Paths64 closed, open;
    if (!clipper.Execute(clip_type, c2::FillRule::NonZero, closed, open)) return {};
    return rings_from_paths64(closed);
}

PolygonList copy_as_list(std::span<const Point> polygon) {
    PolygonList out;
    out.emplace_back(polygon.begin(), polygon.end());
    return out;
}

int64_t max_abs_coordinate(const c2::Path64& path) {
    int64_t m = 0;
    for (const c2::Point64& p : path) {
        // Inside the engine's range, so negation cannot overflow.
        m = std::max({m, p.x < 0 ? -p.x : p.x, p.y < 0 ? -p.y : p.y});
    }
    return m;
}

bool all_points_equal(const c2::Path64& path) {
    for (const c2::Point64& p : path) {
        if (p != path.front()) return false;
    }
    return true;
}

// The offset of a ring that collapsed to one point. The engine squares such a
// point with a half-width held in an int, which cannot hold a delta beyond
// 2^31 units; this builds the same square with 64-bit arithmetic and finishes
// it with the engine's own closing union (Positive fill, no collinear points).
c2::Paths64 offset_single_point(const c2::Point64& pt, double delta) {
    const int64_t d = static_cast<int64_t>(std::ceil(std::fabs(delta)));  // range checked by the caller
    const c2::Rect64 square(pt.x - d, pt.y - d, pt.x + d, pt.y + d);
    c2::Clipper64 clipper;
    clipper.PreserveCollinear(false);
    clipper.AddSubject(c2::Paths64{square.AsPath()});
    c2::Paths64 closed, open;
    clipper.Execute(c2::ClipType::Union, c2::FillRule::Positive, closed, open);
    return closed;
}

}  // namespace

IntPolygonList polygons_to_clipper_paths(const PolygonList& polygons) {
    IntPolygonList out;
    out.reserve(polygons.size());
    for (const Polygon& polygon : polygons) {
        IntPolygon path;
        path.reserve(polygon.size());
        for (const Point& p : polygon)
            path.push_back(IntPoint{to_scaled_round(p.x, kScale), to_scaled_round(p.y, kScale)});
        out.push_back(std::move(path));
    }
    return out;
}

IntPolygon to_clipper_points(std::span<const Point> points, double scale) {
    IntPolygon out;
    out.reserve(points.size());
    for (const Point& p : points) out.push_back(IntPoint{to_scaled_trunc(p.x, scale), to_scaled_trunc(p.y, scale)});
    return out;
}

Polygon from_clipper_points(std::span<const IntPoint> points, double scale) {
    Polygon out;
    out.reserve(points.size());
    for (const IntPoint& p : points)
        out.push_back({static_cast<double>(p.x) / scale, static_cast<double>(p.y) / scale});
    return out;
}

PolygonList get_polygons_union(const PolygonList& polygons) {
    if (polygons.empty()) return {};
    c2::Paths64 paths;
    paths.reserve(polygons.size());
    for (const Polygon& polygon : polygons) paths.push_back(to_path64(polygon));
    // The same converted set serves as subject and clip. Added once, as the
    // subject alone, it unites about three times as fast but to other rings:
    // they start elsewhere, and a ring that touches itself at a vertex comes
    // back as two.
    return run_boolean(c2::ClipType::Union, paths, paths);
}

PolygonList get_polygons_difference(std::span<const Point> poly1, std::span<const Point> poly2) {
    if (poly1.size() < 3) return {};
    if (poly2.size() < 3) return copy_as_list(poly1);
    return run_boolean(c2::ClipType::Difference, single_path(to_path64(poly1)), single_path(to_path64(poly2)));
}

PolygonList get_polygon_sets_difference(const PolygonList& subjects, const PolygonList& clips) {
    const auto paths = [](const PolygonList& polygons) {
        c2::Paths64 out;
        out.reserve(polygons.size());
        for (const Polygon& polygon : polygons) {
            if (polygon.size() >= 3) out.push_back(to_path64(polygon));
        }
        return out;
    };
    return run_boolean(c2::ClipType::Difference, paths(subjects), paths(clips));
}

PolygonList get_polygons_intersection(std::span<const Point> poly1, std::span<const Point> poly2) {
    if (poly1.size() < 3 || poly2.size() < 3) return {};
    return run_boolean(c2::ClipType::Intersection, single_path(to_path64(poly1)), single_path(to_path64(poly2)));
}

bool polygons_intersect(std::span<const Point> poly1, std::span<const Point> poly2, double min_area) {
    if (poly1.size() < 3 || poly2.size() < 3) return false;
    const PolygonList pieces = get_polygons_intersection(poly1, poly2);
    // `!(min_area > 0)` also sends a NaN threshold to the plain test.
    if (!(min_area > 0.0) || pieces.empty()) return !pieces.empty();
    const double threshold = min_area / 1e14;  // squared integer units to square user units
    for (const Polygon& piece : pieces) {
        if (std::fabs(get_polygon_signed_area(piece)) > threshold) return true;
    }
    return false;
}

PolygonList offset_polygon(std::span<const Point> polygon, double offset) {
    if (polygon.size() < 3) return {};
    if (std::fabs(offset) < kZero) return copy_as_list(polygon);
    // NaN and infinities fail the test above and would reach the engine as
    // its delta, which it cannot offset by.
    if (!std::isfinite(offset)) throw ValueError("offset must be a finite number");

    c2::Path64 path = to_path64(polygon);
    const double delta = offset * kScale;
    // A miter join (limit 2) lies at most 2 * |delta| from its vertex; the
    // whole result must stay inside the engine's range.
    if (static_cast<double>(max_abs_coordinate(path)) + 2.0 * std::fabs(delta) > static_cast<double>(kMaxCoord)) {
        throw ValueError("offset too large for polygon operations: " + format_double(offset) +
                         " (the result must stay within " + bound_text() + ")");
    }

    c2::Paths64 solution;
    if (all_points_equal(path) && std::fabs(delta) > static_cast<double>(std::numeric_limits<int>::max())) {
        solution = offset_single_point(path.front(), delta);
    } else {
        solution =
            c2::InflatePaths(single_path(std::move(path)), delta, c2::JoinType::Miter, c2::EndType::Polygon, 2.0, 0.0);
    }
    return rings_from_paths64(solution);
}

std::optional<Polygon> clean_polygon(std::span<const Point> polygon, double tolerance) {
    if (polygon.size() < 3) return std::nullopt;

    c2::Paths64 first = c2::SimplifyPaths(single_path(to_path64(polygon)), 0.0, false);
    if (first.empty()) return std::nullopt;

    // The largest ring by absolute area; the first one on ties.
    size_t best = 0;
    double best_area = std::fabs(c2::Area(first[0])) / 1e14;
    for (size_t i = 1; i < first.size(); ++i) {
        const double area = std::fabs(c2::Area(first[i])) / 1e14;
        if (area > best_area) {
            best = i;
            best_area = area;
        }
    }

    const c2::Paths64 second = c2::SimplifyPaths(single_path(std::move(first[best])), tolerance * kScale, false);
    if (second.empty()) return std::nullopt;

    Polygon out = from_path64(second.front());
    // Open-path simplification keeps both ends, so a closing duplicate may remain.
    if (out.size() >= 2 && std::fabs(out.back().x - out.front().x) < kZero &&
        std::fabs(out.back().y - out.front().y) < kZero) {
        out.pop_back();
    }
    if (out.size() < 3) return std::nullopt;
    return out;
}

}  // namespace vardel
