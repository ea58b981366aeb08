// vardel.path functions on command arrays.
#include "core/path/flatten.h"
#include "module/bind/call.h"
#include "module/convert.h"
#include "module/path/bodies.h"
#include "module/path/tables.h"

namespace vardel::py {

FunctionTable& path_functions() {
    static FunctionTable table = {
        def<path_flatten_to_points>("flatten_to_points(data, tolerance)"),
        def<path_linearize_geometry>("linearize_geometry(data, tolerance)"),
        def<call<&vardel::convert_arc_to_beziers, commands_to_rows, to_point3, to_point3, to_point, to_bool>>(
            "convert_arc_to_beziers_from_array(start, end, center_offset, clockwise)"),
    };
    return table;
}

}  // namespace vardel::py
