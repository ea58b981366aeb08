// Measuring path functions that need more than a table line.
#include "core/path/queries.h"

#include <optional>

#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/path/bodies.h"

namespace vardel::py {

// `data` may be None, which answers None once max_length has been converted.
Ref path_extract_overcut_rows(Args& a) {
    const std::optional<CommandRows> rows = a.get(0, opt<to_command_rows>);
    const double max_length = a.get(1, to_f64);
    if (!rows) return py_none();
    const std::optional<CommandRows> overcut = vardel::extract_overcut_rows(*rows, max_length);
    return overcut ? commands_to_numpy(*overcut) : py_none();
}

}  // namespace vardel::py
