// The frame every shoelace sum of the library is taken in: a ring's
// vertices relative to its first vertex. On absolute coordinates the
// products x_i * y_j grow with the distance from the origin while the area
// stays the ring's own, so far out they cancel it away (a 1.7-unit triangle
// 5e6 units out gets a centroid 1.6e3 units off); relative to the first
// vertex the products are of the ring's size wherever it lies. Each sum
// keeps its own order and form; only its vertices go through the frame. A
// ring whose first vertex is the origin gives the bits of the absolute sums.
#pragma once

#include "core/types.h"

namespace vardel {

class RingFrame {
public:
    explicit RingFrame(Point first) noexcept : origin_(first) {}

    // The vertex relative to the first one.
    Point local(Point p) const noexcept { return Point{p.x - origin_.x, p.y - origin_.y}; }

    // A point of the frame (a centroid) back in absolute coordinates. A zero
    // coordinate of the origin adds nothing, so a -0.0 stays -0.0 there.
    Point absolute(Point p) const noexcept {
        return Point{origin_.x == 0.0 ? p.x : p.x + origin_.x, origin_.y == 0.0 ? p.y : p.y + origin_.y};
    }

private:
    Point origin_;
};

// The cross term x_p * y_q - x_q * y_p of the edge from p to q, in frame
// coordinates, for the sums that add it as one term.
inline double shoelace_cross(Point p, Point q) noexcept { return p.x * q.y - q.x * p.y; }

}  // namespace vardel
