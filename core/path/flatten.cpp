#include "core/path/flatten.h"

#include <cmath>
#include <cstdint>
#include <variant>

#include "core/algo/simplify.h"
#include "core/command.h"
#include "core/error.h"
#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/shape/sweep.h"
#include "core/shape/tolerance_step.h"
#include "core/tolerance.h"

namespace vardel {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Calls fn(end point) for every piece of an Arc or Bezier row that starts at
// `start`, cut at `step`, under the same caps as the linearizers' lists: the
// pieces become rows or points, so a count beyond them is refused. A refused
// zero step is the caller's tolerance.
template <class F>
void for_each_piece_end(const CommandRow& row, Point3D start, double step, bool arc, F&& fn) {
    const auto emit = [&](const Segment3D& s) { fn(Point3D{s.x1, s.y1, s.z1}); };
    cut_at_tolerance_step([&] {
        if (arc) {
            const ArcRowPlan plan = plan_arc_row(row, start, step);
            if (plan.count > kMaxArcSegments) refuse_arc_row(row, start, step, kMaxArcSegments);
            for_each_planned_arc_piece(plan, emit);
        } else {
            const BezierRowPlan plan = plan_bezier_row(row, start, step);
            if (plan.count > kMaxBezierSegments) refuse_bezier_row(plan, step, kMaxBezierSegments);
            for_each_bezier_piece(plan.p0, plan.p1, plan.p2, plan.p3, plan.count,
                                  [&](uint64_t, const Segment3D& s) { emit(s); });
        }
    });
}


// Appends the Bezier pieces of the arc; false when there are none (a start
// radius below 1e-9, a sweep below 1e-8). Start and end closer than
// `same_point` in x and y make a full circle.
bool append_bezier_pieces(Point3D start, Point3D end, Point offset, bool clockwise, double same_point,
                          CommandRows& out) {
    const double r0 = std::hypot(offset.x, offset.y);
    if (r0 < kZero) return false;
    const double cx = start.x + offset.x;
    const double cy = start.y + offset.y;
    const double r1 = std::hypot(end.x - cx, end.y - cy);
    const double a0 = std::atan2(start.y - cy, start.x - cx);

    double sweep;
    if (std::fabs(start.x - end.x) < same_point && std::fabs(start.y - end.y) < same_point) {
        sweep = clockwise ? -kTwoPi : kTwoPi;
    } else {
        sweep = plain_sweep(a0, std::atan2(end.y - cy, end.x - cx), clockwise);
    }
    if (std::fabs(sweep) < 1e-8) return false;

    // The sweep is at most a full turn (or NaN), so the count is 1 to 4.
    const double q = std::ceil(std::fabs(sweep) / (kPi / 2.0));
    const uint64_t n = q > 1.0 ? static_cast<uint64_t>(q) : 1;
    const double count = static_cast<double>(n);
    const double phi = sweep / count;
    const double k = (4.0 / 3.0) * std::tan(std::fabs(phi) / 4.0);

    double p0x = start.x;
    double p0y = start.y;
    for (uint64_t m = 1; m <= n; ++m) {
        double p1x = end.x;
        double p1y = end.y;
        double z = end.z;
        if (m < n) {
            const double fm = static_cast<double>(m);
            const double radius = r0 + (r1 - r0) * fm / count;
            const double angle = a0 + phi * fm;
            p1x = cx + radius * std::cos(angle);
            p1y = cy + radius * std::sin(angle);
            z = start.z + (end.z - start.z) * fm / count;
        }
        const double ux = p0x - cx, uy = p0y - cy;
        const double vx = p1x - cx, vy = p1y - cy;
        double c1x, c1y, c2x, c2y;
        if (clockwise) {
            c1x = p0x + k * uy;
            c1y = p0y + k * -ux;
            c2x = p1x - k * vy;
            c2y = p1y - k * -vx;
        } else {
            c1x = p0x + k * -uy;
            c1y = p0y + k * ux;
            c2x = p1x - k * -vy;
            c2y = p1y - k * vx;
        }
        out.push_back(CommandRow{CMD_TYPE_BEZIER, p1x, p1y, z, c1x, c1y, c2x, c2y});
        p0x = p1x;
        p0y = p1y;
    }
    return true;
}

// The walk of flatten_to_points: calls fn(polyline) for each subpath's
// points as soon as the subpath is complete. The buffer is reused, so fn may
// move the points out.
template <class F>
void for_each_polyline(const CommandRows& rows, double tolerance, F&& fn) {
    Polygon3D polyline;
    Point3D current{};
    for (const CommandRow& row : rows) {
        const Command command = command_from_row_or_throw(row);
        const auto append = [&](Point3D p) { polyline.push_back(p); };
        std::visit(Overloaded{
                       [&](const Move& m) {
                           if (!polyline.empty()) fn(polyline);
                           polyline.clear();
                           polyline.push_back(m.end);
                       },
                       [&](const Line& l) { polyline.push_back(l.end); },
                       [&](const Arc&) { for_each_piece_end(row, current, tolerance, true, append); },
                       [&](const Bezier&) { for_each_piece_end(row, current, tolerance, false, append); },
                   },
                   command);
        current = row_end(row);
    }
    if (!polyline.empty()) fn(polyline);
}

}  // namespace

CommandRows linearize(const CommandRows& rows, double tolerance) {
    CommandRows out;
    out.reserve(rows.size());
    Point3D current{};
    for (const CommandRow& row : rows) {
        const Command command = command_from_row_or_throw(row);
        const auto emit = [&](Point3D p) { out.push_back(line_row(p)); };
        std::visit(Overloaded{
                       [&](const Move&) { out.push_back(row); },
                       [&](const Line&) { out.push_back(row); },
                       [&](const Arc&) { for_each_piece_end(row, current, tolerance, true, emit); },
                       [&](const Bezier&) { for_each_piece_end(row, current, tolerance, false, emit); },
                   },
                   command);
        current = row_end(row);
    }
    return out;
}

std::vector<Polygon3D> flatten_to_points(const CommandRows& rows, double tolerance) {
    std::vector<Polygon3D> result;
    for_each_polyline(rows, tolerance, [&](Polygon3D& polyline) { result.push_back(std::move(polyline)); });
    return result;
}

CommandRows linearize_geometry(const CommandRows& rows, double tolerance) {
    CommandRows out;
    if (rows.empty()) return out;
    // Each subpath is thinned as soon as it is complete, while its points
    // are still in cache; only one subpath's points are held at a time.
    for_each_polyline(rows, 0.25 * tolerance, [&](const Polygon3D& polyline) {
        const Polygon3D kept = simplify_polyline(polyline, tolerance);
        if (kept.empty()) return;
        out.push_back(move_row(kept[0]));
        for (size_t i = 1; i < kept.size(); ++i) out.push_back(line_row(kept[i]));
    });
    return out;
}

CommandRows convert_arc_to_beziers(Point3D start, Point3D end, Point center_offset, bool clockwise) {
    CommandRows out;
    append_bezier_pieces(start, end, center_offset, clockwise, kSameParameter, out);
    return out;
}

void append_arc_as_beziers(Point3D start, Point3D end, Point center_offset, bool clockwise, CommandRows& out) {
    if (!append_bezier_pieces(start, end, center_offset, clockwise, kZero, out)) out.push_back(line_row(end));
}

CommandRows upgrade_to_scalable(const CommandRows& rows) {
    CommandRows out;
    out.reserve(rows.size());
    Point3D current{};
    for (const CommandRow& row : rows) {
        const Command command = command_from_row_or_throw(row);
        if (const Arc* arc = std::get_if<Arc>(&command)) {
            append_arc_as_beziers(current, arc->end, arc->center_offset, arc->clockwise, out);
        } else {
            out.push_back(row);
        }
        current = row_end(row);
    }
    return out;
}

}  // namespace vardel
