// Registration tables of the algo submodules, one per source file.
#pragma once

#include "module/bind/function.h"

namespace vardel::py {

FunctionTable& minkowski_functions();
FunctionTable& simplify_functions();
FunctionTable& clipping_functions();
FunctionTable& smooth_functions();
FunctionTable& fitting_functions();

}  // namespace vardel::py
