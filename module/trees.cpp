/*
 * Each child is filled from its table before it is attached to the root, and the root is attached
 * to parent only after all children; sys.modules names are built from "vardel." whatever parent
 * is, the root first, then the children in spec order.
 */
#include "module/trees.h"

#include <string>
#include <vector>

#include "module/bind/module.h"

namespace vardel::py {

void register_tree(PyObject* parent, const char* name, std::span<const SubmoduleSpec> submodules) {
    Ref root = new_module(name);
    // Kept so that index k below pairs each child with submodules[k].
    std::vector<Ref> children;
    for (const SubmoduleSpec& spec : submodules) {
        Ref child = new_module(spec.name);
        add_functions(child.get(), spec.functions());
        add_submodule(root.get(), child.get());
        children.push_back(std::move(child));
    }
    add_submodule(parent, root.get());
    const std::string prefix = std::string("vardel.") + name;
    enter_sys_modules(prefix.c_str(), root.get());
    for (size_t k = 0; k < children.size(); ++k)
        enter_sys_modules((prefix + "." + submodules[k].name).c_str(), children[k].get());
}

}  // namespace vardel::py
