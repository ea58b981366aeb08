// The functions at the top of vardel, in registration order.
#include "module/algo/fitting.h"
#include "module/top/integer_polygons.h"
#include "module/top/tables.h"

namespace vardel::py {

FunctionTable& top_functions() {
    static FunctionTable table = {
        def<to_clipper>("to_clipper(polygon, scale)"),
        def<from_clipper>("from_clipper(polygon, scale)"),
        def<fit_points_with_primitives>("fit_points_with_primitives(points, tolerance)"),
    };
    return table;
}

}  // namespace vardel::py
