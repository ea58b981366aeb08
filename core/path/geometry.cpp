/*
 * Builds and reads the path record. The builders push rows onto pending_data and sync_to_data
 * appends them to data. segments, is_closed, the equality checks and the hash read only data, so
 * pending rows count once committed. from_points builds a record whose rows are all committed.
 */
#include "core/path/geometry.h"

#include <cmath>

#include "core/bits.h"
#include "core/command.h"
#include "core/path/analysis.h"
#include "core/path/flatten.h"
#include "core/path/siphash.h"

namespace vardel {

void Geometry::move_to(double x, double y, double z) {
    pending_data.push_back(move_row({x, y, z}));
    // Only move_to sets this, so close_path returns to the latest Move, even after clear.
    last_move_to = {x, y, z};
}

void Geometry::line_to(double x, double y, double z) { pending_data.push_back(line_row({x, y, z})); }

void Geometry::arc_to(double x, double y, double i, double j, bool clockwise, double z) {
    // Slots 4 and 5 hold the center offset, and slot 6 holds the direction as 1.0 or 0.0.
    pending_data.push_back({CMD_TYPE_ARC, x, y, z, i, j, clockwise ? 1.0 : 0.0, 0.0});
    uniform_scalable = false;
}

void Geometry::bezier_to(double x, double y, double c1x, double c1y, double c2x, double c2y, double z) {
    pending_data.push_back({CMD_TYPE_BEZIER, x, y, z, c1x, c1y, c2x, c2y});
}

void Geometry::close_path() { pending_data.push_back(line_row(last_move_to)); }

void Geometry::arc_to_as_bezier(double x, double y, double i, double j, bool clockwise, double z) {
    // Pending rows follow the data rows, so the last pending row's end is the path's current end;
    // last_move_to is used only when both lists are empty.
    Point3D start = last_move_to;
    if (!pending_data.empty()) {
        start = row_end(pending_data.back());
    } else if (!data.empty()) {
        start = row_end(data.back());
    }
    append_arc_as_beziers(start, Point3D{x, y, z}, Point{i, j}, clockwise, pending_data);
}

void Geometry::sync_to_data() {
    if (pending_data.empty()) return;
    data.insert(data.end(), pending_data.begin(), pending_data.end());
    pending_data.clear();
}

Geometry synced_copy(const Geometry& g) {
    Geometry copy = g;
    copy.sync_to_data();
    return copy;
}

void Geometry::clear() {
    data.clear();
    pending_data.clear();
    uniform_scalable = true;
}

void Geometry::extend(const Geometry& other) {
    if (&other == this) {
        // Inserting a vector's own range into it is undefined; extend with a copy.
        const Geometry copy = other;
        extend(copy);
        return;
    }
    if (!other.data.empty()) {
        // Our pending rows are committed before other's data rows go in, so they stay ahead of
        // them; other's pending rows stay pending after ours.
        sync_to_data();
        data.insert(data.end(), other.data.begin(), other.data.end());
    }
    if (!other.pending_data.empty()) {
        pending_data.insert(pending_data.end(), other.pending_data.begin(), other.pending_data.end());
    }
    uniform_scalable = uniform_scalable && other.uniform_scalable;
}

bool Geometry::is_closed(double tolerance) const { return is_path_closed(data, tolerance); }

std::vector<Polygon3D> Geometry::segments() const {
    std::vector<Polygon3D> result;
    Polygon3D current;
    // Starts at the origin, so Lines before any Move form a run from (0,0,0).
    Point3D prev{};
    for (const CommandRow& row : data) {
        const Command cmd = command_from_row_or_throw(row);
        const Point3D end = command_end(cmd);
        if (std::holds_alternative<Move>(cmd)) {
            if (!current.empty()) result.push_back(std::move(current));
            // Clearing after the move leaves current empty whatever state the move left it in.
            current.clear();
            current.push_back(end);
        } else {
            if (current.empty()) current.push_back(prev);
            current.push_back(end);
        }
        prev = end;
    }
    if (!current.empty()) result.push_back(std::move(current));
    return result;
}

Geometry from_points(const Polygon3D& points, bool close) {
    Geometry g;
    if (points.empty()) return g;
    // One extra slot for the closing Line.
    g.data.reserve(points.size() + 1);
    g.move_to(points[0].x, points[0].y, points[0].z);
    g.sync_to_data();
    for (size_t k = 1; k < points.size(); ++k) {
        g.line_to(points[k].x, points[k].y, points[k].z);
        g.sync_to_data();
    }
    // The closing Line goes to points[0], the only Move; with fewer than three points no closing
    // row is added.
    if (close && points.size() >= 3) g.close_path();
    g.sync_to_data();
    return g;
}

bool rows_eq(std::span<const CommandRow> a, std::span<const CommandRow> b) noexcept {
    if (a.size() != b.size()) return false;
    for (size_t r = 0; r < a.size(); ++r) {
        for (size_t c = 0; c < 8; ++c) {
            // Written as !(==) so that a NaN on either side makes the rows unequal, while -0.0 and
            // 0.0 compare equal.
            if (!(a[r][c] == b[r][c])) return false;
        }
    }
    return true;
}

bool geometry_eq(const Geometry& a, const Geometry& b) noexcept {
    return rows_eq(a.data, b.data) && a.last_move_to.x == b.last_move_to.x && a.last_move_to.y == b.last_move_to.y &&
           a.last_move_to.z == b.last_move_to.z && a.uniform_scalable == b.uniform_scalable;
}

int64_t geometry_hash(const Geometry& g) noexcept {
    // The key (0, 0) is fixed, so a record's hash is the same in every process.
    SipHash13 h(0, 0);
    for (const CommandRow& row : g.data) {
        for (double v : row) {
            // Every NaN hashes as the one quiet NaN.
            h.write_u64_le(std::isnan(v) ? 0x7FF8000000000000ull : equality_bits(v));
        }
    }
    const int64_t r = static_cast<int64_t>(h.finish());
    return r == -1 ? -2 : r;
}

}  // namespace vardel
