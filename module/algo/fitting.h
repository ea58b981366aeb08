// Conversions and bodies of vardel.algo.fitting that other tables share:
// the row makers of vardel.path and the point fit of the top-level module.
#pragma once

#include "core/types.h"
#include "module/bind/args.h"
#include "module/bind/ref.h"

namespace vardel::py {

// A sequence (str refused) of strict (x, y, z) tuples.
Polygon3D to_point3_tuple_list(PyObject* obj);

// fit_points_with_primitives(points, tolerance): registered in algo.fitting
// and at the top of vardel.
Ref fit_points_with_primitives(Args& a);

}  // namespace vardel::py
