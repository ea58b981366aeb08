// vardel.path transforms: a command array under a 4x4 matrix, and a
// Geometry mapped into a frame.
#include "core/path/transform.h"

#include <utility>

#include "module/convert.h"
#include "module/geometry/convert.h"
#include "module/geometry/object.h"
#include "module/path/bodies.h"
#include "module/path/transform.h"

namespace vardel::py {

Ref map_borrowed_to_frame(const Geometry& record, Args& a, int first) {
    const Point origin = a.get(first, to_point_tuple);
    const Point p_width = a.get(first + 1, to_point_tuple);
    const Point p_height = a.get(first + 2, to_point_tuple);
    const auto anchor_y = a.get_opt(first + 3, to_f64);
    const auto stable_src_height = a.get_opt(first + 4, to_f64);
    const auto anchor_x = a.get_opt(first + 5, to_f64);
    const auto stable_src_width = a.get_opt(first + 6, to_f64);
    return wrap_geometry(vardel::map_to_frame(synced_copy(record), origin, p_width, p_height, anchor_y,
                                              stable_src_height, anchor_x, stable_src_width));
}

// The matrix rows are converted unpadded; their shape is checked after both
// arguments are converted, the row count first.
Ref path_apply_affine_transform_to_array(Args& a) {
    const CommandRows rows = a.get(0, to_command_rows);
    const Mat4 m = mat4_from_rows(a.get(1, to_row_list), MatrixCheck::count_first);
    return commands_to_numpy_or_zeros8(vardel::apply_affine_transform(rows, m));
}

// The geometry stays borrowed for reading while the other arguments are
// converted, so a number that calls back into it cannot change it meanwhile.
Ref path_map_geometry_to_frame(Args& a) {
    ReadBorrow geometry(a.get(0, as_geometry));
    return map_borrowed_to_frame(geometry.record(), a, 1);
}

}  // namespace vardel::py
