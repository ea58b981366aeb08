// The per-edge parts of point_in_polygon (core/shape/polygon.h), for the
// forms of the test that look at fewer edges per probe: each form applies
// these very tests, so every form gives the same answer.
#pragma once

#include <cmath>
#include <cstddef>

#include "core/tolerance.h"
#include "core/types.h"

namespace vardel::point_in_polygon_rule {

// Fewer than three vertices hold nothing, and a NaN query point can be
// neither on an edge nor cross one.
inline bool probe_refused(double px, double py, size_t n) { return n < 3 || std::isnan(px) || std::isnan(py); }

// Both per-edge tests act on an edge only when py lies in this range: the
// prepared forms rely on it.
inline double edge_low_y(const Point& a, const Point& b) { return min_ignoring_nan(a.y, b.y); }
inline double edge_high_y(const Point& a, const Point& b) { return max_ignoring_nan(a.y, b.y); }

// The threshold is on the raw cross product, deliberately not normalised by
// the edge length.
inline bool on_edge(const Point& a, const Point& b, double px, double py) {
    if (min_ignoring_nan(a.x, b.x) <= px && px <= max_ignoring_nan(a.x, b.x) && edge_low_y(a, b) <= py &&
        py <= edge_high_y(a, b)) {
        const double cross = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
        return std::fabs(cross) < kZero;
    }
    return false;
}

// An edge crosses the ray towards +x when its lower end is strictly below
// the ray and its upper end at or above it, so a vertex passed from below to
// above counts once.
inline bool crosses_ray(const Point& a, const Point& b, double px, double py) {
    if (a.y == b.y) return false;
    return edge_low_y(a, b) < py && py <= edge_high_y(a, b) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x;
}

}  // namespace vardel::point_in_polygon_rule
