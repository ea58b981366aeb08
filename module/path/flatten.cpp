// vardel.path flattening: the row list may be None, which answers with an
// empty result after the tolerance has been converted.
#include "core/path/flatten.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/path/bodies.h"

namespace vardel::py {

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
    return commands_to_numpy(vardel::linearize_geometry(*rows, tolerance));
}

}  // namespace vardel::py
