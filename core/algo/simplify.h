// Douglas-Peucker thinning of point sequences and of command arrays: keep
// both ends and, part by part, every point farther than the tolerance from
// the chord of its part. Runs on an explicit stack and decides with squared
// distances in x and y.
#pragma once

#include "core/types.h"

namespace vardel {

// The kept points, copied unchanged (z included), in input order. Two points
// or fewer come back as they are.
Polygon3D simplify_polyline(const Polygon3D& points, double tolerance);

// The kept rows, copied unchanged, in input order; a row's point is its end
// (x, y). Only runs of Line rows are thinned: every other row, and the row
// just before it, stays, so subpaths are never joined, a Bezier keeps its
// start and an arc keeps the start its centre offset is measured from.
CommandRows simplify_rows(const CommandRows& rows, double tolerance);

}  // namespace vardel
