// Builds vardel.path: the path classes and the functions on command arrays.
#include "module/bind/module.h"
#include "module/convert/command_object.h"
#include "module/geometry/object.h"
#include "module/path/tables.h"
#include "module/trees.h"

namespace vardel::py {

// Creates the path submodule, adds the Geometry and PyCommand types and the path function table,
// then attaches it to the parent and registers it under vardel.path in sys.modules.
void register_path_module(PyObject* parent) {
    Ref path = new_module("path");
    PyTypeObject* geometry = geometry_type();
    // A null Geometry type throws PyErrorSet before anything is added to the new module.
    if (!geometry) throw PyErrorSet{};
    add(path.get(), "Geometry", reinterpret_cast<PyObject*>(geometry));
    add(path.get(), "PyCommand", reinterpret_cast<PyObject*>(py_command_type()));
    add_functions(path.get(), path_functions());
    add_submodule(parent, path.get());
    enter_sys_modules("vardel.path", path.get());
}

}  // namespace vardel::py
