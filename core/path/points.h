// Small tests on point lists that the path functions expose.
#pragma once

#include "core/types.h"

namespace vardel {

// Whether no coordinate differs by more than the tolerance (a NaN
// difference does not count as more).
bool are_points_equal(Point3D p1, Point3D p2, double tolerance);

// Whether the first turn, at the second point, is a right turn (y up):
// only the first three points are looked at; fewer, collinear points and
// NaN give false.
bool is_clockwise(const Polygon& points);

// The points in input order without exact repeats: the first of each set
// of points equal as floats (-0.0 equals 0.0; a point holding NaN equals
// nothing and is always kept).
Polygon remove_duplicates(const Polygon& points);

}  // namespace vardel
