#include "module/geometry/methods.h"

#include "module/geometry/bodies.h"

namespace vardel::py {

FunctionTable& geometry_methods() {
    static FunctionTable table = {
        // measuring and testing
        method<geometry_area>("Geometry", "area($self)"),
        method<geometry_distance>("Geometry", "distance($self)"),
        method<geometry_rect>("Geometry", "rect($self)"),
        method<geometry_is_closed>("Geometry", "is_closed($self, tolerance=1e-6)"),
        method<geometry_segments>("Geometry", "segments($self)"),
        method<geometry_find_closest_point>("Geometry", "find_closest_point($self, x, y)"),
        method<geometry_get_point_and_tangent_at>("Geometry", "get_point_and_tangent_at($self, segment_index, t)"),
        method<geometry_get_outward_normal_at>("Geometry", "get_outward_normal_at($self, segment_index, t)"),
    };
    return table;
}

}  // namespace vardel::py
