// Plain value types shared by every part of the geometry core.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vardel {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Point3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// (min_x, min_y, max_x, max_y)
struct Rect {
    double min_x = 0.0;
    double min_y = 0.0;
    double max_x = 0.0;
    double max_y = 0.0;
};

// Whether (x, y) lies outside the rect, its bounds counting as inside; a
// comparison with NaN never puts a point outside.
inline bool outside_rect(const Rect& r, double x, double y) noexcept {
    return x < r.min_x || x > r.max_x || y < r.min_y || y > r.max_y;
}

struct IntPoint {
    int64_t x = 0;
    int64_t y = 0;
};

using Polygon = std::vector<Point>;
using Polygon3D = std::vector<Point3D>;
using PolygonList = std::vector<Polygon>;
using IntPolygon = std::vector<IntPoint>;
using IntPolygonList = std::vector<IntPolygon>;

struct Edge {
    Point start;
    Point end;
};

// Start, first control, second control, end.
struct CubicBezier {
    Point p0, p1, p2, p3;
};

// (x0, y0, z0, x1, y1, z1): the unit of every curve linearization.
struct Segment3D {
    double x0 = 0.0, y0 = 0.0, z0 = 0.0;
    double x1 = 0.0, y1 = 0.0, z1 = 0.0;
};

// Result of projecting a point onto a segment, arc or curve.
struct ClosestPoint {
    Point point;
    double t = 0.0;            // position along the primitive, in [0, 1]
    double distance_sq = 0.0;  // squared distance to the query point
};

// One command of a path: type, end x, y, z, then c4..c7 (see core/command.h).
using CommandRow = std::array<double, 8>;
using CommandRows = std::vector<CommandRow>;

// Users' coordinates are scaled by this before integer polygon work.
inline constexpr int64_t CLIPPER_SCALE = 10000000;

}  // namespace vardel
