// Force-included into the Clipper2 sources built here (see CMakeLists.txt).
//
// The engine rounds a double with nearbyint and casts it to int64 in TopX,
// the x of an edge's line at a given y. Sweeping a horizontal edge, it asks
// that x at the y of the vertex after the horizontal, which may lie far
// outside the edge's own y span: the value is dx * (y - bot.y), with dx up to
// the edge's width over a height of one unit. For coordinates within M the
// product reaches (2M)^2, beyond int64 from M = 1.5e9 units (about 150 user
// units) on, and the cast is then undefined. No coordinate bound of any use
// rules that out, so the rounding is made total instead: a rounded value
// beyond +-2^62 is held at +-2^62. Every value the engine could hold before
// is unchanged; one held is only compared with a coordinate (below 2^61 in
// magnitude), which it orders as the true value would, and bot.x plus it
// stays inside int64.
#pragma once

#include <cmath>

namespace vardel_clipper2 {

inline double nearbyint_within_int64(double v) {
    constexpr double kHold = 4611686018427387904.0;  // 2^62
    const double r = std::nearbyint(v);
    if (r > kHold) return kHold;
    if (r < -kHold) return -kHold;
    if (std::isnan(r)) return 0.0;
    return r;
}

}  // namespace vardel_clipper2

#define nearbyint(a) ::vardel_clipper2::nearbyint_within_int64(a)
