// Polygon operations on integer coordinates: union, difference, intersection,
// the overlap test, offsetting and cleaning. This is the only place where the
// library talks to the integer clipping engine.
//
// Float coordinates cross into integer units of 1/CLIPPER_SCALE by rounding
// half away from zero and come back divided by the scale, so results are
// quantised to multiples of 1e-7.
#pragma once

#include <optional>
#include <span>

#include "core/types.h"

namespace vardel {

// One integer path per polygon (any size), by the rounding conversion.
IntPolygonList polygons_to_clipper_paths(const PolygonList& polygons);

// Each coordinate times `scale`, truncated toward zero (saturating, NaN to 0).
IntPolygon to_clipper_points(std::span<const Point> points, double scale);

// Each integer coordinate divided by `scale`.
Polygon from_clipper_points(std::span<const IntPoint> points, double scale);

// Union of every polygon of the list (NonZero fill); paths below 3 points dropped.
PolygonList get_polygons_union(const PolygonList& polygons);

// poly1 minus poly2. A poly2 below 3 points gives poly1 itself, unquantised.
PolygonList get_polygons_difference(std::span<const Point> poly1, std::span<const Point> poly2);

// The region of all `subjects` minus that of all `clips`, in one operation
// (NonZero fill: rings of one set that nest with opposite orientations make
// holes); rings below 3 points are dropped.
PolygonList get_polygon_sets_difference(const PolygonList& subjects, const PolygonList& clips);

PolygonList get_polygons_intersection(std::span<const Point> poly1, std::span<const Point> poly2);

// True when the polygons overlap; with a positive min_area, only when one
// piece of the overlap has an area above min_area in squared integer units
// (min_area 1e14 is one square unit).
bool polygons_intersect(std::span<const Point> poly1, std::span<const Point> poly2, double min_area);

// Miter offset (limit 2) of a closed polygon by `offset` user units; outward
// for a positive offset, whatever the ring's orientation. Fewer than 3 points
// give nothing; an offset below 1e-9 in magnitude gives the polygon itself,
// unquantised. Otherwise a NaN or infinite offset throws ValueError.
PolygonList offset_polygon(std::span<const Point> polygon, double offset);

// Drops vertices closer than `tolerance` to the line through their
// neighbours; none when fewer than 3 points remain.
std::optional<Polygon> clean_polygon(std::span<const Point> polygon, double tolerance);

// Every operation above that reaches the clipping engine throws ValueError
// when a coordinate is NaN or its scaled value lies beyond the engine's range
// (about 2.3e11 user units), or when an offset would carry the result beyond
// it: the engine's integer arithmetic is only defined inside that range. The
// conversions polygons_to_clipper_paths and to_clipper_points keep NaN as 0.

}  // namespace vardel
