// vardel.algo.simplify
#include "module/algo/tables.h"

namespace vardel::py {

FunctionTable& simplify_functions() {
    static FunctionTable table = {};
    return table;
}

}  // namespace vardel::py
