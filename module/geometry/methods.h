// The method table of the Geometry class.
#pragma once

#include "module/bind/function.h"

namespace vardel::py {

// Every Geometry method, in table order; built once.
FunctionTable& geometry_methods();

}  // namespace vardel::py
