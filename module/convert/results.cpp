/*
 * Builds the new-reference Python tuples and lists for path query results from the shared
 * py_point, py_uint, py_float and py_list helpers.
 */
#include "module/convert/results.h"

#include "module/convert/convert.h"

namespace vardel::py {

Ref py_point_tangent(const PointTangent& pt) { return py_tuple(py_point(pt.point), py_point(pt.tangent)); }

Ref py_path_closest_point(const PathClosestPoint& c) {
    return py_tuple(py_uint(c.row_index), py_float(c.t), py_point(c.point));
}

Ref py_command_row(const CommandRow& row) { return py_list(row, py_float); }

}  // namespace vardel::py
