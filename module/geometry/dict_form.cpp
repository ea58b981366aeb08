// The dict form of a Geometry: writing it, reading it back (the compact
// list form, and the older object form with named command types), and
// pickling and copying through it.
//
// The reader never fails on content: what it cannot use is skipped. The
// dict may come from anywhere, so it is read defensively: keys are looked up
// in the dict's own storage, every list is indexed afresh at each step (a
// conversion may shrink it), every object read is held while it is
// converted, and nothing is recursed into, so the work stays within the
// size of the input. Errors of a failed read are dropped, but an interrupt
// or another error that is not an ordinary Exception passes through.
#include "core/command.h"
#include "core/path/geometry.h"
#include "module/convert/convert.h"
#include "module/geometry/bodies.h"
#include "module/geometry/convert.h"
#include "module/geometry/object.h"

namespace vardel::py {

namespace {

// ---- writing ------------------------------------------------------------------

// One row as its list entry: ["M", x, y, z], ["L", ...], ["A", x, y, z, i, j, cw],
// ["B", x, y, z, c1x, c1y, c2x, c2y]; [] for a row of an unknown type.
// The arc flag is written as the rows read it (1.0 or 0.0), so a stored
// flag such as 0.3 or NaN keeps its direction when read back.
Ref row_entry(const CommandRow& row) {
    const char* code = nullptr;
    double values[7] = {row[COL_X], row[COL_Y], row[COL_Z], 0.0, 0.0, 0.0, 0.0};
    Py_ssize_t count = 3;
    switch (command_type(row)) {
        case CommandType::Move:
            code = "M";
            break;
        case CommandType::Line:
            code = "L";
            break;
        case CommandType::Arc:
            code = "A";
            values[3] = row[COL_I];
            values[4] = row[COL_J];
            values[5] = arc_is_clockwise(row) ? 1.0 : 0.0;
            count = 6;
            break;
        case CommandType::Bezier:
            code = "B";
            values[3] = row[COL_C1X];
            values[4] = row[COL_C1Y];
            values[5] = row[COL_C2X];
            values[6] = row[COL_C2Y];
            count = 7;
            break;
        default:
            return Ref::steal(PyList_New(0));
    }
    Ref entry = Ref::steal(PyList_New(count + 1));
    PyList_SetItem(entry.get(), 0, py_str(code).release());
    for (Py_ssize_t k = 0; k < count; ++k) PyList_SetItem(entry.get(), k + 1, py_float(values[k]).release());
    return entry;
}

void set_item(PyObject* dict, const char* key, const Ref& value) {
    check(PyDict_SetItemString(dict, key, value.get()));
}

// The dict form of the record, its pending rows committed first.
Ref write_dict(WriteBorrow& b) {
    const Geometry& g = b.synced();
    Ref dict = Ref::steal(PyDict_New());
    set_item(dict.get(), "last_move_to",
             py_list(std::array<double, 3>{g.last_move_to.x, g.last_move_to.y, g.last_move_to.z}, py_float));
    set_item(dict.get(), "uniform_scalable", py_bool(g.uniform_scalable));
    set_item(dict.get(), "commands", py_list(g.data, row_entry));
    return dict;
}

// ---- reading ------------------------------------------------------------------

// Runs one read attempt; a failure drops its error and gives false. An error
// that is not an ordinary Exception is rethrown by discard_failed_attempt.
template <class F>
bool attempt(F&& read) {
    try {
        read();
        return true;
    } catch (const PyErrorSet&) {
        discard_failed_attempt();
        return false;
    }
}

// The value stored under `key` in the dict's own storage, held; null when
// absent. A failed lookup (a key whose comparison raises) throws PyErrorSet.
Ref lookup(PyObject* dict, const char* key) {
    Ref name = Ref::steal(PyUnicode_FromString(key));
    PyObject* value = PyDict_GetItemWithError(dict, name.get());
    if (!value && PyErr_Occurred()) throw PyErrorSet{};
    return Ref::borrow(value);
}

// As lookup, inside "commands": a failed lookup counts as absent.
Ref lookup_quiet(PyObject* dict, const char* key) {
    Ref value;
    attempt([&] { value = lookup(dict, key); });
    return value;
}

// Item k of a list as it is now, held; null beyond its end.
Ref item_at(PyObject* list, Py_ssize_t k) {
    if (k >= PyList_Size(list)) return Ref();
    return Ref::borrow(PyList_GetItem(list, k));
}

// Item k of a list by the float form; false when missing or not a number.
bool item_as_f64(PyObject* list, Py_ssize_t k, double& out) {
    Ref item = item_at(list, k);
    return item && attempt([&] { out = to_f64(item.get()); });
}

// Calls fn for each item of a sequence. A list is read by index up to the
// length it had at the start (or less, when it shrinks meanwhile), so a
// conversion that appends to it cannot make the read endless.
template <class F>
void for_each_item_bounded(PyObject* seq, F&& fn) {
    if (!PyList_CheckExact(seq)) {
        for_each_item(seq, fn);
        return;
    }
    const Py_ssize_t n = PyList_Size(seq);
    for (Py_ssize_t i = 0; i < n; ++i) {
        Ref item = item_at(seq, i);
        if (!item) break;
        fn(item.get());
    }
}

// "last_move_to": a sequence of at least three floats, every item a float.
// A str is refused by the sequence test.
void read_last_move_to(PyObject* value, Geometry& g) {
    double first[3];
    size_t count = 0;
    const bool ok = attempt([&] {
        require_sequence(value);
        for_each_item_bounded(value, [&](PyObject* item) {
            const double v = to_f64(item);
            if (count < 3) first[count] = v;
            ++count;
        });
    });
    if (ok && count >= 3) g.last_move_to = {first[0], first[1], first[2]};
}

// A list entry: [code, x, y, z, ...] with code one of "M", "L", "A", "B".
void read_list_entry(PyObject* entry, Geometry& g) {
    Ref code = item_at(entry, 0);
    if (!code || !PyUnicode_Check(code.get())) return;
    double x, y, z;
    if (!item_as_f64(entry, 1, x) || !item_as_f64(entry, 2, y) || !item_as_f64(entry, 3, z)) return;
    auto is = [&](const char* c) { return PyUnicode_CompareWithASCIIString(code.get(), c) == 0; };
    if (is("M")) {
        g.move_to(x, y, z);
    } else if (is("L")) {
        g.line_to(x, y, z);
    } else if (is("A")) {
        double v[3];
        bool ok = true;
        for (Py_ssize_t k = 0; k < 3; ++k) ok = item_as_f64(entry, 4 + k, v[k]) && ok;  // all attempted
        if (ok) g.arc_to(x, y, v[0], v[1], v[2] > 0.5, z);
    } else if (is("B")) {
        double v[4];
        bool ok = true;
        for (Py_ssize_t k = 0; k < 4; ++k) ok = item_as_f64(entry, 4 + k, v[k]) && ok;
        if (ok) g.bezier_to(x, y, v[0], v[1], v[2], v[3], z);
    }
}

// The value under `key` converted by conv; false when absent or refused.
template <class T, class F>
bool field(PyObject* entry, const char* key, F&& conv, T& out) {
    Ref value = lookup_quiet(entry, key);
    return value && attempt([&] { out = conv(value.get()); });
}

// An object entry: {"type": "MoveToCommand", "end": (x, y[, z]), ...}.
void read_object_entry(PyObject* entry, Geometry& g) {
    Ref type = lookup_quiet(entry, "type");
    if (!type || !PyUnicode_Check(type.get())) return;
    Point3D end;
    if (!field(entry, "end", extract_point_tuple_3d, end)) return;
    auto is = [&](const char* t) { return PyUnicode_CompareWithASCIIString(type.get(), t) == 0; };
    if (is("MoveToCommand")) {
        g.move_to(end.x, end.y, end.z);
    } else if (is("LineToCommand")) {
        g.line_to(end.x, end.y, end.z);
    } else if (is("ArcToCommand")) {
        Point offset;
        if (!field(entry, "center", to_point_tuple, offset) && !field(entry, "center_offset", to_point_tuple, offset))
            return;
        bool clockwise;
        if (!field(entry, "clockwise", to_bool, clockwise)) return;
        g.arc_to(end.x, end.y, offset.x, offset.y, clockwise, end.z);
    } else if (is("BezierToCommand") || is("CurveToCommand")) {
        Point c1, c2;
        if (!field(entry, "control1", to_point_tuple, c1) || !field(entry, "control2", to_point_tuple, c2)) return;
        g.bezier_to(end.x, end.y, c1.x, c1.y, c2.x, c2.y, end.z);
    } else if (is("ClosePathCommand")) {
        g.close_path();
    }
}

Geometry read_dict(PyObject* dict) {
    Geometry g;
    if (Ref value = lookup(dict, "last_move_to")) read_last_move_to(value.get(), g);
    if (Ref value = lookup(dict, "uniform_scalable")) {
        bool flag;
        if (attempt([&] { flag = to_bool(value.get()); })) g.uniform_scalable = flag;
    }
    Ref commands = lookup(dict, "commands");
    if (commands && PyList_Check(commands.get())) {
        // Entries appended while the list is read are not visited.
        const Py_ssize_t n = PyList_Size(commands.get());
        for (Py_ssize_t i = 0; i < n; ++i) {
            Ref entry = item_at(commands.get(), i);
            if (!entry) break;
            if (PyList_Check(entry.get())) {
                read_list_entry(entry.get(), g);
            } else if (PyDict_Check(entry.get())) {
                read_object_entry(entry.get(), g);
            }
        }
    }
    g.sync_to_data();
    return g;
}

PyObject* to_dict_arg(PyObject* obj) {
    if (!PyDict_Check(obj)) raise_type_check(obj, "dict");
    return obj;
}

}  // namespace

Ref geometry_to_dict(Args& a) {
    WriteBorrow b(geometry_object(a.self()));
    return write_dict(b);
}

// The same behaviour under its second name (one body per signature).
Ref geometry_dump(Args& a) { return geometry_to_dict(a); }

Ref geometry_from_dict(Args& a) { return wrap_geometry(read_dict(a.get(0, to_dict_arg))); }

Ref geometry_load(Args& a) { return geometry_from_dict(a); }

// (type(self).from_dict, (self.to_dict(),)): pickling and the copy functions
// rebuild the object from its dict form.
Ref geometry_reduce_ex(Args& a) {
    a.get(0, to_i32);  // any protocol number is accepted
    Ref dict;
    {
        WriteBorrow b(geometry_object(a.self()), OnConflict::internal_error);
        dict = write_dict(b);
    }
    Ref rebuild = Ref::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(a.self())), "from_dict"));
    return py_tuple(std::move(rebuild), py_tuple(std::move(dict)));
}

}  // namespace vardel::py
