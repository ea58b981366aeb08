// Hands the core the interpreter's signal check, so that Ctrl-C (or any
// signal whose handler raises) stops a long call.
#pragma once

namespace vardel::py {

// Installs the check for the process; done at import.
void install_interrupt_check() noexcept;

}  // namespace vardel::py
