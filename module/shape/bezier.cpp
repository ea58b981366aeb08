// vardel.shape.bezier
#include "module/shape/tables.h"

namespace vardel::py {

FunctionTable& bezier_functions() {
    static FunctionTable table = {};
    return table;
}

}  // namespace vardel::py
