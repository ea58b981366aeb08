// Circular arcs in the x-y plane: the linearizer that flattens one arc row
// into straight pieces, and the arc measures and tests built on the sweep
// rules of sweep.h.
//
// An arc row is a CommandRow (3.0, x, y, z, i, j, cw, 0): it ends at (x, y, z),
// its centre is its start point plus (i, j), and it runs clockwise whenever
// cw != 0.0 (a NaN counts as clockwise). Loose arcs take the centre either
// as an absolute point (`center`) or as the offset from the start (`offset`),
// as each declaration names it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/interrupt.h"
#include "core/shape/sweep.h"
#include "core/types.h"

namespace vardel {

struct ArcAngles {
    double start_angle = 0.0;  // atan2 of the start about the centre
    double end_angle = 0.0;  // atan2 of the end about the centre
    double sweep = 0.0;  // plain rule; negative is clockwise
};

// Largest number of pieces linearize_arc_row returns. A count beyond it (a
// resolution far too small for the arc) is refused with TooLarge rather than
// exhausting memory; for_each_arc_row_piece has no such cap.
inline constexpr uint64_t kMaxArcSegments = uint64_t{1} << 24;

// How one arc row is flattened: the values every piece is computed from and
// the number of pieces.
struct ArcRowPlan {
    Point3D start;
    Point3D end;
    double cx = 0.0, cy = 0.0;  // centre
    double r0 = 0.0, r1 = 0.0;  // start and end radius
    double a0 = 0.0;  // start angle
    double sweep = 0.0;
    uint64_t count = 1;  // pieces; UINT64_MAX when beyond 64 bits
    bool straight = false;  // start radius below 1e-9: one piece to the end
};

// Plans the flattening of the arc row that starts at `start` into pieces of
// about `resolution` length: at least 2 pieces, an even number for a full
// circle, and a single piece when the start radius is below 1e-9.
ArcRowPlan plan_arc_row(const CommandRow& row, Point3D start, double resolution);

// Whether plan_arc_row draws the arc row that starts at `start` as a full
// circle: its end within 1e-9 of its start in x and in y, and its start
// radius (about start + (i, j)) above 1e-9.
bool is_full_circle_arc_row(const CommandRow& row, Point3D start);

// Refuses a plan whose count exceeds `limit`: ValueError for a zero
// resolution (an unbounded count), TooLarge naming the count otherwise.
[[noreturn]] void refuse_arc_row(const CommandRow& row, Point3D start, double resolution, uint64_t limit);

// Where vertex k (1 <= k <= count) of a plan that is not straight lies: at
// t = k / count along the sweep, the radius and the z rise. Vertex 0 is the
// start point itself. The parts are given as well, for routines that bound
// a run of vertices without making them.
inline double planned_arc_t(const ArcRowPlan& p, uint64_t k) {
    return static_cast<double>(k) / static_cast<double>(p.count);
}
inline double planned_arc_angle(const ArcRowPlan& p, double t) { return p.a0 + p.sweep * t; }
inline double planned_arc_radius(const ArcRowPlan& p, double t) { return p.r0 + (p.r1 - p.r0) * t; }
// The point of the planned curve at t in [0, 1], by the vertex formula.
inline Point3D planned_arc_point(const ArcRowPlan& p, double t) {
    const double angle = planned_arc_angle(p, t);
    const double radius = planned_arc_radius(p, t);
    return Point3D{p.cx + std::cos(angle) * radius, p.cy + std::sin(angle) * radius,
                   p.start.z + (p.end.z - p.start.z) * t};
}
inline Point3D planned_arc_vertex(const ArcRowPlan& p, uint64_t k) { return planned_arc_point(p, planned_arc_t(p, k)); }

// The number of pieces of a plan.
inline uint64_t planned_arc_pieces(const ArcRowPlan& p) noexcept { return p.straight ? 1 : p.count; }

// Calls fn(const Segment3D&) for each planned piece in order, piece k ending
// at vertex k, or for the first `first_pieces` of them; each joint is
// computed once and shared by the two pieces meeting there. Every piece is
// a step of work (core/interrupt.h). p.count is below UINT64_MAX.
template <class F>
void for_each_planned_arc_piece(const ArcRowPlan& p, F&& fn, uint64_t first_pieces = UINT64_MAX) {
    if (p.straight) {
        fn(Segment3D{p.start.x, p.start.y, p.start.z, p.end.x, p.end.y, p.end.z});
        return;
    }
    Point3D a = p.start;
    for_each_step(1, std::min(p.count, first_pieces) + 1, [&](uint64_t k) {
        const Point3D b = planned_arc_vertex(p, k);
        fn(Segment3D{a.x, a.y, a.z, b.x, b.y, b.z});
        a = b;
    });
}

// plan_arc_row for a walk over the pieces with no cap: TooLarge for a count
// that does not fit in 64 bits, ValueError for a zero resolution.
inline ArcRowPlan plan_walked_arc_row(const CommandRow& row, Point3D start, double resolution) {
    const ArcRowPlan plan = plan_arc_row(row, start, resolution);
    if (plan.count == UINT64_MAX) refuse_arc_row(row, start, resolution, UINT64_MAX - 1);
    return plan;
}

// The pieces of linearize_arc_row, one at a time and with no cap, for
// routines that only reduce over them. Throws ValueError for a zero
// resolution and TooLarge for a count that does not fit in 64 bits.
template <class F>
void for_each_arc_row_piece(const CommandRow& row, Point3D start, double resolution, F&& fn) {
    for_each_planned_arc_piece(plan_walked_arc_row(row, start, resolution), fn);
}

// The planned pieces as a list. An end radius that differs from the start
// radius gives a spiral that still reaches the end. Throws ValueError for a
// zero resolution and TooLarge for a count beyond kMaxArcSegments.
std::vector<Segment3D> linearize_arc_row(const CommandRow& row, Point3D start, double resolution);

// The same operation under the name of its Python function.
std::vector<Segment3D> linearize_arc(const CommandRow& row, Point3D start, double resolution);

ArcAngles get_arc_angles(Point start, Point end, Point center, bool clockwise);

// The point that the arc row drawn from `start` passes in the direction,
// about its centre, in which its circle lies farthest from `from` in x and y
// (the whole circle of a full-circle row), or none when its sweep (the
// linearizer's, as flattening draws it) misses that direction or the row
// flattens to one straight piece. On a circular arc only its ends can lie
// farther from `from` in x and y; on a spiral it is a point the row draws.
std::optional<Point3D> arc_row_point_away_from(const CommandRow& row, Point3D start, Point3D from);

// Exact bounding box of the arc whose centre is start + offset (start radius).
Rect get_arc_bounds(Point start, Point end, Point offset, bool clockwise);

// The same box with every axis direction of the circle covered: the bounds
// of the whole circle (centre start + offset, radius |offset|) and of the
// two end points.
Rect get_full_circle_bounds(Point start, Point end, Point offset);

// The point halfway along the sweep, on the start circle.
Point get_arc_midpoint(Point start, Point end, Point center, bool clockwise);

// Nearest point of the arc row to (x, y). Spirals are measured on their
// flattening at 0.1, walked piece by piece (no cap).
std::optional<ClosestPoint> get_arc_closest_point(const CommandRow& row, Point3D start, double x, double y);

// Whether the arc lies in the union of the polygons, judged at its bounding
// box corners, its end points and its midpoint. False for no polygons.
bool is_arc_inside_polygons(Point start, Point end, Point offset, bool clockwise, const PolygonList& polygons);

bool does_arc_intersect_rect(Point start, Point end, Point center, bool clockwise, const Rect& rect);

// Whether the arc meets the disc of the given circle (an end inside counts).
bool does_arc_intersect_circle(Point start, Point end, Point center, bool clockwise, Point circle_center,
                               double circle_radius);

// Whether `mouse` lies clockwise of `start` as seen from `center`.
bool get_arc_direction(Point center, Point start, Point mouse);

// Whether the open point sequence turns clockwise about `center`.
bool is_arc_clockwise(std::span<const Point> points, Point center);

// Whether `angle` lies on the arc from `start` to `end` (radians, any range).
bool is_angle_between(double angle, double start, double end, bool clockwise);

}  // namespace vardel
