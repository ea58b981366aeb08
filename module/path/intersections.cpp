// vardel.path functions that test command arrays for crossings: the bodies
// that answer None inputs themselves.
#include "core/path/intersections.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/path/bodies.h"

namespace vardel::py {

Ref path_check_self_intersection(Args& a) {
    const auto rows = a.get(0, opt<to_command_rows>);
    const bool fail_on_t_junction = a.get(1, to_bool);
    if (!rows) return py_bool(false);
    return py_bool(vardel::check_self_intersection(*rows, fail_on_t_junction));
}

Ref path_check_intersection(Args& a) {
    const auto rows1 = a.get(0, opt<to_command_rows>);
    const auto rows2 = a.get(1, opt<to_command_rows>);
    const bool fail_on_t_junction = a.get(2, to_bool);
    if (!rows1 || !rows2) return py_bool(false);
    return py_bool(vardel::check_intersection(*rows1, *rows2, fail_on_t_junction));
}

}  // namespace vardel::py
