#include "core/path/enclosure.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/command.h"
#include "core/interrupt.h"
#include "core/path/analysis.h"
#include "core/path/contours.h"
#include "core/path/intersections.h"
#include "core/path/nesting.h"
#include "core/path/pieces.h"
#include "core/path/queries.h"
#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/shape/polygon.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

// A box that holds every vertex the contour flattens to, or none when the
// contour has to be tested in full: a coordinate that is not finite or out
// of range (the box test of point_in_polygon does not hold for NaN
// vertices), or a curve with so many pieces that its flattening may be
// refused (the refusal must stand).
std::optional<Rect> vertex_reach(const CommandRows& rows) {
    // A piece count within half the caps leaves room for the rounding of the
    // starts the flattening sees.
    constexpr double kArcPieceRoom = static_cast<double>(kMaxArcSegments / 2);
    constexpr double kBezierPieceRoom = static_cast<double>(kMaxBezierSegments / 2);
    // Pieces per unit of length at the measuring resolution (1 / 0.1 rounds
    // to exactly 10).
    constexpr double kPiecesPerLength = 1.0 / kMeasureResolution;
    static_assert(kPiecesPerLength == 10.0);
    // A full turn at the mean radius is pi (r0 + r1) long: its pieces per
    // unit of r0 + r1, pi / resolution, rounded up to a power of two.
    constexpr double kArcPiecesPerRadii = [] {
        double p = 1.0;
        while (p < kPi * kPiecesPerLength) p *= 2.0;
        return p;
    }();
    static_assert(kArcPiecesPerRadii == 32.0);
    Point3D start{};
    for (const CommandRow& row : rows) {
        const Point3D end = row_end(row);
        switch (command_type(row)) {
            case CommandType::Arc: {
                const double cx = start.x + row[COL_I], cy = start.y + row[COL_J];
                const double r0 = std::hypot(start.x - cx, start.y - cy);
                const double r1 = std::hypot(end.x - cx, end.y - cy);
                // At most a full turn at the mean radius.
                if (!((r0 + r1) * kArcPiecesPerRadii < kArcPieceRoom)) return std::nullopt;
                break;
            }
            case CommandType::Bezier: {
                const double length = std::hypot(row[COL_C2X] - end.x, row[COL_C2Y] - end.y) +
                                      (std::hypot(row[COL_C1X] - row[COL_C2X], row[COL_C1Y] - row[COL_C2Y]) +
                                       std::hypot(start.x - row[COL_C1X], start.y - row[COL_C1Y]));
                if (!(length * kPiecesPerLength < kBezierPieceRoom)) return std::nullopt;
                break;
            }
            default:
                break;
        }
        start = end;
    }
    return rows_vertex_reach(rows);
}

}  // namespace

bool encloses(const Geometry& container, const Geometry& content) {
    if (container.data.empty() && container.pending_data.empty()) return false;
    if (content.data.empty() && content.pending_data.empty()) return false;
    // Decodes every row of both: no later step meets an invalid one.
    const Rect outer = geometry_drawn_bounds(container);
    const Rect inner = geometry_drawn_bounds(content);
    // Written so that a NaN bound fails.
    if (!rect_holds(outer, inner)) return false;
    if (find_any_intersection(container.data, content.data, false, false)) return false;
    const std::vector<Polygon3D> runs = content.segments();
    if (runs.empty() || runs.front().empty()) return false;
    const Point3D probe = runs.front().front();

    // point_in_polygon is false outside the box of a contour's vertices, so a
    // contour whose vertices cannot reach the probe counts for nothing and is
    // neither flattened nor tested. The others are flattened once: their
    // area is that of the same vertices.
    int64_t count = 0;
    for (const Geometry& contour : split_into_contours(container)) {
        count_steps(contour.data.size());
        const std::optional<Rect> reach = vertex_reach(contour.data);
        if (reach && outside_rect(*reach, probe.x, probe.y)) continue;
        const std::optional<ValidContour> c = valid_contour(contour);
        if (!c || !c->is_closed) continue;
        if (!point_in_polygon(probe.x, probe.y, c->vertices)) continue;
        const double a = closed_list_signed_area(c->vertices);
        if (a > kZero) {
            ++count;
        } else if (a < -kZero) {
            --count;
        }
    }
    return count > 0;
}

}  // namespace vardel
