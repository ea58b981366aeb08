// vardel.algo.clipping
#include "module/algo/tables.h"

namespace vardel::py {

FunctionTable& clipping_functions() {
    static FunctionTable table = {};
    return table;
}

}  // namespace vardel::py
