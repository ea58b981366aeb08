// Whether one path encloses another: the content lies within the
// container's bounds (get_drawn_bounds of each), does not cross it, and its
// probe point is inside the container by a count of the container's closed
// contours weighted by their orientation (counter-clockwise adds, clockwise
// subtracts).
#pragma once

#include "core/path/geometry.h"

namespace vardel {

// False when either record has no rows at all; past that only the data rows
// are read. The probe is the first end point of the content (the origin when
// its rows do not start with a Move).
bool encloses(const Geometry& container, const Geometry& content);

}  // namespace vardel
