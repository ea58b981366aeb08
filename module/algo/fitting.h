// The body of vardel.algo.fitting that the top-level module shares: the
// point fit.
#pragma once

#include "core/types.h"
#include "module/bind/args.h"
#include "module/bind/ref.h"

namespace vardel::py {

// fit_points_with_primitives(points, tolerance): registered in algo.fitting
// and at the top of vardel.
Ref fit_points_with_primitives(Args& a);

}  // namespace vardel::py
