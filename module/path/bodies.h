// Hand-written bodies of vardel.path functions, one topic file each; the
// registration table in functions.cpp lists them in their order.
#pragma once

#include "module/bind/args.h"
#include "module/bind/ref.h"

namespace vardel::py {

// measure.cpp
Ref path_extract_overcut_rows(Args& a);

}  // namespace vardel::py
