// The arc-in-polygons test, shared by vardel.shape.arc and the top-level
// vardel module: one body registered under both names.
#pragma once

#include "core/types.h"
#include "module/bind/args.h"
#include "module/bind/ref.h"

namespace vardel::py {

// Reads `polygons` (errors without the argument prefix) and tests the arc
// whose centre is start + offset.
bool arc_inside_polygons_call(Point start, Point end, Point offset, bool clockwise, PyObject* polygons);

// is_arc_inside_polygons(arc_start, arc_end, arc_center, clockwise, polygons)
Ref is_arc_inside_polygons(Args& a);

}  // namespace vardel::py
