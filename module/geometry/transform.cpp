// Geometry methods that mirror, transform or re-express the path in place
// and return self, and the mapping of a copy into a frame.
//
// The in-place editors convert their arguments before they take self's
// borrow; a conflict then is an internal error. Each commits the pending
// rows first, so rows still pending are edited with the rest.
#include "core/path/flatten.h"
#include "core/path/transform.h"
#include "module/convert/convert.h"
#include "module/geometry/bodies.h"
#include "module/geometry/frame.h"
#include "module/geometry/object.h"

namespace vardel::py {

namespace {

WriteBorrow borrow_self(Args& a) { return WriteBorrow(geometry_object(a.self()), OnConflict::internal_error); }

Ref self_ref(Args& a) { return Ref::borrow(a.self()); }

template <void (*flip)(Geometry&)>
Ref flip_self(Args& a) {
    WriteBorrow self = borrow_self(a);
    flip(self.synced());
    return self_ref(a);
}

}  // namespace

Ref geometry_flip_x(Args& a) { return flip_self<&vardel::flip_x>(a); }
Ref geometry_flip_y(Args& a) { return flip_self<&vardel::flip_y>(a); }

// The matrix is converted before the borrow and its shape checked, row by
// row, after it; only then are the pending rows committed, so a refused
// matrix changes nothing.
Ref geometry_transform(Args& a) {
    const std::vector<std::vector<double>> rows = a.get(0, to_row_list);
    WriteBorrow self = borrow_self(a);
    const Mat4 m = mat4_from_rows(rows, MatrixCheck::row_by_row);
    vardel::transform(self.synced(), m);
    return self_ref(a);
}

// With no rows the flag is left as it is.
Ref geometry_upgrade_to_scalable(Args& a) {
    WriteBorrow self = borrow_self(a);
    Geometry& g = self.synced();
    if (!g.data.empty()) {
        g.data = vardel::upgrade_to_scalable(g.data);
        g.uniform_scalable = true;
    }
    return self_ref(a);
}

// A new path; self is only read (a synced copy is mapped).
Ref geometry_map_to_frame(Args& a) {
    ReadBorrow self(geometry_object(a.self()));
    return map_borrowed_to_frame(self.record(), a, 0);
}

}  // namespace vardel::py
