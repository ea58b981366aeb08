// Measuring path functions that need more than a table line, and the result
// forms of the path measures.
#include "module/path/measure.h"

#include <optional>

#include "module/bind/call.h"
#include "module/convert.h"
#include "module/path/bodies.h"

namespace vardel::py {

Ref py_point_tangent(const PointTangent& pt) { return py_tuple(py_point(pt.point), py_point(pt.tangent)); }

Ref py_path_closest_point(const PathClosestPoint& c) {
    return py_tuple(py_uint(c.row_index), py_float(c.t), py_point(c.point));
}

Ref py_command_row(const CommandRow& row) { return py_list(row, py_float); }

// `data` may be None, which answers None once max_length has been converted.
Ref path_extract_overcut_rows(Args& a) {
    const std::optional<CommandRows> rows = a.get(0, opt<to_command_rows>);
    const double max_length = a.get(1, to_f64);
    if (!rows) return py_none();
    const std::optional<CommandRows> overcut = vardel::extract_overcut_rows(*rows, max_length);
    return overcut ? commands_to_numpy(*overcut) : py_none();
}

}  // namespace vardel::py
