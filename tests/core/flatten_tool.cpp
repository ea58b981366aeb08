// Holds the flattenings to the literal methods, bit for bit, on seeded random
// paths: linearize growing its list row by row, flatten_to_points growing
// each polyline, linearize_geometry building its rows from them (each after
// refusing the pieces it would hold at once beyond the cap), and
// to_polygons linearizing a synced copy of the whole record before cutting
// it into runs with Geometry::segments. A failure must be the same
// exception with the same message.
//
//   flatten_tool <seed> <cases>
//
// Prints "ok <cases> <rows> <failures>" when every result agrees, or the
// first case that differs, and exits with 1.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include "core/algo/simplify.h"
#include "core/command.h"
#include "core/path/flatten.h"
#include "core/path/geometry.h"
#include "core/path/polygons.h"
#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/shape/polygon_ops.h"
#include "core/shape/tolerance_step.h"

namespace {

using namespace vardel;

// ---- the literal methods ---------------------------------------------------------

template <class F>
void ref_piece_ends(const CommandRow& row, Point3D start, double step, bool arc, F&& fn) {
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

// The pieces of the curves among `rows` from `start`, each row decoded and
// planned as ref_piece_ends plans it, refused together beyond the cap.
void ref_refuse_pieces(std::span<const CommandRow> rows, Point3D start, double step) {
    uint64_t pieces = 0;
    for (const CommandRow& row : rows) {
        const Command command = command_from_row_or_throw(row);
        const bool arc = std::holds_alternative<Arc>(command);
        if (arc || std::holds_alternative<Bezier>(command)) {
            cut_at_tolerance_step([&] {
                if (arc) {
                    const ArcRowPlan plan = plan_arc_row(row, start, step);
                    if (plan.count > kMaxArcSegments) refuse_arc_row(row, start, step, kMaxArcSegments);
                    pieces += plan.straight ? 1 : plan.count;
                } else {
                    const BezierRowPlan plan = plan_bezier_row(row, start, step);
                    if (plan.count > kMaxBezierSegments) refuse_bezier_row(plan, step, kMaxBezierSegments);
                    pieces += plan.count;
                }
            });
        }
        start = row_end(row);
    }
    if (pieces > kMaxFlattenedPieces) {
        throw_too_large("path", static_cast<double>(pieces), "pieces", "resolution", step, kMaxFlattenedPieces);
    }
}

// Each subpath (a Move after the first row starts the next) refused on its
// own, in order.
void ref_refuse_each_subpath(const CommandRows& rows, double step) {
    Point3D start{};
    for (size_t first = 0; first < rows.size();) {
        size_t end = first + 1;
        while (end < rows.size() && command_type(rows[end]) != CommandType::Move) ++end;
        const std::span<const CommandRow> subpath(rows.data() + first, end - first);
        ref_refuse_pieces(subpath, start, step);
        start = row_end(subpath.back());
        first = end;
    }
}

CommandRows ref_linearized_rows(const CommandRows& rows, double tolerance) {
    CommandRows out;
    Point3D current{};
    for (const CommandRow& row : rows) {
        const Command command = command_from_row_or_throw(row);
        const auto emit = [&](Point3D p) { out.push_back(line_row(p)); };
        if (std::holds_alternative<Move>(command) || std::holds_alternative<Line>(command)) {
            out.push_back(row);
        } else {
            ref_piece_ends(row, current, tolerance, std::holds_alternative<Arc>(command), emit);
        }
        current = row_end(row);
    }
    return out;
}

CommandRows ref_linearize(const CommandRows& rows, double tolerance) {
    ref_refuse_pieces(rows, Point3D{}, tolerance);
    return ref_linearized_rows(rows, tolerance);
}

std::vector<Polygon3D> ref_polylines(const CommandRows& rows, double tolerance) {
    std::vector<Polygon3D> result;
    Polygon3D polyline;
    Point3D current{};
    for (const CommandRow& row : rows) {
        const Command command = command_from_row_or_throw(row);
        const auto append = [&](Point3D p) { polyline.push_back(p); };
        if (const Move* m = std::get_if<Move>(&command)) {
            if (!polyline.empty()) result.push_back(polyline);
            polyline.clear();
            polyline.push_back(m->end);
        } else if (const Line* l = std::get_if<Line>(&command)) {
            polyline.push_back(l->end);
        } else {
            ref_piece_ends(row, current, tolerance, std::holds_alternative<Arc>(command), append);
        }
        current = row_end(row);
    }
    if (!polyline.empty()) result.push_back(polyline);
    return result;
}

std::vector<Polygon3D> ref_flatten_to_points(const CommandRows& rows, double tolerance) {
    ref_refuse_pieces(rows, Point3D{}, tolerance);
    return ref_polylines(rows, tolerance);
}

CommandRows ref_linearize_geometry(const CommandRows& rows, double tolerance) {
    CommandRows out;
    if (rows.empty()) return out;
    // One subpath's points are held at a time.
    ref_refuse_each_subpath(rows, 0.25 * tolerance);
    for (const Polygon3D& polyline : ref_polylines(rows, 0.25 * tolerance)) {
        const Polygon3D kept = simplify_polyline(polyline, tolerance);
        if (kept.empty()) continue;
        out.push_back(move_row(kept[0]));
        for (size_t i = 1; i < kept.size(); ++i) out.push_back(line_row(kept[i]));
    }
    return out;
}

PolygonList ref_to_polygons(Geometry geometry, double tolerance) {
    geometry.sync_to_data();
    // One run is held at a time, and only what is made of it kept.
    if (!geometry.data.empty()) {
        ref_refuse_each_subpath(geometry.data, tolerance);
        geometry.data = ref_linearized_rows(geometry.data, tolerance);
    }
    PolygonList out;
    for (const Polygon3D& run : geometry.segments()) {
        if (run.size() < 3) continue;
        Polygon polygon;
        polygon.reserve(run.size());
        for (const Point3D& p : run) polygon.push_back({p.x, p.y});
        std::optional<Polygon> cleaned = clean_polygon(polygon, tolerance * 0.01);
        out.push_back(cleaned ? std::move(*cleaned) : std::move(polygon));
    }
    return out;
}

// ---- comparison --------------------------------------------------------------------

// The result as bytes, or the failure as its type and message.
template <class V>
std::string bytes_of(const V& v) {
    std::string s;
    for (const auto& item : v) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, CommandRow>) {
            s.append(reinterpret_cast<const char*>(item.data()), sizeof item);
        } else {
            s += "|" + std::to_string(item.size()) + ":";
            s.append(reinterpret_cast<const char*>(item.data()), item.size() * sizeof item[0]);
        }
    }
    return s;
}

template <class F>
std::string outcome(F&& f) {
    try {
        return "ok " + bytes_of(f());
    } catch (const std::exception& e) {
        return std::string("error ") + typeid(e).name() + " " + e.what();
    }
}

double special(std::mt19937_64& rng) {
    switch (rng() % 6) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return std::numeric_limits<double>::infinity();
        case 2:
            return -0.0;
        case 3:
            return 1e300;
        case 4:
            return 5e-324;
        default:
            return 0.0;
    }
}

// A path of Moves, Lines, arcs (some full circles, spirals, zero radii) and
// Beziers around a random scale; now and then a special value, a huge arc
// for the piece caps, two curves that pass the cap of one curve each but
// not the cap of all curves together, or an invalid type code.
CommandRows make_rows(std::mt19937_64& rng, size_t n, double scale, double tolerance, bool hostile) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    CommandRows rows;
    Point3D at{};
    for (size_t i = 0; i < n; ++i) {
        const unsigned kind = rng() % 10;
        CommandRow row{};
        const double x = at.x + unit(rng) * scale, y = at.y + unit(rng) * scale, z = (rng() % 4 == 0) ? unit(rng) : 0.0;
        if (kind < 2) {
            row = {CMD_TYPE_MOVE, x, y, z, unit(rng), 0.0, 0.0, 0.0};
        } else if (kind < 5) {
            row = {CMD_TYPE_LINE, x, y, z, 0.0, unit(rng), 0.0, 0.0};
        } else if (kind < 8) {
            const bool full = rng() % 5 == 0;
            const bool zero = rng() % 15 == 0;
            const double ex = full ? at.x : x, ey = full ? at.y : y;
            row = {CMD_TYPE_ARC,
                   ex,
                   ey,
                   z,
                   zero ? 0.0 : unit(rng) * scale,
                   zero ? 0.0 : unit(rng) * scale,
                   static_cast<double>(rng() % 2),
                   0.0};
        } else {
            row = {CMD_TYPE_BEZIER,
                   x,
                   y,
                   z,
                   at.x + unit(rng) * scale,
                   at.y + unit(rng) * scale,
                   x + unit(rng) * scale,
                   y + unit(rng) * scale};
        }
        if (hostile) {
            const unsigned h = rng() % 60;
            if (h == 0) row[1 + rng() % 7] = special(rng);
            if (h == 1) row[0] = static_cast<double>(rng() % 7);
            if (h == 2 && row[0] == CMD_TYPE_ARC) row[4] = row[5] = 1e9;  // beyond the arc cap at small steps
            if (h == 3 && tolerance > 0.0) {
                // From a Move, so that rows before them (pending rows follow
                // the data) do not change their lengths: straight, of a bit
                // more than half the cap of pieces each at the tolerance.
                const double length =
                    static_cast<double>(kMaxFlattenedPieces / 2 + kMaxFlattenedPieces / 64) * tolerance;
                rows.push_back(CommandRow{CMD_TYPE_MOVE, at.x, at.y, z, 0.0, 0.0, 0.0, 0.0});
                for (int k = 0; k < 2; ++k) {
                    row = {CMD_TYPE_BEZIER,       at.x + length, at.y, z, at.x + length / 3, at.y,
                           at.x + 2 * length / 3, at.y};
                    if (k == 0) rows.push_back(row);
                    at = row_end(row);
                }
            }
        }
        rows.push_back(row);
        at = row_end(row);
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: flatten_tool <seed> <cases>\n");
        return 2;
    }
    std::mt19937_64 rng(std::strtoull(argv[1], nullptr, 10));
    const long cases = std::strtol(argv[2], nullptr, 10);
    // Relative to the path's scale, but for the two that the caps refuse.
    const double tolerances[] = {0.5, 0.05, 0.01, 2e-3, 1e-12, 0.0};
    size_t total_rows = 0, failures = 0;
    for (long c = 0; c < cases; ++c) {
        const size_t n = rng() % 4 == 0 ? rng() % 4 : rng() % 60;
        const bool hostile = rng() % 3 == 0;
        const double scale = std::pow(10.0, static_cast<double>(rng() % 5) - 1.0);
        const size_t pick = rng() % std::size(tolerances);
        const double tolerance = tolerances[pick] * (pick < 4 ? scale : 1.0);
        Geometry g;
        g.data = make_rows(rng, n, scale, tolerance, hostile);
        if (rng() % 3 == 0) g.pending_data = make_rows(rng, rng() % 6, scale, tolerance, hostile);
        total_rows += n;
        const CommandRows& rows = g.data;
        const std::string got[] = {
            outcome([&] { return linearize(rows, tolerance); }),
            outcome([&] { return flatten_to_points(rows, tolerance); }),
            outcome([&] { return linearize_geometry(rows, tolerance); }),
            outcome([&] { return to_polygons(g, tolerance); }),
        };
        const std::string want[] = {
            outcome([&] { return ref_linearize(rows, tolerance); }),
            outcome([&] { return ref_flatten_to_points(rows, tolerance); }),
            outcome([&] { return ref_linearize_geometry(rows, tolerance); }),
            outcome([&] { return ref_to_polygons(g, tolerance); }),
        };
        static const char* const names[] = {"linearize", "flatten_to_points", "linearize_geometry", "to_polygons"};
        for (int k = 0; k < 4; ++k) {
            if (got[k].rfind("error", 0) == 0) ++failures;
            if (got[k] != want[k]) {
                std::printf("case %ld: %s differs at tolerance %g over %zu rows\n  got  %.80s\n  want %.80s\n", c,
                            names[k], tolerance, n, got[k].c_str(), want[k].c_str());
                return 1;
            }
        }
    }
    std::printf("ok %ld %zu %zu\n", cases, total_rows, failures);
    return 0;
}
