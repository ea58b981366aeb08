// Builds vardel.shape and its seven submodules.
#include "module/bind/module.h"
#include "module/shape/tables.h"
#include "module/trees.h"

namespace vardel::py {

// Built once on the first call: a copy of the point-list table with the NumPy forms appended after
// it, leaving both source tables unchanged.
static FunctionTable& polygon_functions() {
    static FunctionTable table = [] {
        FunctionTable t = polygon_list_functions();
        FunctionTable& numpy_forms = polygon_numpy_functions();
        t.insert(t.end(), numpy_forms.begin(), numpy_forms.end());
        return t;
    }();
    return table;
}

void register_shape_module(PyObject* parent) {
    // Array order is the order in which register_tree adds the submodules and enters them in
    // sys.modules.
    static const SubmoduleSpec submodules[] = {
        {"arc", arc_functions},         {"bezier", bezier_functions}, {"circle", circle_functions},
        {"polygon", polygon_functions}, {"line", line_functions},     {"rect", rect_functions},
        {"point", point_functions},
    };
    register_tree(parent, "shape", submodules);
}

}  // namespace vardel::py
