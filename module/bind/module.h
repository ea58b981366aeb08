// Building module objects: the add operation that keeps __all__, functions,
// child modules and the dotted sys.modules names.
#pragma once

#include "module/bind/function.h"
#include "module/bind/python.h"
#include "module/bind/ref.h"

namespace vardel::py {

// Appends name to module.__all__ (created when missing), then sets the attribute.
void add(PyObject* module, const char* name, PyObject* value);
inline void add(PyObject* module, const char* name, const Ref& value) { add(module, name, value.get()); }

// Creates a built-in function for def (module object `module`) and adds it.
void add_function(PyObject* module, PyMethodDef& def);
void add_functions(PyObject* module, FunctionTable& table);

// Adds child under the last dotted part of its __name__.
void add_submodule(PyObject* parent, PyObject* child);

// A plain module object with a bare name and nothing else.
Ref new_module(const char* name);

// sys.modules[dotted] = module
void enter_sys_modules(const char* dotted, PyObject* module);

}  // namespace vardel::py
