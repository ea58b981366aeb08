/*
 * Turns failures into Python errors. raise sets a Python exception and throws PyErrorSet, and
 * type_qualname and raise_type_check build TypeError messages from an object's type.
 * set_error_from_current_exception, called from the catch blocks of run_body and invoke_tuple,
 * rethrows the exception in flight and maps each C++ exception kind to a Python exception; for
 * PyErrorSet or an interrupt the Python error is already set and is kept as is.
 */
#include "module/bind/error.h"

#include <new>
#include <stdexcept>

#include "core/error.h"
#include "module/bind/ref.h"

namespace vardel::py {

void raise(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw PyErrorSet{};
}

std::string type_qualname(PyObject* obj) {
    // PyType_GetQualName may fail; any failure along the way is cleared and the message shows '?'
    // rather than raising while an error is being built.
    Ref name = Ref::steal_or_null(PyType_GetQualName(Py_TYPE(obj)));
    if (name) {
        Py_ssize_t len = 0;
        if (const char* s = PyUnicode_AsUTF8AndSize(name.get(), &len)) return std::string(s, len);
    }
    PyErr_Clear();
    return "?";
}

void raise_type_check(PyObject* obj, const char* target) {
    // None gets its own wording, without the word "object".
    if (obj == Py_None) raise_type_error(std::string("'None' is not an instance of '") + target + "'");
    std::string message = "'";
    message += type_qualname(obj);
    message += "' object is not an instance of '";
    message += target;
    message += "'";
    raise_type_error(message);
}

namespace {

// "out of memory in <call>", and the library's reason where it gives one.
// Should even the message find no memory, the bare MemoryError is set.
void set_out_of_memory(std::string_view call, const char* reason) noexcept {
    // Building the message allocates and may itself throw bad_alloc, so it is guarded and falls
    // back to PyErr_NoMemory, keeping the function noexcept.
    try {
        std::string message = "out of memory";
        if (!call.empty()) message.append(" in ").append(call);
        if (reason) message.append(": ").append(reason);
        PyErr_SetString(PyExc_MemoryError, message.c_str());
    } catch (...) {
        PyErr_NoMemory();
    }
}

}  // namespace

void set_error_from_current_exception(std::string_view call) noexcept {
    try {
        // Rethrowing the exception being handled lets one ordered catch list classify it; called
        // outside a catch block, the bare throw would call std::terminate.
        throw;
    } catch (const PyErrorSet&) {
        if (!PyErr_Occurred())
            set_internal_error("a failure was reported without a Python error", std::source_location::current());
    } catch (const vardel::Interrupted&) {
        // The signal handler's exception (KeyboardInterrupt, or whatever it
        // raised) is pending as the check left it.
        if (!PyErr_Occurred())
            set_internal_error("an interrupt was reported without a Python error", std::source_location::current());
    } catch (const vardel::InternalError& e) {
        set_internal_error(e.what(), e.where());
    } catch (const vardel::ValueError& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const vardel::TooLarge& e) {
        // TooLarge becomes a MemoryError like a failed allocation, but with the core's own message
        // and no call name.
        PyErr_SetString(PyExc_MemoryError, e.what());
    } catch (const std::bad_alloc&) {
        set_out_of_memory(call, nullptr);
    } catch (const std::length_error& e) {
        // length_error, thrown when a container is asked to grow past its max_size, is reported as
        // out of memory with its what() text; it must come before std::exception, which would
        // otherwise catch it.
        set_out_of_memory(call, e.what());
    } catch (const std::exception& e) {
        set_internal_error(e.what(), std::source_location::current());
    } catch (...) {
        set_internal_error("unknown C++ exception", std::source_location::current());
    }
}

}  // namespace vardel::py
