// Geometry methods that test the path for crossings, clean it up in place
// and cut it into contours.
#include "core/path/cleanup.h"
#include "core/path/contours.h"
#include "core/path/intersections.h"
#include "module/convert/convert.h"
#include "module/geometry/bodies.h"
#include "module/geometry/convert.h"
#include "module/geometry/object.h"

namespace vardel::py {

namespace {

GeometryObject* self_of(Args& a) { return geometry_object(a.self()); }

// The in-place editors that return self convert their arguments first and
// report a conflict on self as an internal error.
template <class Edit>
Ref edit_in_place(Args& a, Edit&& edit) {
    WriteBorrow self(self_of(a), OnConflict::internal_error);
    edit(self.synced());
    return Ref::borrow(a.self());
}

}  // namespace

Ref geometry_has_self_intersections(Args& a) {
    WriteBorrow self(self_of(a));
    const bool fail_on_t_junction = a.get(0, to_bool);
    const CommandRows& rows = self.synced().data;
    return py_bool(!rows.empty() && check_self_intersection(rows, fail_on_t_junction));
}

// `other` is held by a writer borrow too, so g.intersects_with(g) is refused.
Ref geometry_intersects_with(Args& a) {
    WriteBorrow self(self_of(a));
    const WriteBorrow other = a.get(0, geometry_arg_mut);
    const CommandRows& rows = self.synced().data;
    const CommandRows& other_rows = other.synced().data;
    return py_bool(!rows.empty() && !other_rows.empty() && check_intersection(rows, other_rows, false));
}

Ref geometry_cleanup(Args& a) {
    const double tolerance = a.get(0, to_f64);
    return edit_in_place(a, [&](Geometry& g) {
        if (!g.data.empty()) g.data = remove_duplicate_segments(g.data, tolerance);
    });
}

Ref geometry_close_gaps(Args& a) {
    const double tolerance = a.get_opt(0, to_f64).value_or(0.5);
    return edit_in_place(a, [&](Geometry& g) {
        if (!g.data.empty()) g.data = close_gaps(g.data, tolerance);
    });
}

Ref geometry_split_into_contours(Args& a) {
    WriteBorrow self(self_of(a));
    return wrap_geometries(split_into_contours(self.synced()));
}

}  // namespace vardel::py
