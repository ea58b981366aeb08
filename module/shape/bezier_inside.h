// The Bezier-in-polygons test, shared by vardel.shape.bezier and the
// top-level vardel module, which read the four points differently.
#pragma once

#include "core/types.h"
#include "module/bind/python.h"

namespace vardel::py {

// Reads `polygons` (errors without the argument prefix) after the points
// have been read, and tests the curve p0, p1, p2, p3 against them.
bool bezier_inside_polygons_call(Point p0, Point p1, Point p2, Point p3, PyObject* polygons);

}  // namespace vardel::py
