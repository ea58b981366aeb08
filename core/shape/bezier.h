// Cubic Bezier curves: fixed-step sampling (the form in which every path
// routine flattens a Bezier row), flattening to a tolerance, adaptive
// subdivision, exact bounds, clipping against a rect, the closest point of a
// Bezier row, containment in polygons, and the small measures the Python
// functions expose.
//
// A Bezier row is a CommandRow (4.0, x, y, z, c1x, c1y, c2x, c2y) that starts
// at the end of the previous row; its controls carry no z and are given one
// third and two thirds of the way from the start z to the end z.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/interrupt.h"
#include "core/types.h"

namespace vardel {

// Largest number of pieces or points one curve may be turned into as a
// result. A count beyond it (a step far too small for the curve, or a
// subdivision that never gets flat) is refused with TooLarge rather than
// exhausting memory; for_each_bezier_row_piece has no such cap.
inline constexpr uint64_t kMaxBezierSegments = uint64_t{1} << 24;

// Largest sample count of get_bezier_closest_point, which measures its pieces
// without storing them (a control polygon of about 1.3 million units): a
// bound on its time, not its memory.
inline constexpr uint64_t kMaxClosestPointSamples = uint64_t{1} << 28;

// One coordinate of the cubic at t, as the Bernstein sum in its fixed order;
// gives exactly a at t = 0 and d at t = 1.
inline double cubic_at(double a, double b, double c, double d, double t) {
    const double u = 1.0 - t;
    const double w0 = u * (u * u);
    const double w1 = ((u * u) * 3.0) * t;
    const double w2 = (u * 3.0) * (t * t);
    const double w3 = (t * t) * t;
    return w3 * d + (w2 * c + (w1 * b + w0 * a));
}

inline Point3D cubic_at_3d(const Point3D& p0, const Point3D& p1, const Point3D& p2, const Point3D& p3, double t) {
    return Point3D{cubic_at(p0.x, p1.x, p2.x, p3.x, t), cubic_at(p0.y, p1.y, p2.y, p3.y, t),
                   cubic_at(p0.z, p1.z, p2.z, p3.z, t)};
}

// The fixed-step sampling itself: calls fn(i, piece) where piece i runs from
// the curve at t = i / n to the curve at t = (i + 1) / n. Each joint is
// evaluated once and shared by the two pieces meeting there. Every piece is
// a step of work (core/interrupt.h).
template <class F>
void for_each_bezier_piece(const Point3D& p0, const Point3D& p1, const Point3D& p2, const Point3D& p3, uint64_t n,
                           F&& fn) {
    if (n == 0) return;
    const double count = static_cast<double>(n);
    Point3D a = cubic_at_3d(p0, p1, p2, p3, 0.0);
    for_each_step(0, n, [&](uint64_t i) {
        const Point3D b = cubic_at_3d(p0, p1, p2, p3, static_cast<double>(i + 1) / count);
        fn(i, Segment3D{a.x, a.y, a.z, b.x, b.y, b.z});
        a = b;
    });
}

// How one Bezier row is sampled: its 3-D curve (controls at one and two
// thirds of the z rise) and the number of pieces.
struct BezierRowPlan {
    Point3D p0, p1, p2, p3;
    double needed = 2.0;  // the count as a double, beyond 64 bits too
    uint64_t count = 2;  // UINT64_MAX when beyond 64 bits
};

// max(2, ceil(L / max_seg_length)) pieces, L the control-polygon length in x
// and y.
BezierRowPlan plan_bezier_row(const CommandRow& row, Point3D start, double max_seg_length);

// Refuses a plan whose count exceeds `limit`: ValueError when a zero step
// makes the count unbounded, TooLarge naming the count otherwise.
[[noreturn]] void refuse_bezier_row(const BezierRowPlan& plan, double max_seg_length, uint64_t limit);

// The pieces of linearize_bezier_row, one at a time as fn(const Segment3D&)
// and with no cap, for routines that only reduce over them. Throws
// ValueError when a zero step makes the count unbounded and TooLarge for a
// count that does not fit in 64 bits.
template <class F>
void for_each_bezier_row_piece(const CommandRow& row, Point3D start, double max_seg_length, F&& fn) {
    const BezierRowPlan c = plan_bezier_row(row, start, max_seg_length);
    if (c.count == UINT64_MAX) refuse_bezier_row(c, max_seg_length, UINT64_MAX - 1);
    for_each_bezier_piece(c.p0, c.p1, c.p2, c.p3, c.count, [&](uint64_t, const Segment3D& s) { fn(s); });
}

// Whether the Bezier row drawn from `start` (its 3-D curve) passes a point
// whose squared 3-D distance from `from` is not below radius_sq (a NaN
// distance counts as not below). The curve lies in the hull of its control
// points, so a piece whose four lie strictly inside the ball does not; one
// with an end point outside it does; any other piece is halved. A piece
// still undecided after 64 halvings runs within rounding of the sphere and
// counts as staying inside.
bool bezier_row_reaches(const CommandRow& row, Point3D start, Point3D from, double radius_sq);

// A quadratic Bezier: start, its one control, end.
struct QuadraticBezier {
    Point p0, control, p2;
};

// Point of the curve at t (2-D), t not clamped; exactly p0 at 0 and p3 at 1.
Point bezier_point_at(Point p0, Point p1, Point p2, Point p3, double t);

// De Casteljau split at t (not clamped): the parts before and after t.
std::pair<CubicBezier, CubicBezier> split_bezier_at(Point p0, Point p1, Point p2, Point p3, double t);

// Cuts the curve into n pieces at t = i / n, evaluated in 3-D. Neighbouring
// pieces share their joint exactly; n = 0 gives none. Throws TooLarge for n
// beyond kMaxBezierSegments.
std::vector<Segment3D> linearize_bezier(Point3D p0, Point3D p1, Point3D p2, Point3D p3, uint64_t n);

// The planned pieces of the Bezier row starting at `start` as a list. Throws
// ValueError when a zero step makes the count unbounded and TooLarge for a
// count beyond kMaxBezierSegments.
std::vector<Segment3D> linearize_bezier_row(const CommandRow& row, Point3D start, double max_seg_length);

// The number of pieces get_bezier_closest_point samples the row into: 200
// per unit of control-polygon length, at least 2.
uint64_t bezier_closest_point_samples(const CommandRow& row, Point3D start);

// Nearest point (in x and y) of the Bezier row to (x, y), measured on a
// sampling of bezier_closest_point_samples pieces. Throws TooLarge for a
// count beyond kMaxClosestPointSamples.
std::optional<ClosestPoint> get_bezier_closest_point(const CommandRow& row, Point3D start, double x, double y);

// Recursive halving until both controls lie within the squared tolerance of
// the chord; appends the end point of every accepted piece (never p0). A
// piece deeper than 9 is accepted as it is, so a whole curve (depth 0) gives
// at most 1024 points and a starting depth of 10 or more gives p3 alone.
void flatten_bezier(Point3D p0, Point3D p1, Point3D p2, Point3D p3, double tolerance_sq, uint64_t depth,
                    Polygon3D& out);

// p0 followed by flatten_bezier from depth 0; the tolerance is a length
// (squared here), 0.01 when absent.
Polygon3D linearize_bezier_segment(Point3D p0, Point3D p1, Point3D p2, Point3D p3, std::optional<double> tolerance);

// Appends, in curve order, the split points of the halvings needed until
// every piece is flat or `max_subdivisions` deep. When the points would
// exceed kMaxBezierSegments, throws ValueError if the tolerance is not
// positive (nothing is ever flat then) and TooLarge otherwise.
void subdivide_bezier_adaptive(Point p0, Point p1, Point p2, Point p3, uint64_t depth, uint64_t max_subdivisions,
                               double tolerance_sq, std::vector<Point>& out);

// The interior split points of subdivide_bezier_adaptive, then p3 (p0 is not
// in the result).
std::vector<Point> linearize_bezier_adaptive(Point p0, Point p1, Point p2, Point p3, double tolerance_sq,
                                             uint64_t max_subdivisions);

// Appends the values of one coordinate of the curve where its derivative
// vanishes strictly inside (0, 1); a, b, c, d are that coordinate of p0..p3.
void push_bezier_axis_extrema(double a, double b, double c, double d, std::vector<double>& out);

// Exact bounding box through the derivative's roots.
Rect get_bezier_bounds(Point p0, Point p1, Point p2, Point p3);

// Ascending, distinct curve parameters where the curve meets the rect's
// edges (rounded to 12 decimals), always holding 0.0 and 1.0.
std::vector<double> get_bezier_rect_intersections(Point p0, Point p1, Point p2, Point p3, const Rect& rect);

// The pieces of the curve that lie inside the rect, in curve order.
std::vector<CubicBezier> clip_bezier_with_rect(Point p0, Point p1, Point p2, Point p3, const Rect& rect);

// Whether the curve lies in the union of the polygons, judged at its bounding
// box corners, its end points and its midpoint. False for no polygons.
bool is_bezier_inside_polygons(Point p0, Point p1, Point p2, Point p3, const PolygonList& polygons);

// One quadratic in place of the cubic: control (p0 + 3 p1 + 3 p2) / 7.
QuadraticBezier convert_cubic_bezier_to_quadratic(Point p0, Point p1, Point p2, Point p3);

// The larger squared distance of the controls b, c from the line through the
// ends a, d (from a itself when a and d nearly coincide).
double bezier_flatness_sq(Point a, Point b, Point c, Point d);

// |(pt - origin) x (vx, vy, vz)|^2 / norm_sq; norm_sq is used unchecked.
double perp_dist_sq(Point3D pt, Point3D origin, double vx, double vy, double vz, double norm_sq);

}  // namespace vardel
