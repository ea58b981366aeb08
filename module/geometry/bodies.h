// Hand-written bodies of the Geometry methods, listed in the method table
// (methods.cpp); each topic file defines its own.
#pragma once

#include "module/bind/args.h"
#include "module/bind/ref.h"

namespace vardel::py {

// ---- building commands (build.cpp) ----------------------------------------------
Ref geometry_move_to(Args& a);
Ref geometry_line_to(Args& a);
Ref geometry_arc_to(Args& a);
Ref geometry_bezier_to(Args& a);
Ref geometry_close_path(Args& a);
Ref geometry_arc_to_as_bezier(Args& a);
Ref geometry_sync_to_data(Args& a);
Ref geometry_sync_to_numpy(Args& a);
Ref geometry_clear(Args& a);
Ref geometry_extend(Args& a);
Ref geometry_append_data(Args& a);
Ref geometry_from_points(Args& a);

// ---- reading commands (read.cpp) ------------------------------------------------
Ref geometry_is_empty(Args& a);
Ref geometry_copy(Args& a);
Ref geometry_get_last_point(Args& a);
Ref geometry_get_command_at(Args& a);
Ref geometry_iter_commands(Args& a);
Ref geometry_get_typed_command_at(Args& a);
Ref geometry_iter_typed_commands(Args& a);

// ---- measuring (measure.cpp) ----------------------------------------------------
Ref geometry_area(Args& a);
Ref geometry_distance(Args& a);
Ref geometry_rect(Args& a);
Ref geometry_is_closed(Args& a);
Ref geometry_segments(Args& a);
Ref geometry_find_closest_point(Args& a);
Ref geometry_get_point_and_tangent_at(Args& a);
Ref geometry_get_outward_normal_at(Args& a);

// ---- crossings, clean-up and contours (edit.cpp) --------------------------------
Ref geometry_has_self_intersections(Args& a);
Ref geometry_intersects_with(Args& a);
Ref geometry_cleanup(Args& a);
Ref geometry_close_gaps(Args& a);
Ref geometry_split_into_contours(Args& a);

// ---- editing and converting (convert_methods.cpp, transform.cpp) -------------------
Ref geometry_simplify(Args& a);
Ref geometry_linearize(Args& a);
Ref geometry_flip_x(Args& a);
Ref geometry_flip_y(Args& a);
Ref geometry_transform(Args& a);
Ref geometry_upgrade_to_scalable(Args& a);
Ref geometry_to_polygons(Args& a);

// ---- deriving new geometries (transform.cpp) -----------------------------------------
Ref geometry_map_to_frame(Args& a);

// ---- growing, enclosure and nesting (nesting.cpp) -------------------------------
Ref geometry_encloses(Args& a);
Ref geometry_grow(Args& a);
Ref geometry_remove_inner_edges(Args& a);
Ref geometry_split_into_components(Args& a);
Ref geometry_split_inner_and_outer_contours(Args& a);

// ---- editing and converting (fitting.cpp) -----------------------------------
Ref geometry_fit_curves(Args& a);
Ref geometry_fit_arcs(Args& a);

// ---- dict form and pickling (dict_form.cpp) -------------------------------------
Ref geometry_to_dict(Args& a);
Ref geometry_dump(Args& a);
Ref geometry_from_dict(Args& a);
Ref geometry_load(Args& a);
Ref geometry_reduce_ex(Args& a);

}  // namespace vardel::py
