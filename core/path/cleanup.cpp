#include "core/path/cleanup.h"

#include <cmath>
#include <map>
#include <variant>

#include "core/path/command.h"
#include "core/path/points.h"

namespace vardel {

namespace {

SegmentKey key_of(const Command& c) {
    if (const auto* arc = std::get_if<Arc>(&c)) {
        return {arc->end, 3, {arc->center_offset.x, arc->center_offset.y, arc->clockwise ? 1.0 : 0.0, 0.0}};
    }
    if (const auto* bez = std::get_if<Bezier>(&c)) {
        return {bez->end, 4, {bez->control1.x, bez->control1.y, bez->control2.x, bez->control2.y}};
    }
    return {command_end(c), 2, {0.0, 0.0, 0.0, 0.0}};
}

// Each coordinate within the tolerance; a NaN difference is not within it.
bool within(Point3D a, Point3D b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// The parameters of two keys of one kind: all but the last within the
// tolerance, the last strictly within it (Lines have none to compare).
bool same_params(const SegmentKey& a, const SegmentKey& b, double tolerance) {
    const auto d = [&](int k) { return std::fabs(a.params[k] - b.params[k]); };
    if (a.kind == 3) return d(0) <= tolerance && d(1) <= tolerance && d(2) < tolerance;
    if (a.kind == 4) return d(0) <= tolerance && d(1) <= tolerance && d(2) <= tolerance && d(3) < tolerance;
    return true;
}

// A drawing row of a subpath, as remove_duplicate_segments remembers it.
struct DrawnRow {
    Point3D start;
    SegmentKey key;
};

bool retraces(const DrawnRow& earlier, const DrawnRow& row, double tolerance) {
    return earlier.key.kind == row.key.kind && within(earlier.key.end, row.key.end, tolerance) &&
           within(earlier.start, row.start, tolerance) && same_params(earlier.key, row.key, tolerance);
}


double squared_distance(Point3D a, Point3D b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The decoded command as a row again, ending at `end` instead.
CommandRow with_end(const Command& c, Point3D end) {
    if (const auto* arc = std::get_if<Arc>(&c)) {
        return {CMD_TYPE_ARC, end.x, end.y, end.z, arc->center_offset.x, arc->center_offset.y,
                arc->clockwise ? 1.0 : 0.0, 0.0};
    }
    if (const auto* bez = std::get_if<Bezier>(&c)) {
        return {CMD_TYPE_BEZIER, end.x, end.y, end.z, bez->control1.x, bez->control1.y, bez->control2.x,
                bez->control2.y};
    }
    return point_row(std::holds_alternative<Move>(c) ? CMD_TYPE_MOVE : CMD_TYPE_LINE, end);
}

}  // namespace

std::optional<SegmentKey> get_segment_key(const CommandRow& row) {
    const DecodedCommand d = command_from_row(row);
    if (!d.ok() || std::holds_alternative<Move>(d.command)) return std::nullopt;
    return key_of(d.command);
}

CommandRows remove_duplicate_segments(const CommandRows& rows, double tolerance) {
    CommandRows out;
    out.reserve(rows.size());
    // The kept drawing rows of the current subpath by end x: a row is only
    // compared with those whose end x could lie within the tolerance of its
    // own. A row whose end x is NaN (or, at a finite tolerance, infinite)
    // matches nothing and is not entered; no row matches below tolerance 0.
    std::multimap<double, DrawnRow> drawn;
    const bool can_match = tolerance >= 0.0;
    const bool unbounded = std::isinf(tolerance);
    Point3D current{};
    // While dropped rows wait for the next drawing row: where it must start.
    bool resume = false;
    Point3D resume_at{};
    for (const CommandRow& row : rows) {
        const Command c = command_from_row_or_throw(row);
        const Point3D start = current;
        current = command_end(c);
        if (std::holds_alternative<Move>(c)) {
            drawn.clear();
            resume = false;
            out.push_back(row);
            continue;
        }
        const DrawnRow here{start, key_of(c)};
        const double x = here.key.end.x;
        const bool comparable = can_match && !std::isnan(x) && (unbounded || std::isfinite(x));
        bool repeat = false;
        if (comparable) {
            auto lo = drawn.begin(), hi = drawn.end();
            // Wide enough for the rounding of |x' - x| and of the bounds.
            const double reach = 2.0 * tolerance + std::fabs(x) * 0x1p-50;
            if (std::isfinite(reach)) {
                lo = drawn.lower_bound(x - reach);
                hi = drawn.upper_bound(x + reach);
            }
            for (auto it = lo; it != hi && !repeat; ++it) repeat = retraces(it->second, here, tolerance);
        }
        if (repeat) {
            resume = true;
            resume_at = current;
            continue;
        }
        if (resume) {
            out.push_back(move_row(resume_at));
            resume = false;
        }
        if (comparable) drawn.emplace(x, here);
        out.push_back(row);
    }
    return out;
}

CommandRows close_gaps(const CommandRows& rows, double tolerance) {
    if (rows.size() < 2) return rows;
    std::vector<Command> commands;
    commands.reserve(rows.size());
    std::vector<size_t> starts{0};  // row 0, then every Move but the first
    bool first_move = true;
    for (size_t k = 0; k < rows.size(); ++k) {
        commands.push_back(command_from_row_or_throw(rows[k]));
        if (std::holds_alternative<Move>(commands.back())) {
            if (!first_move) starts.push_back(k);
            first_move = false;
        }
    }
    const double tolerance_sq = tolerance * tolerance;
    CommandRows copy = rows;
    // The Moves that follow a closed range: joining one would turn two closed
    // contours into one open one and draw the next from the wrong point.
    std::vector<bool> after_closed(rows.size(), false);
    for (size_t r = 0; r < starts.size(); ++r) {
        const size_t begin = starts[r];
        const size_t end = r + 1 < starts.size() ? starts[r + 1] : rows.size();
        if (end - begin < 2) continue;
        const Point3D p = command_end(commands[begin]);
        const Command& last = commands[end - 1];
        if (tolerance_sq > squared_distance(p, command_end(last))) {
            copy[end - 1] = with_end(last, p);
            if (end < rows.size()) after_closed[end] = true;
        }
    }
    CommandRows out;
    out.reserve(copy.size());
    out.push_back(copy[0]);
    for (size_t k = 1; k < copy.size(); ++k) {
        const Point3D prev = row_end(copy[k - 1]);
        if (std::holds_alternative<Move>(commands[k]) && !after_closed[k] &&
            tolerance_sq > squared_distance(row_end(copy[k]), prev)) {
            out.push_back(line_row(prev));
        } else {
            out.push_back(copy[k]);
        }
    }
    return out;
}

bool are_segments_equal(const SegmentKeyValues& a, const SegmentKeyValues& b, double tolerance) {
    if (a.points.size() != b.points.size() || a.offsets.size() != b.offsets.size() ||
        a.flag.has_value() != b.flag.has_value()) {
        return false;
    }
    for (size_t k = 0; k < a.points.size(); ++k) {
        if (!are_points_equal(a.points[k], b.points[k], tolerance)) return false;
    }
    for (size_t k = 0; k < a.offsets.size(); ++k) {
        if (!(std::fabs(a.offsets[k].x - b.offsets[k].x) < tolerance &&
              std::fabs(a.offsets[k].y - b.offsets[k].y) < tolerance)) {
            return false;
        }
    }
    return a.flag == b.flag;
}

}  // namespace vardel
