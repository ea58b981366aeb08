#include "core/algo/fitting.h"

#include <cmath>
#include <utility>
#include <vector>

#include "core/algo/fitting_tolerance.h"
#include "core/command.h"
#include "core/tolerance.h"

namespace vardel {
namespace {

// The turn at a vertex beyond which no arc is tried: cos 60 degrees.
constexpr double kCornerCosine = 0.5;

// Whether the path turns by more than 60 degrees at k, an interior index
// whose two arms are longer than 1e-9. The cosine is compared as it is, so
// rounding past +-1 changes nothing.
bool is_corner(std::span<const Point3D> points, uint64_t s, uint64_t k, uint64_t e) {
    if (!(s < k && k < e)) return false;
    const double ux = points[k].x - points[k - 1].x, uy = points[k].y - points[k - 1].y;
    const double vx = points[k + 1].x - points[k].x, vy = points[k + 1].y - points[k].y;
    const double lu = std::hypot(ux, uy);
    const double lv = std::hypot(vx, vy);
    if (!(lu > kZero && lv > kZero)) return false;
    return (ux * vx + uy * vy) / (lu * lv) < kCornerCosine;
}

// The Arc row over points[s..e] about the circle centre found for them, when
// the points stay within the tolerance of it. The centre is first moved onto
// the chord's bisector, so the arc ends exactly at points[e]; its radius is
// the distance to points[s].
std::optional<CommandRow> arc_over(std::span<const Point3D> span, Point found, double tolerance) {
    const Point3D& ps = span.front();
    const Point3D& pe = span.back();
    const Point c = project_circle_center_to_bisector(Point{ps.x, ps.y}, Point{pe.x, pe.y}, found);
    const double radius = std::hypot(ps.x - c.x, ps.y - c.y);
    if (!(polyline_arc_deviation_up_to(span, c, radius, tolerance) < tolerance)) return std::nullopt;
    double turning = 0.0;
    for (size_t i = 0; i + 1 < span.size(); ++i) {
        const Point3D& p = span[i];
        const Point3D& q = span[i + 1];
        turning += (p.x - c.x) * (q.y - c.y) - (p.y - c.y) * (q.x - c.x);
    }
    return CommandRow{CMD_TYPE_ARC, pe.x, pe.y, pe.z, c.x - ps.x, c.y - ps.y, turning < 0.0 ? 1.0 : 0.0, 0.0};
}

// One span's fit, when it needs no split: a Line, or an Arc unless k is a corner.
std::optional<CommandRow> fit_span(std::span<const Point3D> points, double tolerance, uint64_t s, uint64_t e,
                                   const LineDeviation& deviation) {
    if (deviation.distance < tolerance) return create_line_cmd(points[e]);
    if (is_corner(points, s, deviation.index, e)) return std::nullopt;
    const std::span<const Point3D> span = points.subspan(s, e - s + 1);
    if (e - s == 2) {
        const Point p0{points[s].x, points[s].y};
        const Point p1{points[s + 1].x, points[s + 1].y};
        const Point p2{points[e].x, points[e].y};
        if (const std::optional<Circle> circle = fit_circle_to_3_points(p0, p1, p2)) {
            if (std::optional<CommandRow> row = arc_over(span, circle->center, tolerance)) return row;
        }
    }
    if (const std::optional<Circle> circle = least_squares_circle(span)) {
        return arc_over(span, circle->center, tolerance);
    }
    return std::nullopt;
}

}  // namespace

CommandRow create_line_cmd(Point3D end) { return line_row(end); }

CommandRow create_arc_cmd(Point3D end, Point center, Point start) {
    const bool clockwise = (start.x - center.x) * (end.y - center.y) < (start.y - center.y) * (end.x - center.x);
    return CommandRow{CMD_TYPE_ARC,          end.x, end.y, end.z, center.x - start.x, center.y - start.y,
                      clockwise ? 1.0 : 0.0, 0.0};
}

CommandRows fit_points_recursive(std::span<const Point3D> points, double tolerance, uint64_t s, uint64_t e) {
    require_fit_tolerance(tolerance);
    CommandRows out;
    // Spans still to fit, the next one on top: a split pushes its right part
    // first, so the rows come out in point order. A positive tolerance lets
    // every one-step span pass as a Line, and every split point lies strictly
    // inside its span, so the stack empties.
    std::vector<std::pair<uint64_t, uint64_t>> stack{{s, e}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (b <= a) continue;
        const LineDeviation deviation = get_polyline_line_deviation(points, a, b);
        if (std::optional<CommandRow> row = fit_span(points, tolerance, a, b, deviation)) {
            out.push_back(*row);
            continue;
        }
        const uint64_t k = deviation.index;
        const uint64_t m = (k == a || k == b) ? a + (b - a) / 2 : k;
        stack.push_back({m, b});
        stack.push_back({a, m});
    }
    return out;
}

CommandRows fit_points_with_primitives(std::span<const Point3D> points, double tolerance) {
    require_fit_tolerance(tolerance);
    if (points.size() < 2) return {};
    return fit_points_recursive(points, tolerance, 0, points.size() - 1);
}

}  // namespace vardel
