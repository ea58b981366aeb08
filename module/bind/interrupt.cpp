#include "module/bind/interrupt.h"

#include "core/interrupt.h"
#include "module/bind/python.h"

namespace vardel::py {

namespace {

// Runs the Python handlers of the signals that came in (on the main thread
// only; the core always runs with the interpreter lock held). True when one
// raised: its exception stays set, and the error mapper passes it on.
bool python_signal_raised() { return PyErr_CheckSignals() != 0; }

}  // namespace

void install_interrupt_check() noexcept { set_interrupt_check(&python_signal_raised); }

}  // namespace vardel::py
