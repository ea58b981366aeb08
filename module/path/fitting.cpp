// vardel.path fitting: the row list may be None, which answers once the
// other arguments have been converted.
#include <optional>

#include "core/algo/fitting.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/convert/results.h"
#include "module/path/bodies.h"

namespace vardel::py {

namespace {

// A strict (x, y, z) tuple whose z is read and dropped.
Point point3_tuple_xy(PyObject* obj) {
    const Point3D p = to_point3_tuple(obj);
    return Point{p.x, p.y};
}

// Reports completion to the caller's callback. What it returns is dropped and
// an ordinary exception it raises is swallowed (a callback that is not
// callable included); KeyboardInterrupt, SystemExit and the internal error
// pass through.
void report_done(PyObject* callback) {
    Ref done = py_float(1.0);
    PyObject* result = PyObject_CallFunctionObjArgs(callback, done.get(), nullptr);
    if (result) {
        Py_DECREF(result);
        return;
    }
    discard_failed_attempt();
}

}  // namespace

Ref path_create_arc_cmd(Args& a) {
    return call<&vardel::create_arc_cmd, py_command_row, to_point3_tuple, to_point_tuple, point3_tuple_xy>(a);
}

Ref path_fit_curves(Args& a) {
    const std::optional<CommandRows> rows = a.get(0, opt<to_command_rows>);
    const double tolerance = a.get(1, to_f64);
    const bool preserve_beziers = a.get(2, to_bool);
    const bool preserve_arcs = a.get(3, to_bool);
    if (!rows || rows->empty()) return commands_to_numpy({});
    return commands_to_numpy(vardel::fit_curves(*rows, tolerance, preserve_beziers, preserve_arcs));
}

Ref path_optimize_path_from_array(Args& a) {
    const std::optional<CommandRows> rows = a.get(0, opt<to_command_rows>);
    const double tolerance = a.get(1, to_f64);
    const bool fit_arcs = a.get(2, to_bool);
    if (!rows || rows->empty()) return commands_to_numpy({});
    return commands_to_numpy(vardel::optimize_path(*rows, tolerance, fit_arcs));
}

// The rows are copied before the callback runs, so a callback that changes
// the caller's list (or calls back in) cannot reach them.
Ref path_fit_arcs(Args& a) {
    const std::optional<CommandRows> rows = a.get(0, opt<to_command_rows>);
    const double tolerance = a.get(1, to_f64);
    const Ref callback = Ref::borrow(a.value(2));
    if (!rows) return py_none();
    const CommandRows fitted = vardel::fit_arcs(*rows, tolerance);
    if (callback.get() != Py_None) report_done(callback.get());
    return commands_to_rows(fitted);
}

}  // namespace vardel::py
