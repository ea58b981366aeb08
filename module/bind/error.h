// Python errors inside the binding layer travel as C++ exceptions and are
// turned back into a set Python error at the entry of each callable.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "module/bind/python.h"

namespace vardel::py {

// Thrown after a Python API call failed: the Python error indicator is set.
struct PyErrorSet {};

// Throws PyErrorSet when a C API call reported failure.
inline void check(int rc) {
    if (rc < 0) throw PyErrorSet{};
}
inline PyObject* check(PyObject* p) {
    if (!p) throw PyErrorSet{};
    return p;
}

[[noreturn]] void raise(PyObject* type, const std::string& message);
[[noreturn]] inline void raise_type_error(const std::string& m) { raise(PyExc_TypeError, m); }
[[noreturn]] inline void raise_value_error(const std::string& m) { raise(PyExc_ValueError, m); }
[[noreturn]] inline void raise_runtime_error(const std::string& m) { raise(PyExc_RuntimeError, m); }

// "'{type}' object is not an instance of '{target}'"
[[noreturn]] void raise_type_check(PyObject* obj, const char* target);

// The exception for violated invariants: derives directly from BaseException,
// carries the message, and writes a diagnostic naming the source location
// (module/bind/internal_error.cpp).
PyObject* internal_error_type();
// Enters the module its instances pickle through in sys.modules.
void enter_internal_error_module();
void set_internal_error(const std::string& message, const std::source_location& where);
[[noreturn]] void raise_internal_error(const std::string& message,
                                       std::source_location where = std::source_location::current());

// Maps the exception being handled (inside a catch block) to a Python error.
// The one place where C++ failures become Python exceptions. `call` names
// the callable that failed ("get_no_fit_polygon()"), for the message of a
// failed allocation.
void set_error_from_current_exception(std::string_view call = {}) noexcept;

// Drops the error set by a failed attempt before another form is tried. An
// error that is not an ordinary Exception (KeyboardInterrupt, SystemExit,
// the internal error) is not a failed attempt: it is kept and passed on at
// once as PyErrorSet.
inline void discard_failed_attempt() {
    if (!PyErr_ExceptionMatches(PyExc_Exception)) throw PyErrorSet{};
    PyErr_Clear();
}

// Qualified name of an object's type, for messages.
std::string type_qualname(PyObject* obj);

}  // namespace vardel::py
