/*
 * Builds the single table of every Python-visible Geometry method, pairing each body function with
 * a signature string that names the class, the parameters and their defaults. Entries made with
 * method take self; those made with class_method take the class, as from_points, from_dict and
 * load do. The comments inside the table group the entries by purpose: building, measuring,
 * editing, deriving and the dict form.
 */
#include "module/geometry/methods.h"

#include "module/geometry/bodies.h"

namespace vardel::py {

// A function-local static is initialized once, on the first call, even with several threads, so
// every caller gets the same table and the reference stays valid for the life of the process.
FunctionTable& geometry_methods() {
    // These defaults are what callers see: close_gaps says tolerance=None and its body falls back
    // to 0.5, while fit_curves lists on_progress, which its body never reads. dump and load reuse
    // the to_dict and from_dict bodies, and __reduce_ex__ looks up from_dict on the type, so that
    // entry has to stay a class method under that name.
    static FunctionTable table = {
        // building and reading commands
        method<geometry_move_to>("Geometry", "move_to($self, x, y, z=0.0)"),
        method<geometry_line_to>("Geometry", "line_to($self, x, y, z=0.0)"),
        method<geometry_arc_to>("Geometry", "arc_to($self, x, y, i=0.0, j=0.0, clockwise=True, z=0.0)"),
        method<geometry_bezier_to>("Geometry", "bezier_to($self, x, y, c1x, c1y, c2x, c2y, z=0.0)"),
        method<geometry_close_path>("Geometry", "close_path($self)"),
        method<geometry_arc_to_as_bezier>("Geometry", "arc_to_as_bezier($self, x, y, i, j, clockwise=True, z=0.0)"),
        method<geometry_sync_to_data>("Geometry", "sync_to_data($self)"),
        method<geometry_sync_to_numpy>("Geometry", "_sync_to_numpy($self)"),
        method<geometry_clear>("Geometry", "clear($self)"),
        method<geometry_extend>("Geometry", "extend($self, other)"),
        method<geometry_append_data>("Geometry", "append_data($self, rows)"),
        method<geometry_is_empty>("Geometry", "is_empty($self)"),
        method<geometry_copy>("Geometry", "copy($self)"),
        method<geometry_get_last_point>("Geometry", "_get_last_point($self)"),
        method<geometry_get_command_at>("Geometry", "get_command_at($self, index)"),
        method<geometry_iter_commands>("Geometry", "iter_commands($self)"),
        method<geometry_get_typed_command_at>("Geometry", "get_typed_command_at($self, index)"),
        method<geometry_iter_typed_commands>("Geometry", "iter_typed_commands($self)"),
        class_method<geometry_from_points>("Geometry", "from_points($cls, points, close=True)"),
        // measuring and testing
        method<geometry_area>("Geometry", "area($self)"),
        method<geometry_distance>("Geometry", "distance($self)"),
        method<geometry_rect>("Geometry", "rect($self)"),
        method<geometry_is_closed>("Geometry", "is_closed($self, tolerance=1e-6)"),
        method<geometry_segments>("Geometry", "segments($self)"),
        method<geometry_find_closest_point>("Geometry", "find_closest_point($self, x, y)"),
        method<geometry_get_point_and_tangent_at>("Geometry", "get_point_and_tangent_at($self, segment_index, t)"),
        method<geometry_get_outward_normal_at>("Geometry", "get_outward_normal_at($self, segment_index, t)"),
        method<geometry_has_self_intersections>("Geometry", "has_self_intersections($self, fail_on_t_junction=False)"),
        method<geometry_intersects_with>("Geometry", "intersects_with($self, other)"),
        method<geometry_encloses>("Geometry", "encloses($self, other)"),
        // editing and converting
        method<geometry_simplify>("Geometry", "simplify($self, tolerance)"),
        method<geometry_linearize>("Geometry", "linearize($self, tolerance)"),
        method<geometry_fit_curves>("Geometry",
                                    "fit_curves($self, tolerance, beziers=True, arcs=True, on_progress=None)"),
        method<geometry_fit_arcs>("Geometry", "fit_arcs($self, tolerance)"),
        method<geometry_flip_x>("Geometry", "flip_x($self)"),
        method<geometry_flip_y>("Geometry", "flip_y($self)"),
        method<geometry_cleanup>("Geometry", "cleanup($self, tolerance)"),
        method<geometry_close_gaps>("Geometry", "close_gaps($self, tolerance=None)"),
        method<geometry_transform>("Geometry", "transform($self, matrix)"),
        method<geometry_upgrade_to_scalable>("Geometry", "upgrade_to_scalable($self)"),
        method<geometry_to_polygons>("Geometry", "to_polygons($self, tolerance=0.01)"),
        // deriving new geometries
        method<geometry_grow>("Geometry", "grow($self, amount)"),
        method<geometry_map_to_frame>("Geometry",
                                      "map_to_frame($self, origin, p_width, p_height, anchor_y=None, "
                                      "stable_src_height=None, anchor_x=None, stable_src_width=None)"),
        method<geometry_remove_inner_edges>("Geometry", "remove_inner_edges($self)"),
        method<geometry_split_into_contours>("Geometry", "split_into_contours($self)"),
        method<geometry_split_into_components>("Geometry", "split_into_components($self)"),
        method<geometry_split_inner_and_outer_contours>("Geometry", "split_inner_and_outer_contours($self)"),
        // dict form and pickling
        method<geometry_to_dict>("Geometry", "to_dict($self)"),
        method<geometry_dump>("Geometry", "dump($self)"),
        class_method<geometry_from_dict>("Geometry", "from_dict($cls, data)"),
        class_method<geometry_load>("Geometry", "load($cls, data)"),
        method<geometry_reduce_ex>("Geometry", "__reduce_ex__($self, protocol)"),
    };
    // Returned by reference, so all callers share this one table rather than each getting a copy.
    return table;
}

}  // namespace vardel::py
