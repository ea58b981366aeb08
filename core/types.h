// Plain value types shared by every part of the geometry core.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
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

// The rules of rects, shared so that each is written once. Each keeps a
// fixed behaviour on NaN, said beside it; std::min(a, b) and std::max(a, b)
// give a when either is NaN.

// Minimum and maximum that ignore a NaN operand (the other one wins), so a
// NaN never widens nor poisons a bound; unlike fmin and fmax, the result on
// equal zeros of either sign is fixed (the first operand).
inline double min_ignoring_nan(double a, double b) noexcept {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return b < a ? b : a;
}

inline double max_ignoring_nan(double a, double b) noexcept {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return b > a ? b : a;
}

// Whether (x, y) lies outside the rect, its bounds counting as inside; a
// comparison with NaN never puts a point outside.
inline bool outside_rect(const Rect& r, double x, double y) noexcept {
    return x < r.min_x || x > r.max_x || y < r.min_y || y > r.max_y;
}

// Whether p lies in the rect, its bounds included; false on NaN.
inline bool rect_holds(const Rect& r, Point p) noexcept {
    return r.min_x <= p.x && p.x <= r.max_x && r.min_y <= p.y && p.y <= r.max_y;
}

// Whether `inner` lies in `outer`, bounds included; false on NaN.
inline bool rect_holds(const Rect& outer, const Rect& inner) noexcept {
    return inner.min_x >= outer.min_x && inner.min_y >= outer.min_y && outer.max_x >= inner.max_x &&
           outer.max_y >= inner.max_y;
}

// Whether two rects share a point, touching ones included; true when a
// bound is NaN (no separation is found).
inline bool rects_overlap(const Rect& p, const Rect& q) noexcept {
    return !(q.min_x > p.max_x || p.min_x > q.max_x || q.min_y > p.max_y || p.min_y > q.max_y);
}

// The rect of the two points (x0, y0) and (x1, y1); a NaN takes the first
// point's coordinate.
inline Rect rect_between(double x0, double y0, double x1, double y1) noexcept {
    return Rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// The rect of two rects; a NaN takes a's bound.
inline Rect rect_union(const Rect& a, const Rect& b) noexcept {
    return Rect{std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
                std::max(a.max_y, b.max_y)};
}

// r grown to hold (x, y); a NaN keeps r's bound.
inline void widen_to(Rect& r, double x, double y) noexcept {
    r.min_x = std::min(r.min_x, x);
    r.min_y = std::min(r.min_y, y);
    r.max_x = std::max(r.max_x, x);
    r.max_y = std::max(r.max_y, y);
}

// As widen_to with fmin and fmax: a NaN on either side gives the other one.
inline void widen_to_ignoring_nan(Rect& r, double x, double y) noexcept {
    r.min_x = std::fmin(r.min_x, x);
    r.min_y = std::fmin(r.min_y, y);
    r.max_x = std::fmax(r.max_x, x);
    r.max_y = std::fmax(r.max_y, y);
}

// As widen_to with min_ignoring_nan and max_ignoring_nan: a NaN on either
// side gives the other one, and of equal zeros r keeps its own. A rect
// started at NaN thus ends as the bounds of the coordinates that are not NaN
// (NaN on an axis that has none), with no starting value left standing.
inline void widen_to_skipping_nan(Rect& r, double x, double y) noexcept {
    r = Rect{min_ignoring_nan(r.min_x, x), min_ignoring_nan(r.min_y, y), max_ignoring_nan(r.max_x, x),
             max_ignoring_nan(r.max_y, y)};
}

// r widened by `margin` on every side.
inline Rect widened(const Rect& r, double margin) noexcept {
    return Rect{r.min_x - margin, r.min_y - margin, r.max_x + margin, r.max_y + margin};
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
    double t = 0.0;  // position along the primitive, in [0, 1]
    double distance_sq = 0.0;  // squared distance to the query point
};

// One command of a path: type, end x, y, z, then c4..c7 (see core/command.h).
using CommandRow = std::array<double, 8>;
using CommandRows = std::vector<CommandRow>;

// Users' coordinates are scaled by this before integer polygon work.
inline constexpr int64_t CLIPPER_SCALE = 10000000;

}  // namespace vardel
