// Registration tables of the shape submodules, one per source file.
#pragma once

#include "module/bind/function.h"

namespace vardel::py {

FunctionTable& arc_functions();
FunctionTable& bezier_functions();
FunctionTable& circle_functions();
FunctionTable& polygon_list_functions();  // point-list forms
FunctionTable& polygon_numpy_functions();  // NumPy forms, registered after the list forms
FunctionTable& line_functions();
FunctionTable& rect_functions();
FunctionTable& point_functions();

}  // namespace vardel::py
