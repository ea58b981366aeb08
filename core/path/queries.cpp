#include "core/path/queries.h"

#include <cmath>
#include <limits>
#include <variant>

#include "core/error.h"
#include "core/interrupt.h"
#include "core/path/analysis.h"
#include "core/path/command.h"
#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/shape/line.h"
#include "core/shape/sweep.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

void widen(Rect& r, double x, double y) {
    r.min_x = std::fmin(r.min_x, x);
    r.min_y = std::fmin(r.min_y, y);
    r.max_x = std::fmax(r.max_x, x);
    r.max_y = std::fmax(r.max_y, y);
}

// One axis of one cubic (b, c, d, e): [lo, hi] from its ends, widened at
// the derivative's roots strictly inside (0, 1).
void axis_extent(double b, double c, double d, double e, double& lo, double& hi) {
    lo = std::fmin(b, e);
    hi = std::fmax(b, e);
    const double A = 3.0 * (((3.0 * c - b) - 3.0 * d) + e);
    const double B = 6.0 * ((b - 2.0 * c) + d);
    const double C = 3.0 * (c - b);
    const auto at_root = [&](double r) {
        if (!(r > 0.0 && r < 1.0)) return;
        const double v = cubic_at(b, c, d, e, r);
        lo = std::fmin(lo, v);
        hi = std::fmax(hi, v);
    };
    if (std::fabs(A) > kZero) {
        const double disc = B * B - 4.0 * A * C;
        if (disc >= 0.0) {
            const double sq = std::sqrt(disc);
            at_root((-B - sq) / (2.0 * A));
            at_root((-B + sq) / (2.0 * A));
        }
    } else if (std::fabs(B) > kZero) {
        at_root(-C / B);
    }
}

}  // namespace

Rect get_bounding_rect(const CommandRows& rows) {
    if (rows.empty()) return Rect{};
    constexpr double inf = std::numeric_limits<double>::infinity();
    Rect r{inf, inf, -inf, -inf};
    for (const CommandRow& row : rows) {
        const Point3D e = command_end(command_from_row_or_throw(row));
        widen(r, e.x, e.y);
    }
    // Every row is valid from here on: the later walks read the columns.
    Point3D start{};
    for (const CommandRow& row : rows) {
        const Point3D end = row_end(row);
        if (command_type_code(row) == 3) {
            const Rect box = get_arc_bounds(Point{start.x, start.y}, Point{end.x, end.y},
                                            Point{row[COL_I], row[COL_J]}, arc_is_clockwise(row));
            widen(r, box.min_x, box.min_y);
            widen(r, box.max_x, box.max_y);
        }
        start = end;
    }
    start = Point3D{};
    for (const CommandRow& row : rows) {
        const Point3D end = row_end(row);
        if (command_type_code(row) == 4) {
            double lo, hi;
            axis_extent(start.x, row[COL_C1X], row[COL_C2X], end.x, lo, hi);
            r.min_x = std::fmin(r.min_x, lo);
            r.max_x = std::fmax(r.max_x, hi);
            axis_extent(start.y, row[COL_C1Y], row[COL_C2Y], end.y, lo, hi);
            r.min_y = std::fmin(r.min_y, lo);
            r.max_y = std::fmax(r.max_y, hi);
        }
        start = end;
    }
    return r;
}

AxisBounds bezier_axis_bounds(std::span<const double> p0, std::span<const double> c1, std::span<const double> c2,
                              std::span<const double> p3) {
    AxisBounds out;
    const size_t n = std::min(p0.size(), p3.size());
    out.minima.resize(n);
    out.maxima.resize(n);
    for (size_t k = 0; k < p0.size(); ++k) {
        if (k >= c1.size()) throw_index_out_of_bounds(c1.size(), k);
        if (k >= c2.size()) throw_index_out_of_bounds(c2.size(), k);
        if (k >= p3.size()) throw_index_out_of_bounds(p3.size(), k);
        axis_extent(p0[k], c1[k], c2[k], p3[k], out.minima[k], out.maxima[k]);
    }
    return out;
}

double get_total_distance(const CommandRows& rows) {
    double total = 0.0;
    Point3D start{};
    for (const CommandRow& row : rows) {
        const Command cmd = command_from_row_or_throw(row);
        const Point3D end = command_end(cmd);
        if (const Arc* arc = std::get_if<Arc>(&cmd)) {
            // The linearizer rule without its full-circle case: an arc back
            // to its start angle travels (nearly) nothing here.
            const double r = std::hypot(arc->center_offset.x, arc->center_offset.y);
            if (r > kZero) {
                const ArcFrame f = arc_frame(start, end, arc->center_offset);
                total += std::fabs(r * linearizer_sweep(f.a0, f.a1, arc->clockwise));
            }
        } else {
            total += command_length(cmd, row, start);
        }
        start = end;
    }
    return total;
}

namespace {

// The skip test below keeps its rounding argument only where no square can
// overflow or fall into the subnormal range: coordinates, query and reach
// below 2^500, distances above 2^-400.
constexpr double kSkipRange = 0x1p500;
constexpr double kSkipFloor = 0x1p-400;

// The control points of a Bezier row in x and y: its sampled pieces, and so
// every candidate its closest-point search measures, lie in their box up to
// rounding.
struct ControlBox {
    double min_x, min_y, max_x, max_y;
    double magnitude;  // the largest absolute coordinate; NaN when one is not finite
};

ControlBox control_box(const CommandRow& row, Point3D start) {
    const double xs[4] = {start.x, row[COL_C1X], row[COL_C2X], row[COL_X]};
    const double ys[4] = {start.y, row[COL_C1Y], row[COL_C2Y], row[COL_Y]};
    ControlBox b{xs[0], ys[0], xs[0], ys[0], 0.0};
    bool finite = true;
    for (int k = 0; k < 4; ++k) {
        finite = finite && std::isfinite(xs[k]) && std::isfinite(ys[k]);
        b.min_x = std::fmin(b.min_x, xs[k]);
        b.max_x = std::fmax(b.max_x, xs[k]);
        b.min_y = std::fmin(b.min_y, ys[k]);
        b.max_y = std::fmax(b.max_y, ys[k]);
        b.magnitude = std::fmax(b.magnitude, std::fmax(std::fabs(xs[k]), std::fabs(ys[k])));
    }
    if (!finite) b.magnitude = std::numeric_limits<double>::quiet_NaN();
    return b;
}

bool in_skip_range(double v) { return std::fabs(v) < kSkipRange; }

// Slack for the rounding of the sampled points and of the closest point on
// a piece, each within a few units in the last place of the magnitude.
double rounding_slack(double magnitude) { return magnitude * 0x1p-40 + 0x1p-500; }

// An upper bound on the distance (not squared) that the nearest row can
// give: the distance to the nearest end point of a Line or Bezier row. Each
// such end point is a point of its row's pieces, and the row's candidate
// lies no farther than it, up to rounding and to the 1e-6 by which a piece
// too short to project onto is measured from its start instead. Infinity
// when no row qualifies. Rows past one that does not decode are not looked
// at, nor are rows out of the skip range.
double end_point_reach(const CommandRows& rows, double x, double y) {
    double reach = std::numeric_limits<double>::infinity();
    Point3D start{};
    for (const CommandRow& row : rows) {
        count_steps();
        const std::optional<Command> cmd = command_of_row(row);
        if (!cmd) break;
        const Point3D end = command_end(*cmd);
        double magnitude = std::numeric_limits<double>::quiet_NaN();
        if (std::holds_alternative<Line>(*cmd)) {
            magnitude = std::fmax(std::fmax(std::fabs(start.x), std::fabs(start.y)),
                                  std::fmax(std::fabs(end.x), std::fabs(end.y)));
            if (!(std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(end.x) && std::isfinite(end.y)))
                magnitude = std::numeric_limits<double>::quiet_NaN();
        } else if (std::holds_alternative<Bezier>(*cmd)) {
            magnitude = control_box(row, start).magnitude;
        }
        if (magnitude < kSkipRange) {  // false for NaN
            const double dx = x - end.x, dy = y - end.y;
            const double d = std::sqrt(dx * dx + dy * dy) + (rounding_slack(magnitude) + 2e-6);
            reach = std::fmin(reach, d);
        }
        start = end;
    }
    return reach;
}

// Whether the Bezier row can be passed over: true only when every candidate
// it could measure is farther from (x, y) than `reach`, so that its squared
// distance exceeds every squared distance within reach and it can neither
// win nor tie. The gap is taken to the control box widened by the rounding
// slack, which holds every computed sample and projection; the relative
// margin of 2^-30 covers the rounding of the squares, sums and square roots
// on both sides (each a few units in 2^-53). A row whose sampling would be
// refused is never passed over, so that its refusal stands.
bool bezier_row_out_of_reach(const CommandRow& row, Point3D start, double x, double y, double reach) {
    if (!(reach < kSkipRange) || !in_skip_range(x) || !in_skip_range(y)) return false;
    const ControlBox b = control_box(row, start);
    if (!(b.magnitude < kSkipRange)) return false;
    if (bezier_closest_point_samples(row, start) > kMaxClosestPointSamples) return false;
    const double slack = rounding_slack(b.magnitude);
    const double gx = std::fmax(0.0, std::fmax((b.min_x - slack) - x, x - (b.max_x + slack)));
    const double gy = std::fmax(0.0, std::fmax((b.min_y - slack) - y, y - (b.max_y + slack)));
    const double gap = std::sqrt(gx * gx + gy * gy);
    return gap > kSkipFloor && gap > reach * (1.0 + 0x1p-30);
}

}  // namespace

std::optional<PathClosestPoint> find_closest_point(const CommandRows& rows, double x, double y) {
    double best = std::numeric_limits<double>::infinity();
    std::optional<PathClosestPoint> result;
    // Rows are still taken in order, so that of equally near rows the first
    // wins; a Bezier row beyond reach of the nearest end point or of the best
    // row so far is passed over, since it could do neither.
    const double end_reach = end_point_reach(rows, x, y);
    Point3D start{};
    for (size_t i = 0; i < rows.size(); ++i) {
        count_steps();
        const CommandRow& row = rows[i];
        const Command cmd = command_from_row_or_throw(row);
        const Point3D end = command_end(cmd);
        std::optional<ClosestPoint> c;
        if (std::holds_alternative<Line>(cmd)) {
            c = get_line_segment_closest_point(Point{start.x, start.y}, Point{end.x, end.y}, Point{x, y});
        } else if (std::holds_alternative<Arc>(cmd)) {
            c = get_arc_closest_point(row, start, x, y);
        } else if (std::holds_alternative<Bezier>(cmd)) {
            if (!bezier_row_out_of_reach(row, start, x, y, std::fmin(end_reach, std::sqrt(best))))
                c = get_bezier_closest_point(row, start, x, y);
        }
        if (c && c->distance_sq < best) {
            best = c->distance_sq;
            result = PathClosestPoint{i, c->t, c->point};
        }
        start = end;
    }
    return result;
}

std::optional<CommandRows> extract_overcut_rows(const CommandRows& rows, double max_length) {
    if (rows.size() < 2 || max_length <= 0.0) return std::nullopt;
    Point3D start = command_end(command_from_row_or_throw(rows[0]));
    CommandRows collected;
    double length = 0.0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const CommandRow& row = rows[i];
        const Command cmd = command_from_row_or_throw(row);
        const Point3D end = command_end(cmd);
        const double L = command_length(cmd, row, start);
        if (!(L < kZero)) {
            if (length + L <= max_length + kZero) {
                collected.push_back(row);
                length += L;
            } else {
                const double rem = max_length - length;
                if (rem <= kZero) break;
                // A Move has no part to cut and ends the walk.
                if (const std::optional<CommandRow> cut = partial_segment_from_row(row, start, rem / L))
                    collected.push_back(*cut);
                break;
            }
        }
        start = end;
    }
    if (collected.empty()) return std::nullopt;
    return collected;
}

Rect geometry_rect(const Geometry& g) { return g.data.empty() ? Rect{} : get_bounding_rect(g.data); }

double geometry_distance(const Geometry& g) { return g.data.empty() ? 0.0 : get_total_distance(g.data); }

}  // namespace vardel
