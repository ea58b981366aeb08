// Growing a geometry: its closed contours offset outward by an amount
// (inward for a negative one), holes kept as holes. A contour is a hole when
// it lies inside an odd number of others; each outer contour grows, the holes
// inside it shrink by the same amount and are cut out of it.
#pragma once

#include "core/path/geometry.h"

namespace vardel {

// The grown outlines as Move, Lines and a closing Line (z 0) per ring, in a
// new record; an input without usable closed contours gives an empty one.
// Only the data rows are read. Each outer contour and its holes make one
// group; the groups come out in the order of their outer contours, so equal
// inputs give equal results.
// Throws ValueError where the offset cannot be computed (a non-finite amount,
// coordinates beyond the clipping engine's range).
Geometry grow(const Geometry& geometry, double amount);

}  // namespace vardel
