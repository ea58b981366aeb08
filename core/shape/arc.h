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

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/shape/sweep.h"
#include "core/types.h"

namespace vardel {

struct ArcAngles {
    double start_angle = 0.0;  // atan2 of the start about the centre
    double end_angle = 0.0;    // atan2 of the end about the centre
    double sweep = 0.0;        // plain rule; negative is clockwise
};

// Largest number of pieces one arc may be flattened into. A count beyond it
// (a resolution far too small for the arc) is refused with std::bad_alloc
// rather than exhausting memory.
inline constexpr uint64_t kMaxArcSegments = uint64_t{1} << 24;

// Flattens the arc row that starts at `start` into pieces of about
// `resolution` length: at least 2 pieces, an even number for a full circle,
// and a single piece when the start radius is below 1e-9. An end radius that
// differs from the start radius gives a spiral that still reaches the end.
// Throws ValueError for a zero resolution and std::bad_alloc for a count
// beyond kMaxArcSegments.
std::vector<Segment3D> linearize_arc_row(const CommandRow& row, Point3D start, double resolution);

// The same operation under the name of its Python function.
std::vector<Segment3D> linearize_arc(const CommandRow& row, Point3D start, double resolution);

ArcAngles get_arc_angles(Point start, Point end, Point center, bool clockwise);

// Exact bounding box of the arc whose centre is start + offset (start radius).
Rect get_arc_bounds(Point start, Point end, Point offset, bool clockwise);

// The point halfway along the sweep, on the start circle.
Point get_arc_midpoint(Point start, Point end, Point center, bool clockwise);

// Nearest point of the arc row to (x, y). Spirals are measured on their
// flattening at 0.1; none only when that flattening is empty.
std::optional<ClosestPoint> get_arc_closest_point(const CommandRow& row, Point3D start, double x,
                                                  double y);

// Whether the arc lies in the union of the polygons, judged at its bounding
// box corners, its end points and its midpoint. False for no polygons.
bool is_arc_inside_polygons(Point start, Point end, Point offset, bool clockwise,
                            const PolygonList& polygons);

bool does_arc_intersect_rect(Point start, Point end, Point center, bool clockwise, const Rect& rect);

// Whether the arc meets the disc of the given circle (an end inside counts).
bool does_arc_intersect_circle(Point start, Point end, Point center, bool clockwise,
                               Point circle_center, double circle_radius);

// Whether `mouse` lies clockwise of `start` as seen from `center`.
bool get_arc_direction(Point center, Point start, Point mouse);

// Whether the open point sequence turns clockwise about `center`.
bool is_arc_clockwise(std::span<const Point> points, Point center);

// Whether `angle` lies on the arc from `start` to `end` (radians, any range).
bool is_angle_between(double angle, double start, double end, bool clockwise);

}  // namespace vardel
