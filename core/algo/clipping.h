// Clipping of one straight 3-D segment in x and y: against an axis-aligned
// rect (Cohen-Sutherland) and against polygons, keeping the pieces inside
// some polygon or those inside none. z is carried along linearly.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "core/types.h"

namespace vardel {

// The visible part of p1-p2, first point on p1's side; none when the segment
// lies wholly outside. A segment inside (the boundary counts) is returned as
// it is.
std::optional<std::pair<Point3D, Point3D>> clip_line_segment_with_rect(Point3D p1, Point3D p2, const Rect& rect);

// The pieces between neighbouring crossings whose midpoint lies in some
// polygon, in order along the segment; none without polygons. Neighbouring
// pieces are not merged.
std::vector<Segment3D> clip_line_segment_with_polygons(Point3D p1, Point3D p2, const PolygonList& polygons);

// The pieces whose midpoint lies in no polygon; without polygons the whole
// segment as one piece.
std::vector<Segment3D> subtract_polygons_from_line_segment(Point3D p1, Point3D p2, const PolygonList& polygons);

}  // namespace vardel
