#include "module/geometry/methods.h"

namespace vardel::py {

FunctionTable& geometry_methods() {
    static FunctionTable table = {};
    return table;
}

}  // namespace vardel::py
