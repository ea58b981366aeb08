// Geometry methods on growing, enclosure and contour nesting.
#include "core/path/contours.h"
#include "core/path/enclosure.h"
#include "core/path/grow.h"
#include "core/path/nesting.h"
#include "module/convert/convert.h"
#include "module/geometry/bodies.h"
#include "module/geometry/convert.h"
#include "module/geometry/object.h"

namespace vardel::py {

namespace {

GeometryObject* self_of(Args& a) { return geometry_object(a.self()); }

}  // namespace

// `other` is held by a writer borrow too, so g.encloses(g) is refused.
Ref geometry_encloses(Args& a) {
    WriteBorrow self(self_of(a));
    const WriteBorrow other = a.get(0, geometry_arg_mut);
    return py_bool(encloses(self.synced(), other.synced()));
}

// A reader: self's pending rows stay pending, and a synced copy is grown so
// that they take part; without them the record is grown in place.
Ref geometry_grow(Args& a) {
    const ReadBorrow self(self_of(a));
    const double amount = a.get(0, to_f64);
    const Geometry& record = self.record();
    if (record.pending_data.empty()) return wrap_geometry(grow(record, amount));
    return wrap_geometry(grow(synced_copy(record), amount));
}

Ref geometry_remove_inner_edges(Args& a) {
    WriteBorrow self(self_of(a));
    return wrap_geometry(remove_inner_edges(self.synced()));
}

Ref geometry_split_into_components(Args& a) {
    WriteBorrow self(self_of(a));
    return wrap_geometries(split_into_components(self.synced()));
}

// New copies of the contours, sorted into (inner, outer).
Ref geometry_split_inner_and_outer_contours(Args& a) {
    WriteBorrow self(self_of(a));
    std::vector<Geometry> contours = split_into_contours(self.synced());
    const InnerOuterSplit split = split_inner_and_outer_contours(contours);
    Ref inner = take_contours(contours, split.inner);
    return py_tuple(std::move(inner), take_contours(contours, split.outer));
}

}  // namespace vardel::py
