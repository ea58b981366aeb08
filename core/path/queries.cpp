#include "core/path/queries.h"

#include <cmath>
#include <limits>
#include <variant>

#include "core/error.h"
#include "core/interrupt.h"
#include "core/path/analysis.h"
#include "core/command.h"
#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/shape/bezier_reach.h"
#include "core/shape/line.h"
#include "core/shape/sweep.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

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

// get_bounding_rect, with the whole circle of every full-circle Arc row
// when `whole_circles`.
Rect bounding_rect(const CommandRows& rows, bool whole_circles) {
    if (rows.empty()) return Rect{};
    constexpr double inf = std::numeric_limits<double>::infinity();
    Rect r{inf, inf, -inf, -inf};
    for (const CommandRow& row : rows) {
        const Point3D e = command_end(command_from_row_or_throw(row));
        widen_to_ignoring_nan(r, e.x, e.y);
    }
    // Every row is valid from here on: the later walks read the columns.
    Point3D start{};
    for (const CommandRow& row : rows) {
        const Point3D end = row_end(row);
        if (command_type(row) == CommandType::Arc) {
            const Point s{start.x, start.y}, e{end.x, end.y}, offset{row[COL_I], row[COL_J]};
            const Rect box = whole_circles && is_full_circle_arc_row(row, start)
                                 ? get_full_circle_bounds(s, e, offset)
                                 : get_arc_bounds(s, e, offset, arc_is_clockwise(row));
            widen_to_ignoring_nan(r, box.min_x, box.min_y);
            widen_to_ignoring_nan(r, box.max_x, box.max_y);
        }
        start = end;
    }
    start = Point3D{};
    for (const CommandRow& row : rows) {
        const Point3D end = row_end(row);
        if (command_type(row) == CommandType::Bezier) {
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

}  // namespace

Rect get_bounding_rect(const CommandRows& rows) { return bounding_rect(rows, false); }

Rect get_drawn_bounds(const CommandRows& rows) { return bounding_rect(rows, true); }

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

// A piece whose computed squared length is below kZeroSq, so shorter than
// 1e-6 (1 + 2u), is measured from its start, at most that far from its
// nearest point; twice 1e-6 covers it.
constexpr double kShortPiece = 1e-6;
static_assert(kShortPiece * kShortPiece == kZeroSq);
constexpr double kShortPieceReach = 2.0 * kShortPiece;
static_assert(kShortPieceReach == 2e-6);

// An upper bound on the distance (not squared) that the nearest row can
// give: the distance to the nearest end point of a Line or Bezier row, plus
// that row's slack. Each such end point is a point of its row's pieces, and
// the row's candidate lies no farther than it, up to rounding and to the
// 1e-6 by which a piece too short to project onto is measured from its
// start instead. Infinity when no row qualifies. Rows past one that does not
// decode are not looked at, nor are rows out of the skip range.

double end_point_reach(const CommandRows& rows, double x, double y) {
    double nearest_sq = std::numeric_limits<double>::infinity();
    double slack = 0.0;
    Point3D start{};
    for (const CommandRow& row : rows) {
        count_steps();
        const std::optional<Command> cmd = command_of_row(row);
        if (!cmd) break;
        const Point3D end = command_end(*cmd);
        if (std::holds_alternative<Line>(*cmd) || std::holds_alternative<Bezier>(*cmd)) {
            // A Line's box from its two ends, a Bezier's from its four points.
            const Point a{start.x, start.y}, e{end.x, end.y};
            const ControlBox b = std::holds_alternative<Line>(*cmd) ? control_box(a, a, e, e) : control_box(row, start);
            const double dx = x - end.x, dy = y - end.y;
            const double d_sq = dx * dx + dy * dy;
            if (b.in_range && d_sq < nearest_sq) {
                nearest_sq = d_sq;
                slack = rounding_slack(b) + kShortPieceReach;
            }
        }
        start = end;
    }
    return std::sqrt(nearest_sq) + slack;
}

// Whether a control polygon this wide can be sampled into more pieces than
// the closest-point search allows: its length is at most three times the sum
// of the box's sides.
bool may_be_refused(const CommandRow& row, Point3D start, const ControlBox& b) {
    const double sides = (b.rect.max_x - b.rect.min_x) + (b.rect.max_y - b.rect.min_y);
    if (3.0 * sides < static_cast<double>(kMaxClosestPointSamples / 2) * 0.005) return false;
    return bezier_closest_point_samples(row, start) > kMaxClosestPointSamples;
}

// Whether the Bezier row can be passed over: true only when every candidate
// it could measure is farther from (x, y) than `reach` (limit_sq being
// (reach * kSkipMargin)^2), so that its squared distance exceeds every
// squared distance within reach and it can neither win nor tie. The gap is
// taken to the control box widened by the rounding slack, which holds every
// computed sample and projection. A row whose sampling would be refused is
// never passed over, so that its refusal stands.
bool bezier_row_out_of_reach(const CommandRow& row, Point3D start, double x, double y, double limit_sq) {
    const ControlBox b = control_box(row, start);
    if (!b.in_range) return false;
    const Rect w = widened(b.rect, rounding_slack(b));
    const double gx = std::fmax(0.0, std::fmax(w.min_x - x, x - w.max_x));
    const double gy = std::fmax(0.0, std::fmax(w.min_y - y, y - w.max_y));
    const double gap_sq = gx * gx + gy * gy;
    return gap_sq > kSkipFloorSq && gap_sq > limit_sq * kSkipMargin && !may_be_refused(row, start, b);
}

}  // namespace

std::optional<PathClosestPoint> find_closest_point(const CommandRows& rows, double x, double y) {
    double best = std::numeric_limits<double>::infinity();
    std::optional<PathClosestPoint> result;
    // Rows are still taken in order, so that of equally near rows the first
    // wins; a Bezier row beyond reach of the nearest end point or of the best
    // row so far is passed over, since it could do neither.
    const bool query_in_range = std::fabs(x) < kSafeMagnitude && std::fabs(y) < kSafeMagnitude;
    const double end_reach = query_in_range ? end_point_reach(rows, x, y) : std::numeric_limits<double>::infinity();
    // (reach * kSkipMargin)^2 while the reach is in range, else infinity
    // (nothing is passed over).
    const auto limit_sq_of = [](double reach) {
        return reach < kSafeMagnitude ? (reach * kSkipMargin) * (reach * kSkipMargin)
                                      : std::numeric_limits<double>::infinity();
    };
    double limit_sq = limit_sq_of(end_reach);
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
            if (!(query_in_range && bezier_row_out_of_reach(row, start, x, y, limit_sq)))
                c = get_bezier_closest_point(row, start, x, y);
        }
        if (c && c->distance_sq < best) {
            best = c->distance_sq;
            result = PathClosestPoint{i, c->t, c->point};
            limit_sq = std::fmin(limit_sq, limit_sq_of(std::sqrt(best)));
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

Rect geometry_drawn_bounds(const Geometry& g) { return g.data.empty() ? Rect{} : get_drawn_bounds(g.data); }

double geometry_distance(const Geometry& g) { return g.data.empty() ? 0.0 : get_total_distance(g.data); }

}  // namespace vardel
