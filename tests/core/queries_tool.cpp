// Literal references for the closest-point search and the enclosure test:
// every row measured in full (every piece of a Bezier's sampling), every
// container contour flattened and tested.
// The differential tests hold the module's results to these bit for bit.
//
//   queries_tool closest x1 y1 x2 y2 ...   rows on standard input
//   queries_tool encloses                  container rows, then each content's
//                                          rows, each group ended by a line "--"
//
// Input: one row per line, up to eight numbers (missing ones are 0). Output,
// a line per query or content: "none" or "row t x y" for "closest", "true"
// or "false" for "encloses", every value in its shortest round-trip form; a
// failure as "error: <kind>: <message>".
#include <charconv>
#include <cstdint>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "core/command.h"
#include "core/error.h"
#include "core/path/analysis.h"
#include "core/path/contours.h"
#include "core/path/geometry.h"
#include "core/path/intersections.h"
#include "core/path/nesting.h"
#include "core/path/queries.h"
#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/shape/line.h"
#include "core/shape/polygon.h"
#include "core/tolerance.h"

namespace {

using namespace vardel;

// A Bezier row's candidate as first written: every piece of its sampling
// measured, the first strictly nearest kept.
std::optional<ClosestPoint> reference_bezier_closest(const CommandRow& row, Point3D start, double x, double y) {
    const uint64_t n = bezier_closest_point_samples(row, start);
    if (n > kMaxClosestPointSamples) {
        throw_too_large("bezier closest point", static_cast<double>(n), "samples", "step", 0.005,
                        kMaxClosestPointSamples);
    }
    const Point3D p1{row[4], row[5], row[3] * 0.3333333333333333 + start.z * 0.6666666666666666};
    const Point3D p2{row[6], row[7], row[3] * 0.6666666666666666 + start.z * 0.3333333333333333};
    const Point3D p3{row[1], row[2], row[3]};
    std::optional<ClosestPoint> best;
    for_each_bezier_piece(start, p1, p2, p3, n, [&](uint64_t i, const Segment3D& s) {
        const ClosestPoint on = get_line_segment_closest_point({s.x0, s.y0}, {s.x1, s.y1}, {x, y});
        if (!best || on.distance_sq < best->distance_sq) {
            best = ClosestPoint{on.point, (static_cast<double>(i) + on.t) / static_cast<double>(n), on.distance_sq};
        }
    });
    return best;
}

// Every row asked for its candidate; the first strictly nearest wins.
std::optional<PathClosestPoint> reference_closest(const CommandRows& rows, double x, double y) {
    double best = std::numeric_limits<double>::infinity();
    std::optional<PathClosestPoint> result;
    Point3D start{};
    for (size_t i = 0; i < rows.size(); ++i) {
        const CommandRow& row = rows[i];
        const Command cmd = command_from_row_or_throw(row);
        const Point3D end = command_end(cmd);
        std::optional<ClosestPoint> c;
        if (std::holds_alternative<Line>(cmd)) {
            c = get_line_segment_closest_point(Point{start.x, start.y}, Point{end.x, end.y}, Point{x, y});
        } else if (std::holds_alternative<Arc>(cmd)) {
            c = get_arc_closest_point(row, start, x, y);
        } else if (std::holds_alternative<Bezier>(cmd)) {
            c = reference_bezier_closest(row, start, x, y);
        }
        if (c && c->distance_sq < best) {
            best = c->distance_sq;
            result = PathClosestPoint{i, c->t, c->point};
        }
        start = end;
    }
    return result;
}

// Every valid contour of the container flattened, its area taken and the
// probe tested against it.
bool reference_encloses(const Geometry& container, const Geometry& content) {
    if (container.data.empty() && container.pending_data.empty()) return false;
    if (content.data.empty() && content.pending_data.empty()) return false;
    const Rect outer = geometry_drawn_bounds(container);
    const Rect inner = geometry_drawn_bounds(content);
    if (!(inner.min_x >= outer.min_x && inner.min_y >= outer.min_y && outer.max_x >= inner.max_x &&
          outer.max_y >= inner.max_y)) {
        return false;
    }
    if (find_any_intersection(container.data, content.data, false, false)) return false;
    const std::vector<Polygon3D> runs = content.segments();
    if (runs.empty() || runs.front().empty()) return false;
    const Point3D probe = runs.front().front();

    int64_t count = 0;
    for (const ValidContour& c : get_valid_contours_data(split_into_contours(container))) {
        if (!c.is_closed) continue;
        if (!point_in_polygon(probe.x, probe.y, c.vertices)) continue;
        const double a = get_subpath_area(c.geo.data, 0);
        if (a > kZero) {
            ++count;
        } else if (a < -kZero) {
            --count;
        }
    }
    return count > 0;
}

// Rows up to end of input or up to a line "--"; false when there were none
// and the input has ended.
bool read_rows(CommandRows& rows) {
    rows.clear();
    std::string line;
    bool any = false;
    while (std::getline(std::cin, line)) {
        any = true;
        if (line == "--") return true;
        std::istringstream in(line);
        CommandRow row{};
        std::string word;
        for (size_t k = 0; k < row.size() && in >> word; ++k) row[k] = std::stod(word);
        rows.push_back(row);
    }
    return any;
}

std::string text(double v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Prints the answer of one call, or its failure as "error: <kind>: <message>".
template <class F>
void answer(F&& call) {
    try {
        std::cout << call() << '\n';
    } catch (const InternalError& e) {
        std::cout << "error: internal: " << e.what() << '\n';
    } catch (const ValueError& e) {
        std::cout << "error: value: " << e.what() << '\n';
    } catch (const std::bad_alloc& e) {
        std::cout << "error: memory: " << e.what() << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string op = argv[1];
    CommandRows rows;
    if (op == "closest") {
        read_rows(rows);
        for (int k = 2; k + 1 < argc; k += 2) {
            const double x = std::stod(argv[k]), y = std::stod(argv[k + 1]);
            answer([&]() -> std::string {
                const std::optional<PathClosestPoint> r = reference_closest(rows, x, y);
                if (!r) return "none";
                return std::to_string(r->row_index) + ' ' + text(r->t) + ' ' + text(r->point.x) + ' ' +
                       text(r->point.y);
            });
        }
    } else if (op == "encloses") {
        Geometry container;
        read_rows(container.data);
        Geometry content;
        while (read_rows(content.data)) {
            answer([&]() -> std::string { return reference_encloses(container, content) ? "true" : "false"; });
        }
    } else {
        return 2;
    }
    return 0;
}
