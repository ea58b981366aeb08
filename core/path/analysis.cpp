/*
 * Measures command rows for the header's routines: each row is decoded, and a subpath (a Move up
 * to the next Move) is walked vertex by vertex, with arcs and Beziers flattened into measure
 * pieces. The signed area is summed as vertices arrive, so area, winding order and outward normal
 * need no stored list. get_outward_normal_at combines the area's sign with
 * get_point_and_tangent_at, and lengths and partial rows work on one row at a time.
 */
#include "core/path/analysis.h"

#include <cmath>
#include <variant>

#include "core/command.h"
#include "core/error.h"
#include "core/path/pieces.h"
#include "core/shape/bezier.h"
#include "core/shape/shoelace.h"
#include "core/shape/sweep.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

// Planar distance; z is ignored.
double xy_distance(Point3D a, Point3D b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The closed-list signed area, taken one vertex at a time, each relative to
// the first (RingFrame); the closure test compares the vertices themselves.
class ClosedListArea {
public:
    // The first vertex fixes the frame, and each later one adds the cross of the previous local
    // vertex with the new one; the first add contributes nothing.
    void add(Point p) {
        if (count_ == 0) first_ = p;
        const Point q = RingFrame(first_).local(p);
        if (count_ != 0) sum_ += shoelace_cross(local_, q);
        local_ = q;
        prev_ = p;
        ++count_;
    }
    // For example, (0,0),(1,0),(0,1),(0,0) has 4 vertices, ends on its start, and gives 0.5; the
    // same list without the final (0,0) gives 0.0.
    double value() const {
        if (count_ >= 3 && std::fabs(first_.x - prev_.x) < kZero && std::fabs(first_.y - prev_.y) < kZero)
            return 0.5 * sum_;
        return 0.0;
    }

private:
    // first_ and prev_ are raw vertices, used only by the closure test in value().
    Point first_, prev_, local_;  // local_: prev_ relative to first_
    double sum_ = 0.0;
    // Decides whether first_ is set and whether the list has the 3 vertices value() needs.
    uint64_t count_ = 0;
};

// emit(Point) for every vertex of the subpath that starts at row s. A
// curve starts from the last vertex, at the z of row s. `Stream` flattens
// without a list (for reductions); otherwise the pieces come as a list,
// since they become the result.
template <bool Stream, class Emit>
void walk_subpath_vertices(const CommandRows& rows, uint64_t s, Emit&& emit) {
    // A start beyond the rows emits nothing, so its area is 0.0.
    if (s >= rows.size()) return;
    // Row s contributes its end whatever its type, and its z is the z of every curve start in the
    // subpath.
    const Point3D head = command_end(command_from_row_or_throw(rows[s]));
    Point last{head.x, head.y};
    emit(last);
    const auto add = [&](double x, double y) {
        last = Point{x, y};
        emit(last);
    };
    const auto add_piece = [&](const Segment3D& piece) { add(piece.x1, piece.y1); };
    for (size_t i = static_cast<size_t>(s) + 1; i < rows.size(); ++i) {
        const Command cmd = command_from_row_or_throw(rows[i]);
        // The next Move ends this subpath; its rows belong to the next one.
        if (std::holds_alternative<Move>(cmd)) break;
        if (const Line* line = std::get_if<Line>(&cmd)) {
            add(line->end.x, line->end.y);
            continue;
        }
        // A curve starts from the last emitted vertex, not from the previous row's own end.
        const Point3D start{last.x, last.y, head.z};
        if constexpr (Stream) {
            // Streaming avoids building a vector for each curve.
            for_each_measure_piece(rows[i], start, add_piece);
        } else {
            for (const Segment3D& piece : measure_pieces(rows[i], start)) add_piece(piece);
        }
    }
}

// Start point of row k in x and y: the end of row k - 1, the origin for row 0.
Point start_of_row(const CommandRows& rows, uint64_t k) {
    // Row 0 starts at the origin; z is dropped.
    if (k == 0) return Point{};
    const Point3D e = command_end(command_from_row_or_throw(rows[k - 1]));
    return Point{e.x, e.y};
}

}  // namespace

// The angles come from atan2. For example, start (1,0) with offset (-1,0) puts the centre at (0,0)
// with a0 = 0, and end (0,1) gives a1 = pi/2.
ArcFrame arc_frame(Point3D start, Point3D end, Point offset) {
    ArcFrame f;
    f.cx = start.x + offset.x;
    f.cy = start.y + offset.y;
    f.a0 = std::atan2(start.y - f.cy, start.x - f.cx);
    f.a1 = std::atan2(end.y - f.cy, end.x - f.cx);
    return f;
}

Polygon get_subpath_vertices(const CommandRows& rows, uint64_t s) {
    Polygon vertices;
    walk_subpath_vertices<false>(rows, s, [&](Point p) { vertices.push_back(p); });
    return vertices;
}

double closed_list_signed_area(std::span<const Point> vertices) {
    ClosedListArea area;
    for (const Point& p : vertices) area.add(p);
    return area.value();
}

double get_subpath_area(const CommandRows& rows, uint64_t s) {
    ClosedListArea area;
    walk_subpath_vertices<true>(rows, s, [&](Point p) { area.add(p); });
    return area.value();
}

std::string get_path_winding_order(const CommandRows& rows, uint64_t s) {
    // A near-zero area, open or degenerate, has no orientation.
    const double a = get_subpath_area(rows, s);
    if (std::fabs(a) < kZero) return "unknown";
    return a > 0.0 ? "ccw" : "cw";
}

double get_area(const CommandRows& rows) {
    if (rows.empty()) return 0.0;
    // Without a leading Move the rows form no subpath, so the area is 0.0.
    if (!std::holds_alternative<Move>(command_from_row_or_throw(rows[0]))) return 0.0;
    // Every Move starts a subpath whose area is summed.
    std::vector<size_t> moves;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (std::holds_alternative<Move>(command_from_row_or_throw(rows[i]))) moves.push_back(i);
    }
    double total = 0.0;
    for (size_t m : moves) total += get_subpath_area(rows, m);
    // Taking the magnitude after summing lets a clockwise hole subtract: an outer area of 4 and a
    // hole of -1 give 3.
    return std::fabs(total);
}

double segment_length(const CommandRow& row, Point3D start) {
    return command_length(command_from_row_or_throw(row), row, start);
}

double command_length(const Command& cmd, const CommandRow& row, Point3D start) {
    const Point3D end = command_end(cmd);
    // The radius is the start's distance to the centre, given by the offset.
    if (const Arc* arc = std::get_if<Arc>(&cmd)) {
        const double r = std::hypot(arc->center_offset.x, arc->center_offset.y);
        if (r < kZero) return 0.0;
        const ArcFrame f = arc_frame(start, end, arc->center_offset);
        return r * std::fabs(full_turn_sweep(f.a0, f.a1, arc->clockwise));
    }
    if (std::holds_alternative<Bezier>(cmd)) {
        double total = 0.0;
        // The length of a Bezier is the sum of its flattened chords.
        for_each_measure_piece(row, start, [&](const Segment3D& s) { total += std::hypot(s.x1 - s.x0, s.y1 - s.y0); });
        return total;
    }
    // Move and Line both measure the straight distance.
    return xy_distance(start, end);
}

double segment_length_from_row(const CommandRow& row, Point3D start) { return segment_length(row, start); }

std::optional<CommandRow> partial_segment_from_row(const CommandRow& row, Point3D start, double t) {
    const Command cmd = command_from_row_or_throw(row);
    const Point3D end = command_end(cmd);
    // z is interpolated linearly for every type, whatever the shape does.
    const double z = start.z + (end.z - start.z) * t;
    if (std::holds_alternative<Move>(cmd)) return std::nullopt;
    if (std::holds_alternative<Line>(cmd)) {
        // For example, t = 0.5 from (0,0) to (2,4) ends at (1,2).
        return CommandRow{
            CMD_TYPE_LINE, start.x + t * (end.x - start.x), start.y + t * (end.y - start.y), z, 0.0, 0.0, 0.0, 0.0};
    }
    // The radius is interpolated from the start's radius to the end's, so an end off the circle
    // yields a spiral. The row keeps the original offset, so its centre stays put.
    if (const Arc* arc = std::get_if<Arc>(&cmd)) {
        const Point off = arc->center_offset;
        const ArcFrame f = arc_frame(start, end, off);
        const double r0 = std::hypot(off.x, off.y);
        const double r1 = std::hypot(end.x - f.cx, end.y - f.cy);
        const double sweep = full_turn_sweep(f.a0, f.a1, arc->clockwise);
        const double radius = r0 + (r1 - r0) * t;
        const double angle = f.a0 + sweep * t;
        return CommandRow{CMD_TYPE_ARC,
                          f.cx + radius * std::cos(angle),
                          f.cy + radius * std::sin(angle),
                          z,
                          off.x,
                          off.y,
                          arc->clockwise ? 1.0 : 0.0,
                          0.0};
    }
    const Bezier& b = std::get<Bezier>(cmd);
    // The split's first part keeps the start; its controls and end become the row.
    const CubicBezier first =
        split_bezier_at(Point{start.x, start.y}, b.control1, b.control2, Point{end.x, end.y}, t).first;
    return CommandRow{CMD_TYPE_BEZIER, first.p3.x, first.p3.y, z, first.p1.x, first.p1.y, first.p2.x, first.p2.y};
}

std::optional<PointTangent> get_point_and_tangent_at(const CommandRows& rows, uint64_t k, double t) {
    if (k >= rows.size()) return std::nullopt;
    const Command cmd = command_from_row_or_throw(rows[k]);
    const Point start = start_of_row(rows, k);
    const Point3D end = command_end(cmd);
    Point point, tangent;
    if (std::holds_alternative<Move>(cmd)) {
        return std::nullopt;
    } else if (std::holds_alternative<Line>(cmd)) {
        point = Point{start.x + t * (end.x - start.x), start.y + t * (end.y - start.y)};
        tangent = Point{end.x - start.x, end.y - start.y};
    } else if (const Arc* arc = std::get_if<Arc>(&cmd)) {
        // The start has no z here; only x and y matter.
        const ArcFrame f = arc_frame(Point3D{start.x, start.y, 0.0}, end, arc->center_offset);
        const double sweep = plain_sweep(f.a0, f.a1, arc->clockwise);
        const double r0 = std::hypot(start.x - f.cx, start.y - f.cy);
        const double r1 = std::hypot(end.x - f.cx, end.y - f.cy);
        const double angle = f.a0 + sweep * t;
        const double radius = r0 + (r1 - r0) * t;
        point = Point{f.cx + radius * std::cos(angle), f.cy + radius * std::sin(angle)};
        const double rx = point.x - f.cx, ry = point.y - f.cy;
        // The tangent is perpendicular to the radius, and its direction follows the arc's turning
        // sense.
        tangent = arc->clockwise ? Point{ry, -rx} : Point{-ry, rx};
    } else {
        const Bezier& b = std::get<Bezier>(cmd);
        const Point p0 = start, c1 = b.control1, c2 = b.control2, p3{end.x, end.y};
        point = bezier_point_at(p0, c1, c2, p3, t);
        const double u = 1.0 - t;
        // These are the weights of the cubic's derivative: 3u²(c1-p0) + 6ut(c2-c1) + 3t²(p3-c2).
        const double w0 = 3.0 * (u * u), w1 = (6.0 * u) * t, w2 = 3.0 * (t * t);
        tangent = Point{w0 * (c1.x - p0.x) + w1 * (c2.x - c1.x) + w2 * (p3.x - c2.x),
                        w0 * (c1.y - p0.y) + w1 * (c2.y - c1.y) + w2 * (p3.y - c2.y)};
    }
    const double len = std::hypot(tangent.x, tangent.y);
    // A vanishing derivative, such as a control equal to p0 at t = 0, falls back to (1, 0).
    if (len < kZero) {
        tangent = Point{1.0, 0.0};
    } else {
        tangent = Point{tangent.x / len, tangent.y / len};
    }
    return PointTangent{point, tangent};
}

std::optional<Point> get_outward_normal_at(const CommandRows& rows, uint64_t k, double t) {
    if (k >= rows.size()) throw_index_out_of_bounds(rows.size(), static_cast<size_t>(k));
    uint64_t start = 0;
    // The loop scans back from k to index 0 for the nearest Move; with none, the subpath is taken
    // to start at row 0.
    for (uint64_t i = k + 1; i-- > 0;) {
        if (std::holds_alternative<Move>(command_from_row_or_throw(rows[i]))) {
            start = i;
            break;
        }
    }
    const double a = get_subpath_area(rows, start);
    if (std::fabs(a) < kZero) return std::nullopt;
    const std::optional<PointTangent> at = get_point_and_tangent_at(rows, k, t);
    if (!at) return std::nullopt;
    const Point d = at->tangent;
    // On a counter-clockwise subpath the tangent turns clockwise: tangent (1,0) on a square's
    // bottom edge gives (0,-1), pointing out.
    return a > 0.0 ? Point{d.y, -d.x} : Point{-d.y, d.x};
}

bool is_path_closed(const CommandRows& rows, double tolerance) {
    if (rows.size() < 2) return false;
    const Command first = command_from_row_or_throw(rows.front());
    if (!std::holds_alternative<Move>(first)) return false;
    const Point3D a = command_end(first);
    const Point3D b = command_end(command_from_row_or_throw(rows.back()));
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // The test is a strict comparison of squared 3-D distances. Ends (3,4,0) apart with tolerance
    // 5 give 25 > 25, which is false, and tolerance 0 never closes.
    return tolerance * tolerance > dx * dx + dy * dy + dz * dz;
}

// Empty data gives 0.0 without decoding any row.
double geometry_area(const Geometry& g) { return g.data.empty() ? 0.0 : get_area(g.data); }

}  // namespace vardel
