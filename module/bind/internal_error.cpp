// The exception for violated invariants. It is created on first use and kept
// for the life of the process. Its instances pickle by reference, so that
// one raised in a worker process comes back to the parent as the same class:
// the class names the module "vardel._internal" (in sys.modules from import
// on, not an attribute of vardel), whose __getattr__ hands out the class.
#include "module/bind/error.h"
#include "module/bind/module.h"
#include "module/bind/ref.h"

namespace vardel::py {

namespace {

constexpr const char* internal_module_name = "vardel._internal";

PyObject* internal_module_getattr(PyObject*, PyObject* name) noexcept {
    if (PyUnicode_Check(name) && PyUnicode_CompareWithASCIIString(name, "InternalError") == 0) {
        PyObject* type = internal_error_type();
        Py_XINCREF(type);
        return type;
    }
    PyErr_Format(PyExc_AttributeError, "module '%s' has no attribute '%S'", internal_module_name, name);
    return nullptr;
}

PyMethodDef internal_module_getattr_def = {"__getattr__", internal_module_getattr, METH_O, nullptr};

}  // namespace

PyObject* internal_error_type() {
    static PyObject* type = nullptr;  // kept for the life of the process
    if (!type) type = PyErr_NewException("vardel._internal.InternalError", PyExc_BaseException, nullptr);
    return type;
}

void enter_internal_error_module() {
    Ref m = new_module("_internal");
    Ref getattr = Ref::steal(PyCFunction_NewEx(&internal_module_getattr_def, nullptr, nullptr));
    check(PyObject_SetAttrString(m.get(), "__getattr__", getattr.get()));
    enter_sys_modules(internal_module_name, m.get());
}

void set_internal_error(const std::string& message, const std::source_location& where) {
    // The build names source files from the project root (-ffile-prefix-map).
    PySys_FormatStderr("vardel: internal error at %s:%u: %s\n", where.file_name(), static_cast<unsigned>(where.line()),
                       message.c_str());
    PyErr_Clear();  // a diagnostic write failure must not mask the error
    PyObject* type = internal_error_type();
    if (!type) return;  // creating the class failed; its error is set
    PyErr_SetString(type, message.c_str());
}

void raise_internal_error(const std::string& message, std::source_location where) {
    set_internal_error(message, where);
    throw PyErrorSet{};
}

}  // namespace vardel::py
