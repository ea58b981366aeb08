// vardel.path flattening: the row list may be None, which answers with an
// empty result after the tolerance has been converted.
#include "core/command.h"
#include "core/path/flatten.h"
#include "module/bind/call.h"
#include "module/bind/numpy.h"
#include "module/convert/convert.h"
#include "module/path/bodies.h"

namespace vardel::py {

namespace {

// The rows of linearize_geometry written straight into the array, without
// a list of rows in between; (0, 0) when there are none.
Ref kept_rows_to_numpy(const std::vector<Polygon3D>& kept) {
    const size_t n = kept_row_count(kept);
    double* data = nullptr;
    Ref arr = numpy::new_float64(static_cast<Py_ssize_t>(n), n == 0 ? 0 : 8, data);
    for_each_kept_row(kept, [&](bool move, Point3D p) {
        const CommandRow row = move ? move_row(p) : line_row(p);
        data = std::copy(row.begin(), row.end(), data);
    });
    return arr;
}

}  // namespace

Ref path_flatten_to_points(Args& a) {
    const auto rows = a.get(0, opt<to_command_rows>);
    const double tolerance = a.get(1, to_f64);
    if (!rows) return Ref::steal(PyList_New(0));
    return py_polylines3(vardel::flatten_to_points(*rows, tolerance));
}

Ref path_linearize_geometry(Args& a) {
    const auto rows = a.get(0, opt<to_command_rows>);
    const double tolerance = a.get(1, to_f64);
    if (!rows || rows->empty()) return commands_to_numpy_or_zeros8({});
    return kept_rows_to_numpy(vardel::linearize_geometry_points(*rows, tolerance));
}

}  // namespace vardel::py
