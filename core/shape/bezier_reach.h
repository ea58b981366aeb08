// How far a Bezier row's sampled points can lie from its control points:
// the bounds by which the closest-point searches pass over curves, or runs
// of a curve's samples, that cannot come near enough to win or tie.
#pragma once

#include <cmath>

#include "core/command.h"
#include "core/tolerance.h"
#include "core/types.h"

namespace vardel {

// The bounds below keep their rounding argument only where no square can
// overflow or fall into the subnormal range: coordinates, query and reach
// below kSafeMagnitude, squared gaps above this (2^-800 is far above the
// smallest normal double, 2^-1022, and so are its products with the
// margin).
inline constexpr double kSkipFloorSq = 0x1p-800;

// A relative margin for the rounding on both sides of a skip test: each
// side is computed in about ten roundings (differences, squares, sums, a
// square root, a product with the margin), each within u = kUnitRoundoff
// of its result, so within (1 + u)^10 < 1 + 16 u of the value it stands for
// (the differences' absolute errors lie inside the rounding slack below).
// 1 + 2^23 u covers both sides many times over.
inline constexpr double kSkipMargin = 1.0 + 0x1p23 * kUnitRoundoff;
static_assert(kSkipMargin == 1.0 + 0x1p-30);

// The control points of a Bezier row in x and y: its sampled pieces, and so
// every candidate its closest-point search measures, lie in their box up to
// rounding.
struct ControlBox {
    Rect rect;
    bool in_range;  // every coordinate finite and below kSafeMagnitude in magnitude
};

inline ControlBox control_box(Point p0, Point p1, Point p2, Point p3) {
    const Point pts[4] = {p0, p1, p2, p3};
    ControlBox b{Rect{p0.x, p0.y, p0.x, p0.y}, true};
    for (const Point& p : pts) {
        // False for NaN and the infinities.
        b.in_range = b.in_range && std::fabs(p.x) < kSafeMagnitude && std::fabs(p.y) < kSafeMagnitude;
        widen_to(b.rect, p.x, p.y);
    }
    return b;
}

inline ControlBox control_box(const CommandRow& row, Point3D start) {
    return control_box(Point{start.x, start.y}, Point{row[COL_C1X], row[COL_C1Y]}, Point{row[COL_C2X], row[COL_C2Y]},
                       Point{row[COL_X], row[COL_Y]});
}

// Slack for the rounding of the sampled points and of the closest point on
// a piece, M the box's largest coordinate: a sample lies within 7 u M of
// its point of the curve (its weights and their sum), which lies in the
// box, and a piece's closest point, a + (b - a) t with t clamped to [0, 1],
// within three roundings of values below 3 M more, 9 u M: 2^13 u M covers
// those 16 u M 512 times. The 2^-500 stands in where M is tiny and results
// underflow (each operation then off by at most 2^-1075), far below the
// gaps of 2^-400 the skip floor lets pass. Meaningful for boxes in range
// only.
inline constexpr double kSampleSlack = 0x1p13 * kUnitRoundoff;
static_assert(kSampleSlack == 0x1p-40);

inline double rounding_slack(const ControlBox& b) {
    const Rect& r = b.rect;
    const double m =
        std::fmax(std::fmax(std::fabs(r.min_x), std::fabs(r.max_x)), std::fmax(std::fabs(r.min_y), std::fabs(r.max_y)));
    return m * kSampleSlack + 0x1p-500;
}

}  // namespace vardel
