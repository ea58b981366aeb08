// vardel.algo.smooth
#include "module/algo/tables.h"

namespace vardel::py {

FunctionTable& smooth_functions() {
    static FunctionTable table = {};
    return table;
}

}  // namespace vardel::py
