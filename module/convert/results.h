// Python forms of the path measures' results, shared by the path functions
// and the Geometry methods.
#pragma once

#include "core/path/analysis.h"
#include "core/path/queries.h"
#include "core/types.h"
#include "module/bind/ref.h"

namespace vardel::py {

// ((x, y), (tx, ty))
Ref py_point_tangent(const PointTangent& pt);
// (row index, t, (x, y))
Ref py_path_closest_point(const PathClosestPoint& c);
// A list of the row's 8 floats.
Ref py_command_row(const CommandRow& row);

}  // namespace vardel::py
