// Builds vardel.algo and its five submodules.
#include "module/algo/tables.h"
#include "module/trees.h"

namespace vardel::py {

// Pairs each submodule name with the accessor of its registration table and passes the five pairs
// to register_tree under the name algo.
void register_algo_modules(PyObject* parent) {
    static const SubmoduleSpec submodules[] = {
        {"minkowski", minkowski_functions}, {"simplify", simplify_functions}, {"clipping", clipping_functions},
        {"smooth", smooth_functions},       {"fitting", fitting_functions},
    };
    register_tree(parent, "algo", submodules);
}

}  // namespace vardel::py
