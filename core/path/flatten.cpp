#include "core/path/flatten.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <span>
#include <variant>

#include "core/algo/simplify.h"
#include "core/command.h"
#include "core/error.h"
#include "core/numeric.h"
#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/shape/sweep.h"
#include "core/shape/tolerance_step.h"
#include "core/tolerance.h"

namespace vardel {
namespace {

// How one Arc or Bezier row that starts at `start` is cut at `step`, under
// the same caps as the linearizers' lists: the pieces become rows or points,
// so a count beyond them is refused. A refused zero step is the caller's
// tolerance.
struct CurvePlan {
    bool arc = false;
    ArcRowPlan arc_plan;
    BezierRowPlan bezier_plan;

    uint64_t pieces() const noexcept { return arc ? planned_arc_pieces(arc_plan) : bezier_plan.count; }
};

CurvePlan plan_curve(const CommandRow& row, Point3D start, double step, bool arc) {
    return cut_at_tolerance_step([&] {
        CurvePlan p;
        p.arc = arc;
        if (arc) {
            p.arc_plan = plan_arc_row(row, start, step);
            if (p.arc_plan.count > kMaxArcSegments) refuse_arc_row(row, start, step, kMaxArcSegments);
        } else {
            p.bezier_plan = plan_bezier_row(row, start, step);
            if (p.bezier_plan.count > kMaxBezierSegments) refuse_bezier_row(p.bezier_plan, step, kMaxBezierSegments);
        }
        return p;
    });
}

// Calls fn(end point) for every planned piece.
template <class F>
void for_each_piece_end(const CurvePlan& p, F&& fn) {
    const auto emit = [&](const Segment3D& s) { fn(Point3D{s.x1, s.y1, s.z1}); };
    if (p.arc) {
        for_each_planned_arc_piece(p.arc_plan, emit);
    } else {
        const BezierRowPlan& b = p.bezier_plan;
        for_each_bezier_piece(b.p0, b.p1, b.p2, b.p3, b.count, [&](uint64_t, const Segment3D& s) { emit(s); });
    }
}

// The walk shared by the flattenings: rows read in order from the current
// point `current`, which ends as the last row's end point. Move and Line
// rows go to on_row(row, is_move), every curve piece's end to on_piece(p).
// The first row with an invalid type code throws before anything of it is
// passed on.
template <class R, class P>
void walk_rows(std::span<const CommandRow> rows, Point3D& current, double step, R&& on_row, P&& on_piece) {
    for (const CommandRow& row : rows) {
        switch (command_type(row)) {
            case CommandType::Move:
                on_row(row, true);
                break;
            case CommandType::Line:
                on_row(row, false);
                break;
            case CommandType::Arc:
                for_each_piece_end(plan_curve(row, current, step, true), on_piece);
                break;
            case CommandType::Bezier:
                for_each_piece_end(plan_curve(row, current, step, false), on_piece);
                break;
            default:
                throw_invalid_command(row);
        }
        current = row_end(row);
    }
}

// What walk_rows passes on: rows copied (Moves and Lines) and curve pieces.
struct PointCount {
    uint64_t copied = 0;  // at most the number of rows
    uint64_t pieces = 0;  // saturating
    uint64_t total() const noexcept { return copied + pieces; }
};

// The points (or Line rows) that walk_rows passes on for the rows from
// `current`, planned without cutting anything; throws what the walk throws,
// at the same row. `stop_at_move` ends the count before the first Move after
// the first row, which is then `*end`.
PointCount count_points(std::span<const CommandRow> rows, Point3D current, double step, bool stop_at_move,
                        size_t* end = nullptr) {
    PointCount c;
    size_t k = 0;
    for (; k < rows.size(); ++k) {
        const CommandRow& row = rows[k];
        const CommandType type = command_type(row);
        if (type == CommandType::Move && stop_at_move && k > 0) break;
        if (type == CommandType::Arc || type == CommandType::Bezier) {
            c.pieces = sat_add_u64(c.pieces, plan_curve(row, current, step, type == CommandType::Arc).pieces());
        } else if (is_known(type)) {
            c.copied += 1;
        } else {
            throw_invalid_command(row);
        }
        current = row_end(row);
    }
    if (end) *end = k;
    return c;
}

// Refuses curve pieces beyond what one result holds together.
void refuse_pieces(uint64_t pieces, double step) {
    if (pieces > kMaxFlattenedPieces) {
        throw_too_large("path", static_cast<double>(pieces), "pieces", "resolution", step, kMaxFlattenedPieces);
    }
}

// The rows of the subpath that starts at all[first] from `start` (up to the
// next Move) and its points, counted as count_points counts them.
struct SubpathCount {
    size_t rows = 0;
    PointCount points;
};

SubpathCount count_subpath(std::span<const CommandRow> all, size_t first, Point3D start, double step) {
    SubpathCount s;
    s.points = count_points(all.subspan(first), start, step, true, &s.rows);
    return s;
}

// f(count) for each subpath in order, counted as count_subpath counts it.
template <class F>
void for_each_subpath_count(std::span<const CommandRow> all, double step, F&& f) {
    Point3D start{};
    for (size_t first = 0; first < all.size();) {
        const SubpathCount s = count_subpath(all, first, start, step);
        f(s);
        first += s.rows;
        start = row_end(all[first - 1]);
    }
}

// Reserves room for `count` more items, a count that may exceed what any
// vector holds were it not capped; beyond it the vector's own refusal
// (MemoryError) stands.
template <class V>
void reserve_more(V& v, uint64_t count) {
    const uint64_t room = v.max_size() - v.size();
    v.reserve(v.size() + static_cast<size_t>(std::min<uint64_t>(count, room)));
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

// The walk of flatten_to_points and linearize_geometry: calls fn(polyline)
// for each subpath's points as soon as the subpath is complete, each
// polyline reserved to its exact size by a counting pass over its rows
// first. With `whole_path` (the polylines are kept) every subpath is counted
// before the first is built and the cap is on their pieces together, else
// on each subpath's. fn may move the points out.
template <class F>
void for_each_polyline(const CommandRows& rows, double tolerance, bool whole_path, F&& fn) {
    const std::span<const CommandRow> all(rows);
    std::vector<SubpathCount> counted;
    if (whole_path) {
        uint64_t pieces = 0;
        for_each_subpath_count(all, tolerance, [&](const SubpathCount& s) {
            counted.push_back(s);
            pieces = sat_add_u64(pieces, s.points.pieces);
        });
        refuse_pieces(pieces, tolerance);
    }
    Point3D current{};
    for (size_t first = 0, k = 0; first < all.size(); ++k) {
        SubpathCount s;
        if (whole_path) {
            s = counted[k];
        } else {
            s = count_subpath(all, first, current, tolerance);
            refuse_pieces(s.points.pieces, tolerance);
        }
        Polygon3D polyline;
        reserve_more(polyline, s.points.total());
        const auto append = [&](Point3D p) { polyline.push_back(p); };
        walk_rows(
            all.subspan(first, s.rows), current, tolerance,
            [&](const CommandRow& row, bool) { polyline.push_back(row_end(row)); }, append);
        if (!polyline.empty()) fn(polyline);
        first += s.rows;
    }
}

}  // namespace

CommandRows linearize(const CommandRows& rows, double tolerance) {
    CommandRows out;
    out.reserve(rows.size());
    Point3D current{};
    const std::span<const CommandRow> all(rows);
    for (size_t k = 0; k < all.size(); ++k) {
        const CommandRow& row = all[k];
        const CommandType type = command_type(row);
        if (type == CommandType::Arc || type == CommandType::Bezier) {
            // From the first curve on, the rows are counted once and the
            // list reserved to its final size; before it, the rows only
            // copy, and a path of Moves and Lines is read once.
            const std::span<const CommandRow> rest = all.subspan(k);
            const PointCount c = count_points(rest, current, tolerance, false);
            refuse_pieces(c.pieces, tolerance);
            reserve_more(out, c.total());
            walk_rows(
                rest, current, tolerance, [&](const CommandRow& r, bool) { out.push_back(r); },
                [&](Point3D p) { out.push_back(line_row(p)); });
            return out;
        }
        if (!is_known(type)) throw_invalid_command(row);
        out.push_back(row);
        current = row_end(row);
    }
    return out;
}

uint64_t count_flattened_points(const CommandRows& rows, double step) {
    const PointCount c = count_points(rows, Point3D{}, step, false);
    refuse_pieces(c.pieces, step);
    return c.total();
}

void for_each_linearized_run(const CommandRows& rows, double tolerance, const std::function<void(const Polygon&)>& fn) {
    // Every error comes before any run, subpath by subpath. One run is held
    // at a time and a caller keeps what it makes of it, so the cap is on
    // each run's pieces, as linearize_geometry has it.
    for_each_subpath_count(rows, tolerance, [&](const SubpathCount& s) { refuse_pieces(s.points.pieces, tolerance); });
    Polygon run;
    Point3D previous{};  // the end of the last linearized row
    const auto add = [&](Point3D p) {
        if (run.empty()) run.push_back({previous.x, previous.y});
        run.push_back({p.x, p.y});
        previous = p;
    };
    Point3D current{};
    walk_rows(
        rows, current, tolerance,
        [&](const CommandRow& row, bool move) {
            if (!move) return add(row_end(row));
            if (!run.empty()) fn(run);
            run.clear();
            previous = row_end(row);
            run.push_back({previous.x, previous.y});
        },
        add);
    if (!run.empty()) fn(run);
}

std::vector<Polygon3D> flatten_to_points(const CommandRows& rows, double tolerance) {
    std::vector<Polygon3D> result;
    for_each_polyline(rows, tolerance, true, [&](Polygon3D& polyline) { result.push_back(std::move(polyline)); });
    return result;
}

std::vector<Polygon3D> linearize_geometry_points(const CommandRows& rows, double tolerance) {
    std::vector<Polygon3D> out;
    if (rows.empty()) return out;
    // Each subpath is thinned as soon as it is complete, while its points
    // are still in cache; only one subpath's points are held at a time.
    for_each_polyline(rows, 0.25 * tolerance, false, [&](const Polygon3D& polyline) {
        Polygon3D kept = simplify_polyline(polyline, tolerance);
        if (!kept.empty()) out.push_back(std::move(kept));
    });
    return out;
}

size_t kept_row_count(const std::vector<Polygon3D>& kept) noexcept {
    size_t n = 0;
    for (const Polygon3D& polyline : kept) n += polyline.size();
    return n;
}

CommandRows linearize_geometry(const CommandRows& rows, double tolerance) {
    const std::vector<Polygon3D> kept = linearize_geometry_points(rows, tolerance);
    CommandRows out;
    out.reserve(kept_row_count(kept));
    for_each_kept_row(kept, [&](bool move, Point3D p) { out.push_back(move ? move_row(p) : line_row(p)); });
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
