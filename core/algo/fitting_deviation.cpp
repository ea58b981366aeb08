/*
 * Measures how far a polyline strays from a chord or from a circle, the tests the fit uses to
 * accept a Line or an Arc. The chord test reports the farthest interior point. The circle test
 * combines radial errors with the sagitta of each chord, and can stop once a limit is reached.
 */
#include <algorithm>
#include <cmath>

#include "core/algo/fitting.h"
#include "core/algo/simplify.h"
#include "core/error.h"
#include "core/tolerance.h"

namespace vardel {

LineDeviation get_polyline_line_deviation(std::span<const Point3D> points, uint64_t s, uint64_t e) {
    if (s >= points.size()) throw_index_out_of_bounds(points.size(), s);
    if (e >= points.size()) throw_index_out_of_bounds(points.size(), e);
    const Chord chord({points[s].x, points[s].y}, {points[e].x, points[e].y});
    uint64_t best = s;
    double best_sq = 0.0;
    for (uint64_t i = s + 1; i < e; ++i) {
        const double d_sq = chord.distance_sq({points[i].x, points[i].y});
        // The strict comparison keeps the first of equal distances. With no interior point, or all
        // of them on the chord, best stays s with distance 0.
        if (d_sq > best_sq) {
            best = i;
            best_sq = d_sq;
        }
    }
    return LineDeviation{best, std::sqrt(best_sq)};
}

double get_polyline_arc_deviation(std::span<const Point3D> points, Point center, double radius) {
    return polyline_arc_deviation_up_to(points, center, radius, INFINITY);
}

double polyline_arc_deviation_up_to(std::span<const Point3D> points, Point center, double radius, double limit) {
    double result = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point3D& a = points[i];
        const Point3D& b = points[i + 1];
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        const double ra = std::hypot(a.x - center.x, a.y - center.y);
        double err = std::fabs(ra - radius);
        // A chord shorter than kZero contributes only a's radial error.
        if (chord >= kZero) {
            const double rb = std::hypot(b.x - center.x, b.y - center.y);
            err = std::max(err, std::fabs(rb - radius));
            // The sagitta is the gap between the chord and the arc over it, r(1 - cos(angle/2)).
            // Example: radius 1, a (1,0), b (0,1) give cosine 0, angle pi/2 and a sagitta of about
            // 0.293.
            if (chord <= 2.0 * radius) {
                double sagitta = 0.0;
                if (!(ra < kZero || rb < kZero)) {
                    double k = ((a.x - center.x) * (b.x - center.x) + (a.y - center.y) * (b.y - center.y)) / (ra * rb);
                    // Rounding can put the cosine just outside [-1, 1], where acos would give NaN.
                    k = std::clamp(k, -1.0, 1.0);
                    sagitta = radius * (1.0 - std::cos(std::acos(k) / 2.0));
                }
                err = std::max(err, sagitta);
            }
        }
        if (err > result) {
            result = err;
            // result only rises, so once it reaches limit the final value cannot fall below it; a
            // limit of INFINITY never stops the walk.
            if (result >= limit) break;
        }
    }
    return result;
}

}  // namespace vardel
