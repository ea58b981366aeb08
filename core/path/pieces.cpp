#include "core/path/pieces.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace vardel {

namespace {

// A NaN coordinate must not slip through std::min and std::max unseen.
bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// A vertex is computed within 7 u (u = 2^-53, kUnitRoundoff) of the
// magnitude M of the values it is made of (an arc's: 3 u M from its cosine
// or sine, product and sum; a Bezier's: 7 u M from its weights and their
// sum), and a range's box within 18 u M more (the three levels of de
// Casteljau's construction): a slack of 512 u M covers both some twenty
// times over. The 2^-1000 stands in where M is tiny and a result underflows,
// each operation then off by at most 2^-1075.
constexpr double kRangeSlack = 512.0 * kUnitRoundoff;
static_assert(kRangeSlack == 0x1p-44);
double rounding_slack(double magnitude) { return magnitude * kRangeSlack + 0x1p-1000; }

// The slack of rows_vertex_reach, M the magnitude of the union box: a
// vertex lies within 7 u M of its exact point (as above), that point within
// its row's hull, and the hull's bounds within 8 u M of their exact values
// (an arc's: at most four roundings, a centre, a difference, a hypot and a
// sum, of values below 2 M; the others are the row's own values). 2^23 u M
// covers those 15 u M over half a million times, room for starts the
// flattening sees a few units off the row ends.
constexpr double kReachSlack = 0x1p23 * kUnitRoundoff;
static_assert(kReachSlack == 0x1p-30);

Rect rect_of_ends(const PieceRange& r) { return rect_between(r.from.x, r.from.y, r.to.x, r.to.y); }

bool all_finite(std::initializer_list<double> values) {
    for (const double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// A point of the de Casteljau construction with parameters a, b, c at its
// three levels (the blossom of the cubic): (t0, t0, t0), (t0, t0, t1),
// (t0, t1, t1) and (t1, t1, t1) are the control points of the curve
// between t0 and t1.
double blossom(double p0, double p1, double p2, double p3, double a, double b, double c) {
    const auto lerp = [](double u, double v, double t) { return u + (v - u) * t; };
    const double q0 = lerp(p0, p1, a), q1 = lerp(p1, p2, a), q2 = lerp(p2, p3, a);
    return lerp(lerp(q0, q1, b), lerp(q1, q2, b), c);
}

// A piece runs between two vertices whose exact points lie `step` apart or
// less (in distance for an arc, where |dx| + |dy| is at most sqrt(2) times
// it; in |dx| + |dy| for a Bezier), each vertex computed within 7 u M of its
// point: its computed |dx| + |dy| exceeds the exact one by 28 u M and a few
// units in its last place at most, which 128 u M covers; the parameters'
// own rounding moves the points by far less.
constexpr double kStepSlack = 128.0 * kUnitRoundoff;
static_assert(kStepSlack == 0x1p-46);
bool step_within(double step, double magnitude, double length) { return 1.5 * step + magnitude * kStepSlack <= length; }

}  // namespace

ArcPieceRanges::ArcPieceRanges(const ArcRowPlan& plan) : plan_(plan) {
    magnitude_ = std::max(std::fabs(plan.cx), std::fabs(plan.cy)) + std::max(plan.r0, plan.r1);
    // Angles stay small, so that their cosines are computed as closely as
    // any others; below kSafeMagnitude no product overflows, so the
    // relative rounding bounds hold.
    bounded_ = !plan.straight && plan.count < UINT64_MAX &&
               all_finite({plan.start.x, plan.start.y, plan.cx, plan.cy, plan.r0, plan.r1, plan.a0, plan.sweep}) &&
               plan.r0 >= 0.0 && plan.r1 >= 0.0 && magnitude_ < kSafeMagnitude &&
               std::fabs(plan.a0) + std::fabs(plan.sweep) < 64.0;
    slack_ = rounding_slack(magnitude_);
}

std::optional<Rect> ArcPieceRanges::box(const PieceRange& r) const {
    if (!bounded_) return std::nullopt;
    const ArcRowPlan& p = plan_;
    const double t0 = planned_arc_t(p, r.first), t1 = planned_arc_t(p, r.last);
    const double a0 = planned_arc_angle(p, t0), a1 = planned_arc_angle(p, t1);
    const double q0 = planned_arc_radius(p, t0), q1 = planned_arc_radius(p, t1);
    Rect b = rect_of_ends(r);
    // The two other corners of the sector; on a circle they are the ends.
    if (q0 != q1) {
        widen_to(b, p.cx + std::cos(a0) * q1, p.cy + std::sin(a0) * q1);
        widen_to(b, p.cx + std::cos(a1) * q0, p.cy + std::sin(a1) * q0);
    }
    const double lo = std::min(a0, a1), hi = std::max(a0, a1), reach = std::max(q0, q1);
    constexpr double kQuarter = 1.5707963267948966;
    // Angles below 64 in magnitude (bounded_) are computed within a few u of
    // 64, some 1e-14: the margin lies far beyond that.
    constexpr double kMargin = 1e-9;
    if (hi - lo >= 4.0 * kQuarter) {
        widen_to(b, p.cx - reach, p.cy - reach);
        widen_to(b, p.cx + reach, p.cy + reach);
    } else {
        const auto last = static_cast<int64_t>(std::floor((hi + kMargin) / kQuarter));
        for (auto m = static_cast<int64_t>(std::ceil((lo - kMargin) / kQuarter)); m <= last; ++m) {
            switch (((m % 4) + 4) % 4) {
                case 0:
                    b.max_x = std::max(b.max_x, p.cx + reach);
                    break;
                case 1:
                    b.max_y = std::max(b.max_y, p.cy + reach);
                    break;
                case 2:
                    b.min_x = std::min(b.min_x, p.cx - reach);
                    break;
                default:
                    b.min_y = std::min(b.min_y, p.cy - reach);
                    break;
            }
        }
    }
    return widened(b, slack_);
}

bool ArcPieceRanges::pieces_within(double length) const {
    if (!bounded_) return false;
    const ArcRowPlan& p = plan_;
    const double step =
        (std::max(p.r0, p.r1) * std::fabs(p.sweep) + std::fabs(p.r1 - p.r0)) / static_cast<double>(p.count);
    return step_within(step, magnitude_, length);
}

BezierPieceRanges::BezierPieceRanges(const BezierRowPlan& plan) : plan_(plan) {
    const BezierRowPlan& p = plan;
    bounded_ = p.count >= 1 && p.count < UINT64_MAX &&
               all_finite({p.p0.x, p.p0.y, p.p1.x, p.p1.y, p.p2.x, p.p2.y, p.p3.x, p.p3.y});
    magnitude_ = std::max({std::fabs(p.p0.x), std::fabs(p.p0.y), std::fabs(p.p1.x), std::fabs(p.p1.y),
                           std::fabs(p.p2.x), std::fabs(p.p2.y), std::fabs(p.p3.x), std::fabs(p.p3.y)});
    bounded_ = bounded_ && magnitude_ < kSafeMagnitude;  // as for arcs
    slack_ = rounding_slack(magnitude_);
}

bool BezierPieceRanges::pieces_within(double length) const {
    if (!bounded_) return false;
    const BezierRowPlan& p = plan_;
    const double dx = std::max({std::fabs(p.p1.x - p.p0.x), std::fabs(p.p2.x - p.p1.x), std::fabs(p.p3.x - p.p2.x)});
    const double dy = std::max({std::fabs(p.p1.y - p.p0.y), std::fabs(p.p2.y - p.p1.y), std::fabs(p.p3.y - p.p2.y)});
    return step_within(3.0 * (dx + dy) / static_cast<double>(p.count), magnitude_, length);
}

Point3D BezierPieceRanges::vertex(uint64_t k) const {
    // As for_each_bezier_piece computes its joints.
    const BezierRowPlan& p = plan_;
    return cubic_at_3d(p.p0, p.p1, p.p2, p.p3, static_cast<double>(k) / static_cast<double>(p.count));
}

std::optional<Rect> BezierPieceRanges::box(const PieceRange& r) const {
    if (!bounded_) return std::nullopt;
    const BezierRowPlan& p = plan_;
    const double n = static_cast<double>(p.count);
    const double t0 = static_cast<double>(r.first) / n, t1 = static_cast<double>(r.last) / n;
    Rect b = rect_of_ends(r);
    const double params[4][3] = {{t0, t0, t0}, {t0, t0, t1}, {t0, t1, t1}, {t1, t1, t1}};
    for (const auto& t : params) {
        widen_to(b, blossom(p.p0.x, p.p1.x, p.p2.x, p.p3.x, t[0], t[1], t[2]),
                 blossom(p.p0.y, p.p1.y, p.p2.y, p.p3.y, t[0], t[1], t[2]));
    }
    return widened(b, slack_);
}

Rect row_vertex_hull(const CommandRow& row, Point3D start) {
    const Point3D end = row_end(row);
    Rect r{end.x, end.y, end.x, end.y};
    bool all_finite = finite(end.x, end.y);
    switch (command_type(row)) {
        case CommandType::Arc: {
            const double cx = start.x + row[COL_I], cy = start.y + row[COL_J];
            const double radius = std::max(std::hypot(start.x - cx, start.y - cy), std::hypot(end.x - cx, end.y - cy));
            widen_to(r, cx - radius, cy - radius);
            widen_to(r, cx + radius, cy + radius);
            all_finite = all_finite && finite(cx - radius, cy - radius) && finite(cx + radius, cy + radius);
            break;
        }
        case CommandType::Line:
            widen_to(r, start.x, start.y);
            all_finite = all_finite && finite(start.x, start.y);
            break;
        case CommandType::Bezier:
            widen_to(r, start.x, start.y);
            widen_to(r, row[COL_C1X], row[COL_C1Y]);
            widen_to(r, row[COL_C2X], row[COL_C2Y]);
            all_finite = all_finite && finite(start.x, start.y) && finite(row[COL_C1X], row[COL_C1Y]) &&
                         finite(row[COL_C2X], row[COL_C2Y]);
            break;
        default:
            break;
    }
    if (!all_finite) {  // a hull that no widening accepts
        constexpr double inf = std::numeric_limits<double>::infinity();
        return Rect{-inf, -inf, inf, inf};
    }
    return r;
}

std::optional<Rect> rows_vertex_reach(std::span<const CommandRow> rows, Point3D start) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    Rect r{inf, inf, -inf, -inf};
    for (const CommandRow& row : rows) {
        r = rect_union(r, row_vertex_hull(row, start));
        start = row_end(row);
    }
    const double magnitude =
        std::max(std::max(std::fabs(r.min_x), std::fabs(r.max_x)), std::max(std::fabs(r.min_y), std::fabs(r.max_y)));
    if (!(magnitude < kSafeMagnitude)) return std::nullopt;  // the rounding bound needs it
    const double slack = magnitude * kReachSlack + 0x1p-1000;  // the floor as for the ranges' boxes
    return widened(r, slack);
}

}  // namespace vardel
