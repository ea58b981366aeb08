// The convex hull's point order: ascending x, then y, a NaN coordinate after
// every number, equal points (0.0 and -0.0 included) kept in input order.
// That order is a strict weak ordering, so its stable sort is unique: any
// stable sorting method gives the same sequence, bit for bit.
#pragma once

#include "core/types.h"

namespace vardel {

// a before b in the hull's order.
bool hull_point_less(const Point& a, const Point& b);

// Sorts points stably into the hull's order, in place.
void sort_hull_order(Polygon& points);

}  // namespace vardel
