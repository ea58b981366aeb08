// Geometry methods that append commands, commit, empty or join paths.
//
// Writers take self's borrow before converting their arguments, so a number
// conversion that calls back into the same object meets the borrow.
#include "core/path/geometry.h"
#include "module/convert.h"
#include "module/geometry/bodies.h"
#include "module/geometry/convert.h"
#include "module/geometry/object.h"

namespace vardel::py {

namespace {

GeometryObject* self_of(Args& a) { return geometry_object(a.self()); }

// move_to and line_to: (x, y, z=0.0), pushed and committed.
template <void (Geometry::*push)(double, double, double)>
Ref push_point(Args& a) {
    WriteBorrow b(self_of(a));
    const double x = a.get(0, to_f64);
    const double y = a.get(1, to_f64);
    const double z = a.get(2, to_f64);
    (b.record().*push)(x, y, z);
    b.record().sync_to_data();
    return py_none();
}

}  // namespace

Ref geometry_move_to(Args& a) { return push_point<&Geometry::move_to>(a); }
Ref geometry_line_to(Args& a) { return push_point<&Geometry::line_to>(a); }

Ref geometry_arc_to(Args& a) {
    WriteBorrow b(self_of(a));
    const double x = a.get(0, to_f64);
    const double y = a.get(1, to_f64);
    const double i = a.get(2, to_f64);
    const double j = a.get(3, to_f64);
    const bool clockwise = a.get(4, to_bool);
    const double z = a.get(5, to_f64);
    b.record().arc_to(x, y, i, j, clockwise, z);
    b.record().sync_to_data();
    return py_none();
}

Ref geometry_bezier_to(Args& a) {
    WriteBorrow b(self_of(a));
    const double x = a.get(0, to_f64);
    const double y = a.get(1, to_f64);
    const double c1x = a.get(2, to_f64);
    const double c1y = a.get(3, to_f64);
    const double c2x = a.get(4, to_f64);
    const double c2y = a.get(5, to_f64);
    const double z = a.get(6, to_f64);
    b.record().bezier_to(x, y, c1x, c1y, c2x, c2y, z);
    b.record().sync_to_data();
    return py_none();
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
