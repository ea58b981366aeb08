#include "core/algo/clipping.h"

#include <algorithm>
#include <cmath>

#include "core/shape/line.h"
#include "core/shape/polygon.h"
#include "core/tolerance.h"

namespace vardel {
namespace {

constexpr unsigned kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8;

// Moves of one end onto a boundary; exact arithmetic needs at most two.
constexpr int kMaxMovesPerEnd = 8;

// A coordinate on the boundary, or NaN, sets no bit.
unsigned outcode(double x, double y, const Rect& r) {
    unsigned code = 0;
    if (x < r.min_x) code |= kLeft;
    else if (x > r.max_x) code |= kRight;
    if (y < r.min_y) code |= kBelow;
    else if (y > r.max_y) code |= kAbove;
    return code;
}

// The pieces between neighbouring crossing parameters whose midpoint is
// inside some polygon (keep_inside) or inside none (otherwise).
std::vector<Segment3D> split_by_polygons(Point3D p1, Point3D p2, const PolygonList& polygons, bool keep_inside) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
    const std::vector<double> ts =
        get_line_segment_polygon_intersections(Point{p1.x, p1.y}, Point{p2.x, p2.y}, polygons);
    std::vector<Segment3D> pieces;
    for (size_t k = 0; k + 1 < ts.size(); ++k) {
        const double a = ts[k], b = ts[k + 1];
        if (std::fabs(a - b) < kZero) continue;
        const double t = (a + b) / 2.0;
        const double mx = p1.x + t * dx, my = p1.y + t * dy;
        bool inside = false;
        for (const Polygon& polygon : polygons) {
            if (point_in_polygon(mx, my, polygon)) {
                inside = true;
                break;
            }
        }
        if (inside != keep_inside) continue;
        pieces.push_back(Segment3D{p1.x + a * dx, p1.y + a * dy, p1.z + a * dz,
                                   p1.x + b * dx, p1.y + b * dy, p1.z + b * dz});
    }
    return pieces;
}

}  // namespace

std::optional<std::pair<Point3D, Point3D>> clip_line_segment_with_rect(Point3D p1, Point3D p2,
                                                                        const Rect& rect) {
    unsigned c1 = outcode(p1.x, p1.y, rect);
    unsigned c2 = outcode(p2.x, p2.y, rect);
    if (c1 == 0 && c2 == 0) return std::pair{p1, p2};
    // The direction of the segment as passed in; it stays fixed while the
    // ends move along the line.
    const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
    int moves1 = 0, moves2 = 0;
    for (;;) {
        if (c1 & c2) return std::nullopt;
        const bool first = c1 != 0;
        const unsigned c = first ? c1 : c2;
        int& moves = first ? moves1 : moves2;
        Point3D& p = first ? p1 : p2;
        unsigned& code = first ? c1 : c2;
        if (moves == kMaxMovesPerEnd) {
            // The end alternates between two boundaries: at a corner, where
            // rounding puts each move a hair outside the other boundary, or
            // on values that are not finite. On a proper rect the end is
            // within rounding of it and is put onto it; an inverted rect
            // holds no point.
            if (!(rect.min_x <= rect.max_x && rect.min_y <= rect.max_y)) return std::nullopt;
            p.x = std::clamp(p.x, rect.min_x, rect.max_x);
            p.y = std::clamp(p.y, rect.min_y, rect.max_y);
            code = 0;
        } else {
            ++moves;
            const Point3D s = p1;  // every new point is computed from p1
            if (c & kAbove) {
                p = {s.x + dx * (rect.max_y - s.y) / dy, rect.max_y, s.z + dz * (rect.max_y - s.y) / dy};
            } else if (c & kBelow) {
                p = {s.x + dx * (rect.min_y - s.y) / dy, rect.min_y, s.z + dz * (rect.min_y - s.y) / dy};
            } else if (c & kRight) {
                p = {rect.max_x, s.y + dy * (rect.max_x - s.x) / dx, s.z + dz * (rect.max_x - s.x) / dx};
            } else {
                p = {rect.min_x, s.y + dy * (rect.min_x - s.x) / dx, s.z + dz * (rect.min_x - s.x) / dx};
            }
            code = outcode(p.x, p.y, rect);
        }
        if (c1 == 0 && c2 == 0) return std::pair{p1, p2};
    }
}

std::vector<Segment3D> clip_line_segment_with_polygons(Point3D p1, Point3D p2, const PolygonList& polygons) {
    if (polygons.empty()) return {};
    return split_by_polygons(p1, p2, polygons, true);
}

std::vector<Segment3D> subtract_polygons_from_line_segment(Point3D p1, Point3D p2,
                                                           const PolygonList& polygons) {
    return split_by_polygons(p1, p2, polygons, false);
}

}  // namespace vardel
