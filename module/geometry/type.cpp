// The Geometry class: constructor, length, hash, repr, comparison,
// properties and class attributes.
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/tolerance.h"
#include "module/bind/function.h"
#include "module/bind/numpy.h"
#include "module/convert/convert.h"
#include "module/geometry/convert.h"
#include "module/geometry/methods.h"
#include "module/geometry/object.h"

namespace vardel::py {

namespace {

// ---- slots ------------------------------------------------------------------

Ref geometry_new(Args& a) {
    // As the __new__ slot this receives the type object as self, not an instance; the memory comes
    // from the generic allocator, so the C++ members are built in place below before any borrow
    // can read them.
    auto* type = reinterpret_cast<PyTypeObject*>(a.self());
    PyObject* obj = PyType_GenericAlloc(type, 0);
    if (!obj) throw PyErrorSet{};
    GeometryObject* g = geometry_object(obj);
    // The allocator only zero-fills memory, so the Geometry and the borrow counter must be
    // constructed here; dealloc destroys both explicitly. A counter of 0 means no borrow is held.
    new (&g->record) Geometry();
    new (&g->borrow) std::atomic<int64_t>(0);
    return Ref::steal(obj);
}

// The members are destroyed by hand because the memory goes back through tp_free, not delete. The
// type reference is dropped last because instances of a type made by PyType_FromSpec hold one.
void geometry_dealloc(PyObject* self) {
    // The type is read first because self must not be touched once it has been freed.
    PyTypeObject* type = Py_TYPE(self);
    GeometryObject* g = geometry_object(self);
    g->record.~Geometry();
    g->borrow.~atomic();
    auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free_fn(self);
    Py_DECREF(type);
}

// Runs a slot body, mapping every failure to a Python error; `slot` names
// it in the message of a failed allocation.
template <class R, class F>
R guarded(const char* slot, R failure, F&& body) noexcept {
    // Slots are C entry points, so no C++ exception may leave them; any failure becomes a set
    // Python error plus the slot's sentinel, which is -1 or null here.
    try {
        return body();
    } catch (...) {
        set_error_from_current_exception(slot);
        return failure;
    }
}

// The write borrow is needed because synced() commits pending rows into data, so the length counts
// rows that were still pending.
Py_ssize_t geometry_len(PyObject* self) {
    return guarded<Py_ssize_t>("Geometry.__len__()", -1, [&] {
        WriteBorrow b(geometry_object(self));
        return static_cast<Py_ssize_t>(b.synced().data.size());
    });
}

// Only a read borrow is taken and the record is hashed as it stands, pending rows unsynced.
Py_hash_t geometry_hash_slot(PyObject* self) {
    return guarded<Py_hash_t>("Geometry.__hash__()", -1, [&] {
        ReadBorrow b(geometry_object(self));
        return static_cast<Py_hash_t>(geometry_hash(b.record()));
    });
}

// With three rows and an open path this gives "<Geometry commands=3 closed=false>"; closure is
// judged at kDefaultTolerance after the pending rows are committed.
PyObject* geometry_repr(PyObject* self) {
    return guarded<PyObject*>("Geometry.__repr__()", nullptr, [&] {
        WriteBorrow b(geometry_object(self));
        const Geometry& g = b.synced();
        std::string text = "<Geometry commands=" + std::to_string(g.data.size()) +
                           " closed=" + (g.is_closed(kDefaultTolerance) ? "true" : "false") + ">";
        return py_str(text).release();
    });
}

// Only == and != are answered; ordering comparisons return NotImplemented. A Geometry that cannot
// take a read borrow also yields NotImplemented instead of raising.
PyObject* geometry_richcompare(PyObject* self, PyObject* other, int op) {
    return guarded<PyObject*>("Geometry.__eq__()", nullptr, [&]() -> PyObject* {
        if (op == Py_EQ) {
            if (!is_geometry(other)) Py_RETURN_NOTIMPLEMENTED;
            GeometryObject* a = geometry_object(self);
            GeometryObject* b = geometry_object(other);
            // Each successful try_read_borrow raises the counter, so a failure on the second
            // object must undo the first, or self stays borrowed for good.
            if (!try_read_borrow(a)) Py_RETURN_NOTIMPLEMENTED;
            if (!try_read_borrow(b)) {
                a->borrow.fetch_sub(1);
                Py_RETURN_NOTIMPLEMENTED;
            }
            // The records are compared as they stand, pending rows included, without syncing; both
            // counters are lowered afterwards, b's before a's.
            const bool eq = geometry_eq(a->record, b->record);
            b->borrow.fetch_sub(1);
            a->borrow.fetch_sub(1);
            return py_bool(eq).release();
        }
        // != goes back through the interpreter's == dispatch, so for a non-Geometry operand the
        // interpreter's own fallback decides and the result here is its negation; check raises
        // when the truth test fails.
        if (op == Py_NE) {
            Ref eq = Ref::steal(PyObject_RichCompare(self, other, Py_EQ));
            const int truth = PyObject_IsTrue(eq.get());
            check(truth);
            return py_bool(!truth).release();
        }
        Py_RETURN_NOTIMPLEMENTED;
    });
}

// ---- properties ---------------------------------------------------------------

int no_deleter() {
    // A setter receives a null value on `del`; returning -1 with AttributeError set makes deletion
    // fail.
    PyErr_SetString(PyExc_AttributeError, "property has no deleter");
    return -1;
}

// Reads the rows after committing the pending ones; a path with no rows gives None, not an empty
// array.
PyObject* get_data(PyObject* self, void*) {
    return guarded<PyObject*>("Geometry.data", nullptr, [&] {
        WriteBorrow b(geometry_object(self));
        const Geometry& g = b.synced();
        if (g.data.empty()) return py_none().release();
        return commands_to_numpy(g.data).release();
    });
}

// Property values are converted as an argument named 'value'.
template <class F>
auto value_arg(PyObject* value, F&& conv) {
    // The signature is parsed once. On a failed conversion an Args is built around the single
    // value, so the TypeError is prefixed with the name 'value', as for an ordinary argument.
    static Signature sig = parse_signature("value(value)");
    try {
        return conv(value);
    } catch (const PyErrorSet&) {
        PyObject* slot = value;
        Args a(sig, nullptr, &slot, 1, nullptr);
        a.prefix_type_error(0);
    }
}

// Replaces the data rows with the rows of a 2-D float64 array of 8 columns in
// any layout (read through its byte strides). The array is read completely
// before any row is touched, so a rejected array leaves the object as it was.
int set_data(PyObject* self, PyObject* value, void*) {
    // Assigning None clears the rows. The array is converted before the write borrow is taken;
    // synced() then commits the pending rows, and they are replaced along with the rest.
    if (!value) return no_deleter();
    return guarded<int>("Geometry.data", -1, [&] {
        CommandRows rows;
        if (value != Py_None) append_array_rows(value_arg(value, to_row_array), rows);
        WriteBorrow b(geometry_object(self));
        b.synced().data = std::move(rows);
        return 0;
    });
}

// A read borrow without syncing, so the rows not yet committed are the ones shown; there is no
// setter.
PyObject* get_pending_data(PyObject* self, void*) {
    return guarded<PyObject*>("Geometry._pending_data", nullptr, [&] {
        ReadBorrow b(geometry_object(self));
        return commands_to_rows(b.record().pending_data).release();
    });
}

PyObject* get_last_move_to(PyObject* self, void*) {
    return guarded<PyObject*>("Geometry.last_move_to", nullptr, [&] {
        ReadBorrow b(geometry_object(self));
        return py_point3(b.record().last_move_to).release();
    });
}

// The value must be a strict (x, y, z) tuple and is converted before the borrow. record() is
// written, not synced(), so pending rows stay pending.
int set_last_move_to(PyObject* self, PyObject* value, void*) {
    if (!value) return no_deleter();
    return guarded<int>("Geometry.last_move_to", -1, [&] {
        const Point3D p = value_arg(value, to_point3_tuple);
        WriteBorrow b(geometry_object(self));
        b.record().last_move_to = p;
        return 0;
    });
}

PyObject* get_uniform_scalable(PyObject* self, void*) {
    return guarded<PyObject*>("Geometry.uniform_scalable", nullptr, [&] {
        ReadBorrow b(geometry_object(self));
        return py_bool(b.record().uniform_scalable).release();
    });
}

// The flag is converted first and set as given; unlike upgrade_to_scalable, no rows are rewritten.
int set_uniform_scalable(PyObject* self, PyObject* value, void*) {
    if (!value) return no_deleter();
    return guarded<int>("Geometry.uniform_scalable", -1, [&] {
        const bool flag = value_arg(value, to_bool);
        WriteBorrow b(geometry_object(self));
        b.record().uniform_scalable = flag;
        return 0;
    });
}

// The final all-null entry ends the table; _pending_data has no setter, so assigning it raises.
PyGetSetDef properties[] = {
    {"data", get_data, set_data, nullptr, nullptr},
    {"_pending_data", get_pending_data, nullptr, nullptr, nullptr},
    {"last_move_to", get_last_move_to, set_last_move_to, nullptr, nullptr},
    {"uniform_scalable", get_uniform_scalable, set_uniform_scalable, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The method, slot and spec tables are static because the type built from them keeps pointers into
// them; the method table is a copy given its own null terminator.
PyTypeObject* create_type() {
    static FunctionTable methods = [] {
        FunctionTable t = geometry_methods();
        t.push_back({nullptr, nullptr, 0, nullptr});
        return t;
    }();
    static newfunc tp_new = constructor<geometry_new>("Geometry", "__new__()");
    static PyType_Slot slots[] = {
        {Py_tp_doc, const_cast<char*>("Geometry()\n--\n\n")},
        {Py_tp_new, reinterpret_cast<void*>(tp_new)},
        {Py_tp_dealloc, reinterpret_cast<void*>(geometry_dealloc)},
        {Py_mp_length, reinterpret_cast<void*>(geometry_len)},
        {Py_tp_hash, reinterpret_cast<void*>(geometry_hash_slot)},
        {Py_tp_repr, reinterpret_cast<void*>(geometry_repr)},
        {Py_tp_richcompare, reinterpret_cast<void*>(geometry_richcompare)},
        {Py_tp_getset, properties},
        {Py_tp_methods, methods.data()},
        {0, nullptr},
    };
    static PyType_Spec spec = {
        "vardel.path.Geometry", static_cast<int>(sizeof(GeometryObject)), 0, Py_TPFLAGS_DEFAULT, slots,
    };
    Ref type = Ref::steal(PyType_FromSpec(&spec));
    static const struct {
        const char* name;
        long value;
    } columns[] = {
        {"COL_TYPE", COL_TYPE}, {"COL_X", COL_X},     {"COL_Y", COL_Y},     {"COL_Z", COL_Z},
        {"COL_I", COL_I},       {"COL_J", COL_J},     {"COL_CW", COL_CW},   {"COL_C1X", COL_C1X},
        {"COL_C1Y", COL_C1Y},   {"COL_C2X", COL_C2X}, {"COL_C2Y", COL_C2Y},
    };
    // Column indices become int class attributes; check raises if an attribute cannot be set.
    for (const auto& c : columns) check(PyObject_SetAttrString(type.get(), c.name, py_int(c.value).get()));
    static const struct {
        const char* name;
        double value;
    } types[] = {
        {"CMD_TYPE_MOVE", CMD_TYPE_MOVE},
        {"CMD_TYPE_LINE", CMD_TYPE_LINE},
        {"CMD_TYPE_ARC", CMD_TYPE_ARC},
        {"CMD_TYPE_BEZIER", CMD_TYPE_BEZIER},
    };
    // The command type codes are published as floats, the same kind of value a row's type cell
    // holds.
    for (const auto& t : types) check(PyObject_SetAttrString(type.get(), t.name, py_float(t.value).get()));
    return reinterpret_cast<PyTypeObject*>(type.release());
}

// Created on the first call to geometry_type and never released.
PyTypeObject* type_object = nullptr;  // kept for the life of the process

}  // namespace

PyTypeObject* geometry_type() {
    // Built lazily, so the first caller pays for creating the type and every later call returns
    // the same object.
    if (!type_object) type_object = create_type();
    return type_object;
}

// False for everything while the type has not yet been created, so no object can pass as a
// Geometry before then.
bool is_geometry(PyObject* obj) { return type_object && PyObject_TypeCheck(obj, type_object); }

}  // namespace vardel::py
