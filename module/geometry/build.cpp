// Geometry methods that append commands, commit, empty or join paths.
//
// Writers take self's borrow before converting their arguments, so a number
// conversion that calls back into the same object meets the borrow.
#include "core/path/geometry.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/geometry/bodies.h"
#include "module/geometry/convert.h"
#include "module/geometry/object.h"

namespace vardel::py {

namespace {

GeometryObject* self_of(Args& a) { return geometry_object(a.self()); }

// A builder: self's borrow first, then the arguments in order, then the
// record's own builder; `commit` moves the new rows into the data rows.
template <auto Builder, bool commit, auto... Convs>
Ref build(Args& a) {
    WriteBorrow b(self_of(a));
    auto values = convert_args<Convs...>(a);
    std::apply([&](auto... v) { (b.record().*Builder)(v...); }, values);
    if (commit) b.record().sync_to_data();
    return py_none();
}

}  // namespace

Ref geometry_move_to(Args& a) { return build<&Geometry::move_to, true, to_f64, to_f64, to_f64>(a); }
Ref geometry_line_to(Args& a) { return build<&Geometry::line_to, true, to_f64, to_f64, to_f64>(a); }

Ref geometry_arc_to(Args& a) {
    return build<&Geometry::arc_to, true, to_f64, to_f64, to_f64, to_f64, to_bool, to_f64>(a);
}

Ref geometry_bezier_to(Args& a) {
    return build<&Geometry::bezier_to, true, to_f64, to_f64, to_f64, to_f64, to_f64, to_f64, to_f64>(a);
}

// The Bezier rows stay pending: no commit.
Ref geometry_arc_to_as_bezier(Args& a) {
    return build<&Geometry::arc_to_as_bezier, false, to_f64, to_f64, to_f64, to_f64, to_bool, to_f64>(a);
}

Ref geometry_close_path(Args& a) {
    WriteBorrow b(self_of(a));
    b.record().close_path();
    b.record().sync_to_data();
    return py_none();
}

Ref geometry_sync_to_data(Args& a) {
    WriteBorrow b(self_of(a));
    b.record().sync_to_data();
    return py_none();
}

// The same behaviour under its second name (one body per signature).
Ref geometry_sync_to_numpy(Args& a) { return geometry_sync_to_data(a); }

Ref geometry_clear(Args& a) {
    WriteBorrow b(self_of(a));
    b.record().clear();
    return py_none();
}

// `other` is read under its own reader borrow, so g.extend(g) is refused
// before anything changes.
Ref geometry_extend(Args& a) {
    WriteBorrow b(self_of(a));
    ReadBorrow other(a.get(0, as_geometry));
    b.record().extend(other.record());
    return py_none();
}

Ref geometry_append_data(Args& a) {
    WriteBorrow b(self_of(a));
    if (!a.present(0)) return py_none();
    const numpy::View2D rows = a.get(0, to_row_array);
    append_array_rows(rows, b.synced().data);
    return py_none();
}

// Class method: `close` is converted before `points` is looked at, and every
// point is read before anything is built.
Ref geometry_from_points(Args& a) {
    const bool close = a.get(1, to_bool);
    // Any iterable, asked for nothing but its items; its errors and those of
    // the points pass unprefixed.
    PyObject* obj = a.value(0);
    Polygon3D points;
    if (PyList_CheckExact(obj)) points.reserve(static_cast<size_t>(PyList_Size(obj)));
    for_each_item(obj, [&](PyObject* item) { points.push_back(extract_point_tuple_3d(item)); });
    return wrap_geometry(from_points(points, close));
}

}  // namespace vardel::py
