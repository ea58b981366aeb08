// vardel.to_clipper and vardel.from_clipper.
#pragma once

#include "module/bind/function.h"

namespace vardel::py {

Ref to_clipper(Args& a);
Ref from_clipper(Args& a);

}  // namespace vardel::py
