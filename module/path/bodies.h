// Hand-written bodies of vardel.path functions, one topic file each; the
// registration table in functions.cpp lists them in their order.
#pragma once

#include "module/bind/args.h"
#include "module/bind/ref.h"

namespace vardel::py {

// flatten.cpp
Ref path_flatten_to_points(Args& a);
Ref path_linearize_geometry(Args& a);

// fitting.cpp
Ref path_create_arc_cmd(Args& a);
Ref path_fit_curves(Args& a);
Ref path_optimize_path_from_array(Args& a);
Ref path_fit_arcs(Args& a);

// measure.cpp
Ref path_extract_overcut_rows(Args& a);

}  // namespace vardel::py
