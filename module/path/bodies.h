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

// edit.cpp
Ref path_remove_duplicate_segments(Args& a);
Ref path_get_segment_key(Args& a);
Ref path_are_segments_equal(Args& a);
Ref path_close_geometry_gaps(Args& a);
Ref path_remove_duplicates(Args& a);

// intersections.cpp
Ref path_check_self_intersection(Args& a);
Ref path_check_intersection(Args& a);

// transform.cpp
Ref path_apply_affine_transform_to_array(Args& a);
Ref path_map_geometry_to_frame(Args& a);

// nesting.cpp
Ref path_does_enclose(Args& a);
Ref path_grow_geometry(Args& a);
Ref path_split_inner_and_outer_contours(Args& a);
Ref path_normalize_winding_orders(Args& a);
Ref path_filter_to_external_contours(Args& a);
Ref path_get_valid_contours_data(Args& a);

}  // namespace vardel::py
