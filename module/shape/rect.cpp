// shape.rect: axis-aligned rects (min_x, min_y, max_x, max_y). No function
// requires min <= max; every comparison is inclusive, and a comparison with
// NaN is false.
#include "core/types.h"
#include "module/bind/function.h"
#include "module/convert/convert.h"
#include "module/shape/tables.h"

namespace vardel::py {

static Ref is_point_inside_rect(Args& a) {
    auto p = a.get(0, to_point_tuple);
    auto r = a.get(1, to_rect_tuple);
    return py_bool(rect_holds(r, p));
}

static Ref does_rect_contain_rect(Args& a) {
    auto outer = a.get(0, to_rect_tuple);
    auto inner = a.get(1, to_rect_tuple);
    return py_bool(rect_holds(outer, inner));
}

static Ref does_rect_intersect_rect(Args& a) {
    auto r1 = a.get(0, to_rect_tuple);
    auto r2 = a.get(1, to_rect_tuple);
    return py_bool(rects_overlap(r1, r2));
}

FunctionTable& rect_functions() {
    static FunctionTable table = {
        def<is_point_inside_rect>("is_point_inside_rect(point, rect)"),
        def<does_rect_contain_rect>("does_rect_contain_rect(outer, inner)"),
        def<does_rect_intersect_rect>("does_rect_intersect_rect(r1, r2)"),
    };
    return table;
}

}  // namespace vardel::py
