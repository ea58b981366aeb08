// Curves cut at a step that a routine derives from its tolerance.
#pragma once

#include "core/error.h"

namespace vardel {

// Runs `cut`, which flattens curves at a step derived from the caller's
// tolerance. The linearizers refuse a zero step by their own parameter's
// name; here a positive tolerance so small that its step is zero is refused
// as the tolerance it is.
template <class F>
decltype(auto) cut_at_tolerance_step(F&& cut) {
    try {
        return cut();
    } catch (const ValueError&) {
        throw ValueError("tolerance must be positive");
    }
}

}  // namespace vardel
