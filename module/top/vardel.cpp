// The extension's entry: module definition and the body that fills the
// top-level namespace at import.
#include "core/command.h"
#include "core/types.h"
#include "module/bind/interrupt.h"
#include "module/bind/module.h"
#include "module/convert/convert.h"
#include "module/geometry/object.h"
#include "module/top/tables.h"
#include "module/trees.h"

namespace vardel::py {

namespace {

// Governs star import: the constants, Geometry and the type aliases, but not the functions, the
// submodules or the constants namespace.
const char* const initial_all[] = {
    "Geometry", "CMD_TYPE_MOVE", "CMD_TYPE_LINE", "CMD_TYPE_ARC", "CMD_TYPE_BEZIER", "COL_TYPE",
    "COL_X",    "COL_Y",         "COL_Z",         "COL_I",        "COL_J",           "COL_CW",
    "COL_C1X",  "COL_C1Y",       "COL_C2X",       "COL_C2Y",      "GEO_ARRAY_COLS",  "CLIPPER_SCALE",
    "Point",    "Point3D",       "Rect",          "Polygon",      "IntPolygon",      "IntPoint",
    "Edge",     "CubicBezier",   "Point2DOr3D",   "Polygon3D",    "Rect3D",
};

struct FloatConstant {
    const char* name;
    double value;
};
struct IntConstant {
    const char* name;
    long long value;
};

// Exported as floats, while the column indices below go out as ints.
const FloatConstant command_types[] = {
    {"CMD_TYPE_MOVE", CMD_TYPE_MOVE},
    {"CMD_TYPE_LINE", CMD_TYPE_LINE},
    {"CMD_TYPE_ARC", CMD_TYPE_ARC},
    {"CMD_TYPE_BEZIER", CMD_TYPE_BEZIER},
};
const IntConstant columns[] = {
    {"COL_TYPE", COL_TYPE}, {"COL_X", COL_X},     {"COL_Y", COL_Y},     {"COL_Z", COL_Z},
    {"COL_I", COL_I},       {"COL_J", COL_J},     {"COL_CW", COL_CW},   {"COL_C1X", COL_C1X},
    {"COL_C1Y", COL_C1Y},   {"COL_C2X", COL_C2X}, {"COL_C2Y", COL_C2Y}, {"GEO_ARRAY_COLS", GEO_ARRAY_COLS},
};

// Returns module.attr as an owned reference; the module's own reference is dropped when m leaves
// scope.
Ref import_attr(const char* module, const char* attr) {
    Ref m = Ref::steal(PyImport_ImportModule(module));
    return Ref::steal(PyObject_GetAttrString(m.get(), attr));
}

// obj[key], where key is one item or a tuple of items.
template <class... R>
Ref subscript(const Ref& obj, const R&... items) {
    // One item is passed as the key itself, so List[Point] receives Point rather than a
    // one-element tuple; two or more items become one tuple key, as Python passes Tuple[float,
    // float].
    if constexpr (sizeof...(R) == 1) {
        return Ref::steal(PyObject_GetItem(obj.get(), (items.get(), ...)));
    } else {
        Ref key = py_tuple(Ref::borrow(items.get())...);
        return Ref::steal(PyObject_GetItem(obj.get(), key.get()));
    }
}

// Fills the module in a fixed order: __all__, constants, top functions, Geometry, type aliases,
// Rect3D, the three submodule trees, then the constants namespace.
void init_top_module(PyObject* m) {
    {
        Ref all = Ref::steal(PyList_New(0));
        for (const char* name : initial_all) check(PyList_Append(all.get(), py_str(name).get()));
        add(m, "__all__", all);
    }
    for (const auto& c : command_types) add(m, c.name, py_float(c.value));
    for (const auto& c : columns) add(m, c.name, py_int(c.value));
    // CLIPPER_SCALE is in neither table, so the constants namespace below lacks it.
    add(m, "CLIPPER_SCALE", py_int(CLIPPER_SCALE));

    add_functions(m, top_functions());

    PyTypeObject* geometry = geometry_type();
    // A null type is passed on to exec_module as PyErrorSet.
    if (!geometry) throw PyErrorSet{};
    add(m, "Geometry", reinterpret_cast<PyObject*>(geometry));

    Ref Tuple = import_attr("typing", "Tuple");
    Ref List = import_attr("typing", "List");
    Ref Union = import_attr("typing", "Union");
    Ref Int = import_attr("builtins", "int");
    // float is taken straight from the C type and int by import; both name the builtin types.
    Ref Float = Ref::borrow(reinterpret_cast<PyObject*>(&PyFloat_Type));

    // Each alias nests earlier ones: Polygon is List[Tuple[float, float]] and Edge is a pair of
    // Points.
    Ref Point = subscript(Tuple, Float, Float);
    Ref Point3D = subscript(Tuple, Float, Float, Float);
    Ref Rect = subscript(Tuple, Float, Float, Float, Float);
    Ref Polygon = subscript(List, Point);
    Ref Polygon3D = subscript(List, Point3D);
    Ref IntPoint = subscript(Tuple, Int, Int);
    Ref IntPolygon = subscript(List, IntPoint);
    Ref Edge = subscript(Tuple, Point, Point);
    Ref CubicBezier = subscript(Tuple, Point, Point, Point, Point);
    Ref Point2DOr3D = subscript(Union, Point, Point3D);
    add(m, "Point", Point);
    add(m, "Point3D", Point3D);
    add(m, "Rect", Rect);
    add(m, "Polygon", Polygon);
    add(m, "Polygon3D", Polygon3D);
    add(m, "IntPoint", IntPoint);
    add(m, "IntPolygon", IntPolygon);
    add(m, "Edge", Edge);
    add(m, "CubicBezier", CubicBezier);
    add(m, "Point2DOr3D", Point2DOr3D);

    {
        // Rect3D's fields run per axis, min then max, unlike the 2D rect tuple (min_x, min_y,
        // max_x, max_y).
        Ref namedtuple = import_attr("collections", "namedtuple");
        Ref fields = Ref::steal(PyList_New(0));
        for (const char* f : {"x_min", "x_max", "y_min", "y_max", "z_min", "z_max"})
            check(PyList_Append(fields.get(), py_str(f).get()));
        Ref name = py_str("Rect3D");
        Ref rect3d = Ref::steal(PyObject_CallFunctionObjArgs(namedtuple.get(), name.get(), fields.get(), nullptr));
        add(m, "Rect3D", rect3d);
    }

    // The trees come after the top-level names, and each enters its vardel.<tree> paths in
    // sys.modules.
    register_shape_module(m);
    register_algo_modules(m);
    register_path_module(m);

    {
        // A second view of the command types and columns as attributes of one object, holding
        // fresh objects equal to the top-level ones.
        Ref namespace_type = import_attr("types", "SimpleNamespace");
        Ref constants = Ref::steal(PyObject_CallNoArgs(namespace_type.get()));
        for (const auto& c : command_types)
            check(PyObject_SetAttrString(constants.get(), c.name, py_float(c.value).get()));
        for (const auto& c : columns) check(PyObject_SetAttrString(constants.get(), c.name, py_int(c.value).get()));
        add(m, "constants", constants);
    }
    enter_internal_error_module();
}

// Runs at import as the module's exec slot; being noexcept, it turns any C++ exception into a
// Python error and returns -1, which fails the import.
int exec_module(PyObject* m) noexcept {
    try {
        if (!PyModule_Check(m)) raise_type_check(m, "PyModule");
        install_interrupt_check();
        init_top_module(m);
        return 0;
    } catch (...) {
        set_error_from_current_exception();
        return -1;
    }
}

// Multi-phase initialisation: the exec slot is the only slot, closed by the zero entry.
PyModuleDef_Slot slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(exec_module)},
    {0, nullptr},
};

// Size 0 and no methods table: the module keeps no per-module state and gets all its functions in
// exec_module.
PyModuleDef definition = {
    PyModuleDef_HEAD_INIT, "vardel", "", 0, nullptr, slots, nullptr, nullptr, nullptr,
};

}  // namespace

}  // namespace vardel::py

// Hands Python the definition; Python creates the module object and then runs exec_module on it.
extern "C" PyMODINIT_FUNC PyInit_vardel(void) { return PyModuleDef_Init(&vardel::py::definition); }
