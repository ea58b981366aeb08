// Circles in the x-y plane: circle-circle intersection points and the tests
// of a circle against an axis-aligned rect. Rects are (min_x, min_y, max_x,
// max_y) and need not be ordered; radii are not checked for sign.
#pragma once

#include <optional>
#include <vector>

#include "core/types.h"

namespace vardel {

// The two crossing points of the circles (the same point twice when they
// touch); none when they are concentric, apart, or one lies inside the other.
std::vector<Point> get_circle_circle_intersections(Point c1, double r1, Point c2, double r2);

// Whether the whole disc lies in the rect (touching a side counts as inside).
bool is_circle_inside_rect(Point center, double radius, const Rect& rect);

// Whether the circle's outline meets the rect: false for a circle wholly
// inside the rect and for a rect wholly inside the circle.
bool does_circle_intersect_rect(Point center, double radius, const Rect& rect);

// The point of the circle nearest to `point`; none at the centre itself.
std::optional<Point> project_point_onto_circle(Point point, Point center, double radius);

}  // namespace vardel
