// vardel.algo.fitting
#include "module/algo/tables.h"

namespace vardel::py {

FunctionTable& fitting_functions() {
    static FunctionTable table = {};
    return table;
}

}  // namespace vardel::py
