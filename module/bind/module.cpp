/*
 * Builds module contents: each name added through add is first appended to the module's __all__
 * list, created on demand, and then set as an attribute. add_function wraps a PyMethodDef in a
 * built-in function object whose module is the module's name, and add_submodule attaches a child
 * under the last part of its dotted name. Every failure raises through PyErrorSet.
 */
#include "module/bind/module.h"

#include <string>

namespace vardel::py {

// The module's __all__ list for an append; a missing one is created.
static Ref all_list(PyObject* module) {
    Ref all = Ref::steal_or_null(PyObject_GetAttrString(module, "__all__"));
    if (!all) {
        // Only a missing attribute creates the list; any other lookup error is passed on.
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw PyErrorSet{};
        PyErr_Clear();
        all = Ref::steal(PyList_New(0));
        check(PyObject_SetAttrString(module, "__all__", all.get()));
    }
    // An existing __all__ that is not a list is refused with a TypeError.
    if (!PyList_Check(all.get())) raise_type_check(all.get(), "list");
    return all;
}

void add(PyObject* module, const char* name, PyObject* value) {
    Ref all = all_list(module);
    Ref key = Ref::steal(PyUnicode_FromString(name));
    if (PyList_Append(all.get(), key.get()) < 0) {
        PyErr_Clear();
        raise_internal_error("could not append __name__ to __all__");
    }
    check(PyObject_SetAttrString(module, name, value));
}

static std::string str_of(PyObject* s) {
    Py_ssize_t len = 0;
    const char* p = PyUnicode_AsUTF8AndSize(s, &len);
    if (!p) throw PyErrorSet{};
    return std::string(p, len);
}

void add_function(PyObject* module, PyMethodDef& def) {
    Ref module_name = Ref::steal(PyModule_GetNameObject(module));
    // The function object keeps a pointer to the PyMethodDef rather than a copy, so the table
    // entry must outlive the module.
    Ref fn = Ref::steal(PyCFunction_NewEx(&def, nullptr, module_name.get()));
    // The name is read back from the function object, so the attribute and the __all__ entry match
    // the name in the PyMethodDef taken from the text signature.
    Ref name = Ref::steal(PyObject_GetAttrString(fn.get(), "__name__"));
    if (!PyUnicode_Check(name.get())) raise_type_check(name.get(), "str");
    add(module, str_of(name.get()).c_str(), fn.get());
}

void add_functions(PyObject* module, FunctionTable& table) {
    for (PyMethodDef& def : table) add_function(module, def);
}

void add_submodule(PyObject* parent, PyObject* child) {
    Ref name = Ref::steal(PyObject_GetAttrString(child, "__name__"));
    if (!PyUnicode_Check(name.get())) raise_type_check(name.get(), "str");
    std::string full = str_of(name.get());
    const size_t dot = full.rfind('.');
    // Example: a child named 'vardel.algo.smooth' is added to its parent as 'smooth'; a name
    // without a dot is used whole.
    add(parent, (dot == std::string::npos ? full : full.substr(dot + 1)).c_str(), child);
}

Ref new_module(const char* name) { return Ref::steal(PyModule_New(name)); }

void enter_sys_modules(const char* dotted, PyObject* module) {
    Ref sys = Ref::steal(PyImport_ImportModule("sys"));
    Ref modules = Ref::steal(PyObject_GetAttrString(sys.get(), "modules"));
    // An entry in sys.modules makes the module importable under the dotted name even though no
    // package holds it as an attribute.
    check(PyObject_SetItem(modules.get(), Ref::steal(PyUnicode_FromString(dotted)).get(), module));
}

}  // namespace vardel::py
