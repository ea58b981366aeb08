// Python-callable functions and methods: one declaration line per callable.
//
//   static Ref midpoint(Args& a) { ... }
//   def<midpoint>("midpoint(p1, p2)")
//
// The text signature is the declaration: it names the parameters, marks the
// optional ones (those with "=") and becomes the docstring.
#pragma once

#include <string_view>
#include <vector>

#include "module/bind/args.h"
#include "module/bind/ref.h"

namespace vardel::py {

using Body = Ref (*)(Args&);
using FunctionTable = std::vector<PyMethodDef>;

[[noreturn]] void raise_no_result(const Signature& sig);

// Runs a body: parses, converts, computes; every failure becomes a Python error.
// Inline, so that an entry calls its own body directly.
template <class F>
inline PyObject* run_body(const Signature& sig, F body, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames) noexcept {
    try {
        Args a(sig, self, args, nargs, kwnames);
        Ref result = body(a);
        if (!result) raise_no_result(sig);
        return result.release();
    } catch (...) {
        set_error_from_current_exception(sig.display);
        return nullptr;
    }
}

PyObject* invoke(const Signature& sig, Body body, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                 PyObject* kwnames) noexcept;

// One signature per body. Two Python names bound to an identical body (the
// same `call<...>` line) tell their entries apart by a distinct Tag.
template <Body B, int Tag = 0>
struct Callable {
    static inline Signature sig;
    static PyObject* entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
        return run_body(sig, B, self, args, nargs, kwnames);
    }
};

// Registers the signature of B and returns its method description. Names and
// docs are kept in the signature, which lives as long as the process.
PyMethodDef make_method_def(Signature& slot, std::string_view text, std::string_view cls, PyCFunction entry, int flags);

template <class F>
PyCFunction as_cfunction(F f) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
}

// A module-level function.
template <Body B, int Tag = 0>
PyMethodDef def(std::string_view text_signature) {
    return make_method_def(Callable<B, Tag>::sig, text_signature, {}, as_cfunction(&Callable<B, Tag>::entry),
                           METH_FASTCALL | METH_KEYWORDS | METH_STATIC);
}

// An instance method of class `cls` (self arrives as Args::self()).
template <Body B>
PyMethodDef method(std::string_view cls, std::string_view text_signature) {
    return make_method_def(Callable<B>::sig, text_signature, cls, as_cfunction(&Callable<B>::entry),
                           METH_FASTCALL | METH_KEYWORDS);
}

// A class method of class `cls` (the class arrives as Args::self()).
template <Body B>
PyMethodDef class_method(std::string_view cls, std::string_view text_signature) {
    return make_method_def(Callable<B>::sig, text_signature, cls, as_cfunction(&Callable<B>::entry),
                           METH_FASTCALL | METH_KEYWORDS | METH_CLASS);
}

}  // namespace vardel::py

namespace vardel::py {

// Runs a body for a call that arrives as an argument tuple and keyword dict
// (type constructors).
PyObject* invoke_tuple(const Signature& sig, Body body, PyObject* self, PyObject* args, PyObject* kwargs) noexcept;

template <Body B>
PyObject* constructor_entry(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
    return invoke_tuple(Callable<B>::sig, B, reinterpret_cast<PyObject*>(type), args, kwargs);
}

// Registers the signature of a constructor body; returns its tp_new.
template <Body B>
newfunc constructor(std::string_view cls, std::string_view text_signature) {
    make_method_def(Callable<B>::sig, text_signature, cls, nullptr, 0);
    return &constructor_entry<B>;
}

}  // namespace vardel::py
