// Registration table of the functions at the top of vardel.
#pragma once

#include "module/bind/function.h"

namespace vardel::py {

FunctionTable& top_functions();

}  // namespace vardel::py
