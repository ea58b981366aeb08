// vardel.path functions that clean and re-order command arrays and
// contours: the bodies that answer None inputs themselves or read their
// arguments in an order of their own.
#include "core/path/cleanup.h"
#include "core/path/points.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/geometry/convert.h"
#include "module/path/bodies.h"

namespace vardel::py {

namespace {

// Item `index` of a key, through the item protocol (tuples, lists, any
// object with __getitem__); the interpreter's errors pass unchanged.
Ref key_item(PyObject* key, Py_ssize_t index) {
    Ref i = Ref::steal(PyLong_FromSsize_t(index));
    return Ref::steal(check(PyObject_GetItem(key, i.get())));
}

Py_ssize_t key_length(PyObject* key) {
    const Py_ssize_t n = PyObject_Size(key);
    if (n < 0) throw PyErrorSet{};
    return n;
}

// The entries of two keys of one kind, read alternately (key1's before
// key2's at each index) and all before anything is compared.
struct KeyReader {
    PyObject* key1;
    PyObject* key2;
    SegmentKeyValues values1, values2;

    void point(Py_ssize_t i) {
        values1.points.push_back(extract_point_3d(key_item(key1, i).get()));
        values2.points.push_back(extract_point_3d(key_item(key2, i).get()));
    }
    void offset(Py_ssize_t i) {
        values1.offsets.push_back(to_point_tuple(key_item(key1, i).get()));
        values2.offsets.push_back(to_point_tuple(key_item(key2, i).get()));
    }
    void flag(Py_ssize_t i) {
        values1.flag = to_bool(key_item(key1, i).get());
        values2.flag = to_bool(key_item(key2, i).get());
    }
};

bool kind_is(PyObject* kind, const char* name) { return PyUnicode_CompareWithASCIIString(kind, name) == 0; }

Ref py_segment_key(const SegmentKey& key) {
    if (key.kind == CommandType::Arc) {
        return py_tuple(py_str("ARC"), py_point3(key.end), py_point({key.params[0], key.params[1]}),
                        py_bool(key.params[2] > 0.5));
    }
    if (key.kind == CommandType::Bezier) {
        return py_tuple(py_str("BEZIER"), py_point3(key.end), py_point({key.params[0], key.params[1]}),
                        py_point({key.params[2], key.params[3]}));
    }
    return py_tuple(py_str("LINE"), py_point3(key.end));
}

}  // namespace

// None for no data; no rows give an empty array without calling the core.
Ref path_remove_duplicate_segments(Args& a) {
    const auto rows = a.get(0, opt<to_command_rows>);
    const double tolerance = a.get(1, to_f64);
    if (!rows) return py_none();
    if (rows->empty()) return commands_to_numpy({});
    return commands_to_numpy(vardel::remove_duplicate_segments(*rows, tolerance));
}

// Every row is converted, then only the indexed one is keyed, on its own.
Ref path_get_segment_key(Args& a) {
    const CommandRows rows = a.get(0, to_command_rows);
    const uint64_t index = a.get(1, to_u64);
    a.get(2, to_f64);  // converted, not used
    if (index >= rows.size()) return py_none();
    return or_none<py_segment_key>(vardel::get_segment_key(rows[index]));
}

// The keys are read here, unprefixed: the kinds first, then the entries
// their form has. A LINE key holds one point (as _get_segment_key builds
// it) or two; keys of different forms are unequal.
Ref path_are_segments_equal(Args& a) {
    const double tolerance = a.get(2, to_f64);
    PyObject* key1 = a.value(0);
    PyObject* key2 = a.value(1);
    const Ref kind1 = key_item(key1, 0);
    if (!PyUnicode_Check(kind1.get())) raise_type_check(kind1.get(), "str");
    const Ref kind2 = key_item(key2, 0);
    if (!PyUnicode_Check(kind2.get())) raise_type_check(kind2.get(), "str");
    if (PyUnicode_Compare(kind1.get(), kind2.get()) != 0) {
        if (PyErr_Occurred()) throw PyErrorSet{};
        return py_bool(false);
    }
    KeyReader r{key1, key2, {}, {}};
    if (kind_is(kind1.get(), "LINE")) {
        const bool short1 = key_length(key1) == 2;
        const bool short2 = key_length(key2) == 2;
        if (short1 != short2) return py_bool(false);
        r.point(1);
        if (!short1) r.point(2);
    } else if (kind_is(kind1.get(), "ARC")) {
        const bool four = key_length(key1) == 4 && key_length(key2) == 4;
        r.point(1);
        if (four) {
            r.offset(2);
            r.flag(3);
        } else {
            r.point(2);
            r.offset(3);
            r.flag(4);
        }
    } else if (kind_is(kind1.get(), "BEZIER")) {
        r.point(1);
        r.offset(2);
        r.offset(3);
    } else {
        return py_bool(false);
    }
    return py_bool(are_segments_equal(r.values1, r.values2, tolerance));
}

// The borrow is held while the tolerance is converted; the copy is made
// after it. No rows: the copy comes back as it is.
Ref path_close_geometry_gaps(Args& a) {
    ReadBorrow borrow(a.get(0, as_geometry));
    const double tolerance = a.get(1, to_f64);
    Geometry copy = synced_copy(borrow.record());
    if (!copy.data.empty()) copy.data = close_gaps(copy.data, tolerance);
    return wrap_geometry(std::move(copy));
}

Ref path_remove_duplicates(Args& a) { return py_points(remove_duplicates(a.get(0, to_point_tuple_list))); }

}  // namespace vardel::py
