// Straight-segment geometry in x and y: crossings of two segments, closest
// points, segment against rect and circle, the ordered crossing parameters
// of a segment with a set of polygon rings, and the angle at a vertex.
#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "core/tolerance.h"
#include "core/types.h"

namespace vardel {

// Two segments whose raw determinant is below this in magnitude are
// parallel (not normalised by the lengths). The crossing tests of paths
// bound how far apart two pieces can cross from it.
inline constexpr double kParallelEps = kZero;

// The shared two-segment formula for p1-p2 against p3-p4: den is the raw
// determinant, t the parameter on p1-p2, u the parameter on p3-p4. t and u
// are only computed when the segments are not parallel (|den| >=
// kParallelEps).
struct SegmentCrossing {
    double den = 0.0;
    double t = 0.0;
    double u = 0.0;
    bool parallel = true;  // |den| < kParallelEps

    // Not parallel and 0 <= t <= 1 and 0 <= u <= 1, ends included; NaN fails.
    bool crosses() const noexcept;
};

SegmentCrossing segment_crossing(Point p1, Point p2, Point p3, Point p4) noexcept;

// The crossing point of segments p1-p2 and p3-p4, or none when they are
// parallel (collinear overlaps included) or miss each other.
std::optional<Point> get_line_segment_intersection(Point p1, Point p2, Point p3, Point p4) noexcept;

// The point of segment p1-p2 closest to q, its parameter (clamped to [0, 1],
// 0 on a segment shorter than 1e-6) and its squared distance to q.
ClosestPoint get_line_segment_closest_point(Point p1, Point p2, Point q) noexcept;

// Whether every squared distance to q (x, y) is infinite or NaN, as it is
// when a coordinate of q is not finite: then none is smaller than another,
// and a search for the first strictly nearest piece keeps its first piece.
inline bool no_distance_to_compare(double x, double y) noexcept { return !(std::isfinite(x) && std::isfinite(y)); }

// True when either end lies in the rect (borders included) or the segment
// crosses one of its four sides.
bool does_line_segment_intersect_rect(Point p1, Point p2, const Rect& rect) noexcept;

// True when the segment comes within radius of center (touching counts).
bool does_line_segment_intersect_circle(Point p1, Point p2, Point center, double radius) noexcept;

// Parameters on p1-p2 of its crossings with every edge of every ring (closing
// edges included), starting from [0.0, 1.0], each value listed once, in
// ascending order. Throws InternalError when a parameter is NaN (only
// reachable through infinite or overflowing coordinates): there is no order.
std::vector<double> get_line_segment_polygon_intersections(Point p1, Point p2, const PolygonList& polygons);

// The crossing of the infinite lines through p1, p2 and through p3, p4; none
// only when the determinant is exactly zero.
std::optional<Point> get_line_line_intersection(Point p1, Point p2, Point p3, Point p4) noexcept;

// Projection of (x, y) onto the infinite line through line_p1, line_p2
// (not clamped); line_p1 when the two points nearly coincide.
Point get_line_closest_point(Point line_p1, Point line_p2, double x, double y) noexcept;

// Distance from point to the segment line_p1-line_p2 (the projection is
// clamped to the segment); measured from line_p1 when the segment is shorter
// than 1e-6.
double get_point_line_distance(Point point, Point line_p1, Point line_p2) noexcept;

// True when the projection of point falls on the segment, ends included. No
// distance test: a point far off the line but between the ends is "on" it.
bool is_point_on_line_segment(Point point, Point seg_p1, Point seg_p2) noexcept;

// The angle at p1 between p0 and p2, in [0, pi]; pi when either arm is
// (nearly) zero long.
double get_angle_at_vertex(Point p0, Point p1, Point p2);

}  // namespace vardel
