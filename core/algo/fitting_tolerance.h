// The tolerance rule of every routine that fits rows to points.
#pragma once

#include "core/error.h"

namespace vardel {

// A fit needs a positive tolerance: at zero, below it or at NaN a one-step
// span never passes the Line test and splitting it makes no progress, and
// the flattening steps (a quarter of the tolerance) become unbounded.
inline void require_fit_tolerance(double tolerance) {
    if (!(tolerance > 0.0)) throw ValueError("tolerance must be positive");
}

}  // namespace vardel
