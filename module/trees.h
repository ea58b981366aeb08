// The module trees under vardel: shape, algo and path.
#pragma once

#include <span>

#include "module/bind/function.h"
#include "module/bind/python.h"

namespace vardel::py {

struct SubmoduleSpec {
    const char* name;
    FunctionTable& (*functions)();
};

// Creates root `name` with its submodules and their functions, attaches the
// root to parent, then enters "vardel.<name>[.<sub>]" in sys.modules.
void register_tree(PyObject* parent, const char* name, std::span<const SubmoduleSpec> submodules);

void register_shape_module(PyObject* parent);
void register_algo_modules(PyObject* parent);
void register_path_module(PyObject* parent);

}  // namespace vardel::py
