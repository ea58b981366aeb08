/*
 * Provides the Python classes for Command values. There is a base class that cannot be
 * instantiated and four variant subclasses, and each instance keeps a copy of one Command directly
 * after its object header. All five classes are created together on the first call to
 * py_command_type and kept in file-level statics. Constructors read their arguments into a Command
 * and allocate an instance of the class being called. Getters check the variant class before
 * reading its alternative, and equality compares the stored commands field by field.
 */
#include "module/convert/command_object.h"

#include <new>

#include "module/bind/function.h"
#include "module/convert/convert.h"

namespace vardel::py {

namespace {

// PyType_GenericAlloc returns raw memory, so `command` is constructed with placement new in
// allocate and destroyed explicitly in command_dealloc.
struct CommandObject {
    PyObject ob_base;
    Command command;
};

// Variant classes, indexed like the alternatives of Command.
enum Variant { kMove = 0, kLine = 1, kArc = 2, kBezier = 3 };
// The order of the names must match Variant and Command's alternatives. The names become class
// attributes of the base and appear in type errors.
const char* const variant_names[] = {"Move", "Line", "Arc", "Bezier"};

PyTypeObject* base_type = nullptr;  // kept for the life of the process
// Indexed by Command::index() in py_command_to_object, so slot k holds the class of alternative k.
PyTypeObject* variant_types[4] = {};

CommandObject* command_object(PyObject* obj) { return reinterpret_cast<CommandObject*>(obj); }

// Once the Command has been copied in, ownership of the new object passes to the returned Ref.
Ref allocate(PyTypeObject* type, const Command& command) {
    PyObject* obj = PyType_GenericAlloc(type, 0);
    if (!obj) throw PyErrorSet{};
    new (&command_object(obj)->command) Command(command);
    return Ref::steal(obj);
}

// ---- constructors ---------------------------------------------------------------

PyTypeObject* called_type(Args& a) { return reinterpret_cast<PyTypeObject*>(a.self()); }

// called_type treats the receiver as the class being instantiated, so calling a subclass of a
// variant yields an instance of that subclass.
Ref new_move(Args& a) { return allocate(called_type(a), Move{a.get(0, to_point3_tuple)}); }
Ref new_line(Args& a) { return allocate(called_type(a), Line{a.get(0, to_point3_tuple)}); }
// Argument order is end (three floats), centre offset (two floats), then clockwise, which to_bool
// accepts only as a real or NumPy bool.
Ref new_arc(Args& a) {
    const Point3D end = a.get(0, to_point3_tuple);
    const Point offset = a.get(1, to_point_tuple);
    const bool clockwise = a.get(2, to_bool);
    return allocate(called_type(a), Arc{end, offset, clockwise});
}
Ref new_bezier(Args& a) {
    const Point3D end = a.get(0, to_point3_tuple);
    const Point c1 = a.get(1, to_point_tuple);
    const Point c2 = a.get(2, to_point_tuple);
    return allocate(called_type(a), Bezier{end, c1, c2});
}

// The type is read before its memory is freed. Instances of heap types hold a reference to their
// type, which is dropped last.
void command_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    command_object(self)->command.~Command();
    reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free))(self);
    Py_DECREF(type);
}

// ---- getters ---------------------------------------------------------------------

template <class T, Variant V>
const T& payload(PyObject* self) {
    // Checking the class first turns a wrong-variant receiver into a TypeError before std::get
    // could throw bad_variant_access.
    if (!PyObject_TypeCheck(self, variant_types[V])) raise_type_check(self, variant_names[V]);
    return std::get<T>(command_object(self)->command);
}

// C getters must not let a C++ exception reach the interpreter. Any exception becomes the current
// Python error, and nullptr signals it.
template <class F>
PyObject* guarded(F&& body) noexcept {
    try {
        return body().release();
    } catch (...) {
        set_error_from_current_exception();
        return nullptr;
    }
}

template <class T, Variant V>
PyObject* get_end(PyObject* self, void*) {
    return guarded([&] { return py_point3(payload<T, V>(self).end); });
}
PyObject* get_center_offset(PyObject* self, void*) {
    return guarded([&] { return py_point(payload<Arc, kArc>(self).center_offset); });
}
PyObject* get_clockwise(PyObject* self, void*) {
    return guarded([&] { return py_bool(payload<Arc, kArc>(self).clockwise); });
}
PyObject* get_control1(PyObject* self, void*) {
    return guarded([&] { return py_point(payload<Bezier, kBezier>(self).control1); });
}
PyObject* get_control2(PyObject* self, void*) {
    return guarded([&] { return py_point(payload<Bezier, kBezier>(self).control2); });
}

// Each table ends with a zeroed sentinel. No entry has a setter, so every attribute is read-only.
PyGetSetDef move_getset[] = {{"end", get_end<Move, kMove>, nullptr, nullptr, nullptr}, {}};
PyGetSetDef line_getset[] = {{"end", get_end<Line, kLine>, nullptr, nullptr, nullptr}, {}};
PyGetSetDef arc_getset[] = {
    {"end", get_end<Arc, kArc>, nullptr, nullptr, nullptr},
    {"center_offset", get_center_offset, nullptr, nullptr, nullptr},
    {"clockwise", get_clockwise, nullptr, nullptr, nullptr},
    {},
};
PyGetSetDef bezier_getset[] = {
    {"end", get_end<Bezier, kBezier>, nullptr, nullptr, nullptr},
    {"control1", get_control1, nullptr, nullptr, nullptr},
    {"control2", get_control2, nullptr, nullptr, nullptr},
    {},
};

// ---- comparison ------------------------------------------------------------------

bool same(const Point3D& a, const Point3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// Alternatives are compared only after their indices match, which makes each std::get below valid
// for both sides. Coordinates are compared with ==, so a NaN coordinate makes two commands
// unequal, and -0.0 equals 0.0.
bool py_command_eq(const Command& a, const Command& b) {
    if (a.index() != b.index()) return false;
    switch (a.index()) {
        case kMove:
            return same(std::get<Move>(a).end, std::get<Move>(b).end);
        case kLine:
            return same(std::get<Line>(a).end, std::get<Line>(b).end);
        case kArc: {
            const Arc &x = std::get<Arc>(a), &y = std::get<Arc>(b);
            return x.clockwise == y.clockwise && same(x.end, y.end) && same(x.center_offset, y.center_offset);
        }
        // With four alternatives, the only index left here is kBezier.
        default: {
            const Bezier &x = std::get<Bezier>(a), &y = std::get<Bezier>(b);
            return same(x.end, y.end) && same(x.control1, y.control1) && same(x.control2, y.control2);
        }
    }
}

PyObject* command_richcompare(PyObject* self, PyObject* other, int op) {
    // self always belongs to the base, because the slot is installed there. Ordering comparisons
    // and foreign types return NotImplemented so Python can try other means. For example,
    // Line((0,0,0)) == Move((0,0,0)) is False because the indices differ.
    if (!PyObject_TypeCheck(other, base_type) || (op != Py_EQ && op != Py_NE)) Py_RETURN_NOTIMPLEMENTED;
    const bool eq = py_command_eq(command_object(self)->command, command_object(other)->command);
    // Borrowing and then releasing hands the caller a new reference to True or False.
    return Ref::borrow((eq == (op == Py_EQ)) ? Py_True : Py_False).release();
}

// ---- the classes -----------------------------------------------------------------

PyTypeObject* create_base() {
    // The base cannot be instantiated, so instances come only from the variant classes, which
    // BASETYPE allows it to have.
    static PyType_Slot slots[] = {
        {Py_tp_richcompare, reinterpret_cast<void*>(command_richcompare)},
        {Py_tp_dealloc, reinterpret_cast<void*>(command_dealloc)},
        {0, nullptr},
    };
    static PyType_Spec spec = {"vardel.path.PyCommand", static_cast<int>(sizeof(CommandObject)), 0,
                               Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
    return reinterpret_cast<PyTypeObject*>(check(PyType_FromSpec(&spec)));
}

struct VariantSpec {
    const char* type_name;
    const char* qualname;
    const char* doc;
    newfunc tp_new;
    PyGetSetDef* getset;
    std::initializer_list<const char*> match_args;
};

// base_type must already be set, since every variant is created as its subclass.
PyTypeObject* create_variant(const VariantSpec& v) {
    PyType_Slot slots[] = {
        {Py_tp_doc, const_cast<char*>(v.doc)},
        {Py_tp_new, reinterpret_cast<void*>(v.tp_new)},
        {Py_tp_getset, v.getset},
        {0, nullptr},
    };
    PyType_Spec spec = {v.type_name, static_cast<int>(sizeof(CommandObject)), 0, Py_TPFLAGS_DEFAULT, slots};
    Ref bases = py_tuple(Ref::borrow(reinterpret_cast<PyObject*>(base_type)));
    Ref type = Ref::steal(PyType_FromSpecWithBases(&spec, bases.get()));
    // Setting __qualname__ makes the class print as nested in PyCommand. __match_args__ lets match
    // statements use positional patterns such as case Arc(end, offset, cw).
    check(PyObject_SetAttrString(type.get(), "__qualname__", py_str(v.qualname).get()));
    Ref match_args = Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(v.match_args.size())));
    Py_ssize_t k = 0;
    // PyTuple_SetItem takes over the string's reference, hence release.
    for (const char* name : v.match_args) PyTuple_SetItem(match_args.get(), k++, py_str(name).release());
    check(PyObject_SetAttrString(type.get(), "__match_args__", match_args.get()));
    return reinterpret_cast<PyTypeObject*>(type.release());
}

// The base stays in a Ref until all four variants exist. Each variant is also set as an attribute
// of the base, so PyCommand.Move reaches it.
void create_types() {
    Ref base = Ref::steal(reinterpret_cast<PyObject*>(create_base()));
    base_type = reinterpret_cast<PyTypeObject*>(base.get());
    const VariantSpec specs[] = {
        {"vardel.path.Move",
         "PyCommand.Move",
         "Move(end)\n--\n\n",
         constructor<new_move>("Move", "__new__(end)"),
         move_getset,
         {"end"}},
        {"vardel.path.Line",
         "PyCommand.Line",
         "Line(end)\n--\n\n",
         constructor<new_line>("Line", "__new__(end)"),
         line_getset,
         {"end"}},
        {"vardel.path.Arc",
         "PyCommand.Arc",
         "Arc(end, center_offset, clockwise)\n--\n\n",
         constructor<new_arc>("Arc", "__new__(end, center_offset, clockwise)"),
         arc_getset,
         {"end", "center_offset", "clockwise"}},
        {"vardel.path.Bezier",
         "PyCommand.Bezier",
         "Bezier(end, control1, control2)\n--\n\n",
         constructor<new_bezier>("Bezier", "__new__(end, control1, control2)"),
         bezier_getset,
         {"end", "control1", "control2"}},
    };
    try {
        for (int v = 0; v < 4; ++v) {
            variant_types[v] = create_variant(specs[v]);
            check(PyObject_SetAttrString(base.get(), variant_names[v], reinterpret_cast<PyObject*>(variant_types[v])));
        }
    } catch (...) {
        // On any failure the statics are reset, so the next call to py_command_type retries from
        // scratch instead of using partly built classes.
        base_type = nullptr;
        for (PyTypeObject*& t : variant_types) {
            Py_XDECREF(reinterpret_cast<PyObject*>(t));
            t = nullptr;
        }
        throw;
    }
    // From here on, base_type holds the only reference to the base.
    base.release();  // kept for the life of the process
}

}  // namespace

PyTypeObject* py_command_type() {
    if (!base_type) create_types();
    return base_type;
}

// Calling this first ensures variant_types is filled before it is indexed.
Ref py_command_to_object(const Command& command) {
    py_command_type();
    return allocate(variant_types[command.index()], command);
}

// Decoding stops at the first bad row. Commands decoded before it are discarded with `out`.
std::vector<Command> rows_to_typed_commands(const CommandRows& rows) {
    std::vector<Command> out;
    out.reserve(rows.size());
    for (const CommandRow& row : rows) {
        DecodedCommand d = command_from_row(row);
        if (!d.ok()) raise_value_error(d.error);
        out.push_back(d.command);
    }
    return out;
}

}  // namespace vardel::py
