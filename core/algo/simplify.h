// Douglas-Peucker thinning of point sequences and of command arrays: keep
// both ends and, part by part, every point farther than the tolerance from
// the chord of its part (the segment between the part's ends). Runs on an
// explicit stack and decides with squared distances in x and y.
#pragma once

#include "core/tolerance.h"
#include "core/types.h"

namespace vardel {

// The chord of a part, from `a` to `b` in x and y. distance_sq is a point's
// squared distance from the chord segment, not from its infinite line: a
// point that folds back along the line or lies beyond an end is measured
// from that end, so nothing farther than the tolerance from the thinned
// polyline is dropped. When the ends coincide (squared length below 1e-12)
// it is the distance from `a`. Douglas-Peucker and the line fit share it.
struct Chord {
    Point a;
    Point b;
    double chx;
    double chy;
    double l2;

    Chord(Point from, Point to) : a(from), b(to), chx(to.x - from.x), chy(to.y - from.y), l2(chx * chx + chy * chy) {}

    bool coincident() const { return l2 < kZeroSq; }

    double distance_sq(Point p) const { return coincident() ? squared_distance(p, a) : segment_distance_sq(p); }

    // distance_sq of a chord that is not coincident. Points beyond an end are
    // the rare case: kept out of line, the usual one stays a straight run.
    double segment_distance_sq(Point p) const {
        const double dx = p.x - a.x;
        const double dy = p.y - a.y;
        const double dot = dx * chx + dy * chy;
        if (dot < 0.0) [[unlikely]]
            return squared_distance(p, a);
        if (dot > l2) [[unlikely]]
            return squared_distance(p, b);
        const double cross = dx * chy - dy * chx;
        return cross * cross / l2;
    }

    static double squared_distance(Point p, Point q) {
        const double dx = p.x - q.x;
        const double dy = p.y - q.y;
        return dx * dx + dy * dy;
    }
};

// The kept points, copied unchanged (z included), in input order. Two points
// or fewer come back as they are.
Polygon3D simplify_polyline(const Polygon3D& points, double tolerance);

// The kept rows, copied unchanged, in input order; a row's point is its end
// (x, y). Only runs of Line rows are thinned: every other row, and the row
// just before it, stays, so subpaths are never joined, a Bezier keeps its
// start and an arc keeps the start its centre offset is measured from.
CommandRows simplify_rows(const CommandRows& rows, double tolerance);

}  // namespace vardel
