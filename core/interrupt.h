// Lets long loops stop when the embedding program asks (Ctrl-C in Python).
// The core knows nothing of signals: the embedder installs a check once, and
// every long loop counts its steps through count_steps, which calls the
// check about once every 2^20 steps and throws Interrupted when it says
// stop. Without a check installed (the core on its own) nothing is asked.
//
// The check may run arbitrary code of the embedder's (a Python signal
// handler), so only loops over the core's own values count steps: none that
// reads a caller's buffer in place.
#pragma once

#include <cstdint>

#include "core/error.h"

namespace vardel {

// Returns true when the work must stop. The reason stays with the embedder
// (for Python, the exception the handler raised).
using InterruptCheck = bool (*)();

namespace interrupt_detail {

inline constexpr uint64_t kStepsPerCheck = uint64_t{1} << 20;
inline constexpr uint64_t kStepsPerBatch = uint64_t{1} << 14;

// One counter for the whole process, so that steps add up across nested
// loops and across many short calls of an inner routine. The core runs under
// the embedder's one lock (the interpreter's), never on two threads at once.
inline InterruptCheck check = nullptr;
inline uint64_t steps = 0;

[[gnu::cold, gnu::noinline]] inline void ask() {
    steps = 0;
    if (check && check()) throw Interrupted();
}

}  // namespace interrupt_detail

// Installs the check (nullptr: none).
inline void set_interrupt_check(InterruptCheck check) noexcept { interrupt_detail::check = check; }

// Counts n steps of work done: a loop calls it once per step, or once per
// batch with the batch's size. Every kStepsPerCheck steps the installed check
// is asked, and Interrupted is thrown when it says stop.
inline void count_steps(uint64_t n = 1) {
    interrupt_detail::steps += n;
    if (interrupt_detail::steps >= interrupt_detail::kStepsPerCheck) [[unlikely]] {
        interrupt_detail::ask();
    }
}

// Calls body(i) for i = begin .. end - 1 in order, a step each, counted in
// batches: the loop around body stays free of the counter, which in a loop
// of a few nanoseconds a step costs more than the count itself.
template <class F>
void for_each_step(uint64_t begin, uint64_t end, F&& body) {
    while (begin < end) {
        const uint64_t stop =
            end - begin > interrupt_detail::kStepsPerBatch ? begin + interrupt_detail::kStepsPerBatch : end;
        for (uint64_t i = begin; i < stop; ++i) body(i);
        count_steps(stop - begin);
        begin = stop;
    }
}

}  // namespace vardel
