#include "core/path/pieces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vardel {

namespace {

constexpr double kReachRange = 0x1p500;

void take(Rect& r, double x, double y) {
    r.min_x = std::min(r.min_x, x);
    r.min_y = std::min(r.min_y, y);
    r.max_x = std::max(r.max_x, x);
    r.max_y = std::max(r.max_y, y);
}

// A NaN coordinate must not slip through std::min and std::max unseen.
bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

Rect row_vertex_hull(const CommandRow& row, Point3D start) {
    const Point3D end = row_end(row);
    Rect r{end.x, end.y, end.x, end.y};
    bool all_finite = finite(end.x, end.y);
    switch (command_type(row)) {
        case CommandType::Arc: {
            const double cx = start.x + row[COL_I], cy = start.y + row[COL_J];
            const double radius = std::max(std::hypot(start.x - cx, start.y - cy), std::hypot(end.x - cx, end.y - cy));
            take(r, cx - radius, cy - radius);
            take(r, cx + radius, cy + radius);
            all_finite = all_finite && finite(cx - radius, cy - radius) && finite(cx + radius, cy + radius);
            break;
        }
        case CommandType::Line:
            take(r, start.x, start.y);
            all_finite = all_finite && finite(start.x, start.y);
            break;
        case CommandType::Bezier:
            take(r, start.x, start.y);
            take(r, row[COL_C1X], row[COL_C1Y]);
            take(r, row[COL_C2X], row[COL_C2Y]);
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
        const Rect hull = row_vertex_hull(row, start);
        r = Rect{std::min(r.min_x, hull.min_x), std::min(r.min_y, hull.min_y), std::max(r.max_x, hull.max_x),
                 std::max(r.max_y, hull.max_y)};
        start = row_end(row);
    }
    const double magnitude =
        std::max(std::max(std::fabs(r.min_x), std::fabs(r.max_x)), std::max(std::fabs(r.min_y), std::fabs(r.max_y)));
    if (!(magnitude < kReachRange)) return std::nullopt;
    const double slack = magnitude * 0x1p-30 + 0x1p-1000;
    return Rect{r.min_x - slack, r.min_y - slack, r.max_x + slack, r.max_y + slack};
}

}  // namespace vardel
