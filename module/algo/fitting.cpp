// vardel.algo.fitting
#include "core/path/flatten.h"
#include "module/algo/tables.h"
#include "module/bind/call.h"
#include "module/convert.h"

namespace vardel::py {

FunctionTable& fitting_functions() {
    static FunctionTable table = {
        def<call<&vardel::flatten_to_points, py_polylines3, to_command_rows, to_f64>>(
            "flatten_to_points(data, tolerance)"),
        def<call<&vardel::linearize_geometry, commands_to_rows, to_command_rows, to_f64>>(
            "linearize_geometry(data, tolerance)"),
        def<call<&vardel::convert_arc_to_beziers, commands_to_rows, to_point3_tuple, to_point3_tuple, to_point_tuple, to_bool>>(
            "convert_arc_to_beziers_from_array(start, end, center_offset, clockwise)"),
    };
    return table;
}

}  // namespace vardel::py
