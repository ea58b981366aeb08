// vardel.shape.point
#include "core/types.h"
#include "module/convert/convert.h"
#include "module/shape/tables.h"

namespace vardel::py {

// Componentwise average of two 3-D points: (0, 0, 0) and (2, 4, 6) give (1, 2, 3).
static Ref midpoint(Args& a) {
    const Point3D p1 = a.get(0, extract_point_3d);
    const Point3D p2 = a.get(1, extract_point_3d);
    return py_point3({(p1.x + p2.x) * 0.5, (p1.y + p2.y) * 0.5, (p1.z + p2.z) * 0.5});
}

FunctionTable& point_functions() {
    static FunctionTable table = {
        def<midpoint>("midpoint(p1, p2)"),
    };
    return table;
}

}  // namespace vardel::py
