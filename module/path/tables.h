// Registration table of the path module.
#pragma once

#include "module/bind/function.h"

namespace vardel::py {

FunctionTable& path_functions();

}  // namespace vardel::py
