// vardel.path transforms: a command array under a 4x4 matrix, and a
// Geometry mapped into a frame.
#include "core/path/transform.h"

#include <utility>

#include "module/convert/convert.h"
#include "module/geometry/convert.h"
#include "module/geometry/frame.h"
#include "module/geometry/object.h"
#include "module/path/bodies.h"

namespace vardel::py {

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
