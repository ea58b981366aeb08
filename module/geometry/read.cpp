// Geometry methods that read rows back: as tuples, as typed commands, as a copy.
#include "core/command.h"
#include "core/path/geometry.h"
#include "module/convert/command_object.h"
#include "module/convert/convert.h"
#include "module/geometry/bodies.h"
#include "module/geometry/convert.h"
#include "module/geometry/object.h"

namespace vardel::py {

namespace {

GeometryObject* self_of(Args& a) { return geometry_object(a.self()); }

// A row as a tuple of its eight floats; it holds numbers only, so the
// collector need not track it.
Ref row_tuple(const CommandRow& r) {
    Ref t = py_tuple(py_float(r[0]), py_float(r[1]), py_float(r[2]), py_float(r[3]), py_float(r[4]), py_float(r[5]),
                     py_float(r[6]), py_float(r[7]));
    PyObject_GC_UnTrack(t.get());
    return t;
}

// The committed row at `index`, or null when the index is outside the rows.
// A negative index commits nothing.
const CommandRow* row_at(const WriteBorrow& b, int64_t index) {
    if (index < 0) return nullptr;
    const CommandRows& rows = b.synced().data;
    if (static_cast<uint64_t>(index) >= rows.size()) return nullptr;
    return &rows[static_cast<size_t>(index)];
}

}  // namespace

Ref geometry_is_empty(Args& a) {
    ReadBorrow b(self_of(a));
    return py_bool(b.record().data.empty() && b.record().pending_data.empty());
}

Ref geometry_copy(Args& a) {
    Geometry copy;
    {
        ReadBorrow b(self_of(a));
        copy = b.record();
    }
    return wrap_geometry(std::move(copy));
}

// The end of the last pending row; committed rows are not consulted.
Ref geometry_get_last_point(Args& a) {
    ReadBorrow b(self_of(a));
    const CommandRows& pending = b.record().pending_data;
    return py_point3(pending.empty() ? Point3D{} : row_end(pending.back()));
}

Ref geometry_get_command_at(Args& a) {
    WriteBorrow b(self_of(a));
    const CommandRow* row = row_at(b, a.get(0, to_i64));
    return row ? row_tuple(*row) : py_none();
}

Ref geometry_iter_commands(Args& a) {
    WriteBorrow b(self_of(a));
    return py_list(b.synced().data, row_tuple);
}

Ref geometry_get_typed_command_at(Args& a) {
    WriteBorrow b(self_of(a));
    const CommandRow* row = row_at(b, a.get(0, to_i64));
    if (!row) return py_none();
    return py_command_to_object(rows_to_typed_commands({*row}).front());
}

// Every row is decoded before any object is made: a bad row gives no list.
Ref geometry_iter_typed_commands(Args& a) {
    WriteBorrow b(self_of(a));
    return py_list(rows_to_typed_commands(b.synced().data), py_command_to_object);
}

}  // namespace vardel::py
