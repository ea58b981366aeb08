// Hand-written bodies of the Geometry methods, listed in the method table
// (methods.cpp); each topic file defines its own.
#pragma once

#include "module/bind/args.h"
#include "module/bind/ref.h"

namespace vardel::py {

// ---- measuring (measure.cpp) ----------------------------------------------------
Ref geometry_area(Args& a);
Ref geometry_distance(Args& a);
Ref geometry_rect(Args& a);
Ref geometry_is_closed(Args& a);
Ref geometry_segments(Args& a);
Ref geometry_find_closest_point(Args& a);
Ref geometry_get_point_and_tangent_at(Args& a);
Ref geometry_get_outward_normal_at(Args& a);

}  // namespace vardel::py
