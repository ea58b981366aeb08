// vardel.path functions on command arrays.
#include "module/path/tables.h"

namespace vardel::py {

FunctionTable& path_functions() {
    static FunctionTable table = {};
    return table;
}

}  // namespace vardel::py
