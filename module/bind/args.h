// The arguments of one call, matched to the callable's parameters.
#pragma once

#include <optional>
#include <type_traits>

#include "module/bind/error.h"
#include "module/bind/python.h"
#include "module/bind/signature.h"

namespace vardel::py {

class Args {
public:
    // Matches positional and keyword arguments to the parameters; raises the
    // standard TypeErrors for too many, unknown, repeated or missing ones.
    Args(const Signature& sig, PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
        : sig_(&sig), self_(self) {
        // The common call, positional arguments only and every required one
        // given, can raise none of those errors: no names to look at.
        if (!kwnames && nargs >= sig.required && nargs <= sig.count) {
            for (Py_ssize_t i = 0; i < nargs; ++i) slots_[i] = args[i];
            return;
        }
        match(args, nargs, kwnames);
    }

    PyObject* self() const noexcept { return self_; }
    const Signature& signature() const noexcept { return *sig_; }
    int count() const noexcept { return sig_->count; }

    // The argument object (borrowed), or nullptr when it was not given.
    PyObject* raw(int i) const noexcept { return in_range(i) ? slots_[i] : nullptr; }
    bool given(int i) const noexcept { return raw(i) != nullptr; }
    // Given and not None.
    bool present(int i) const noexcept {
        PyObject* obj = raw(i);
        return obj != nullptr && obj != Py_None;
    }
    // The argument, or its default from the text signature when absent
    // (borrowed). An index outside the parameters is an internal error.
    PyObject* value(int i) const {
        if (in_range(i)) {
            if (PyObject* obj = slots_[i]) return obj;
            if (PyObject* fallback = sig_->default_values[i]) return fallback;
        }
        no_value(i);
    }

    // Converts argument i (or its default); a TypeError gets the
    // "argument '<name>': " prefix.
    template <class F>
    auto get(int i, F&& conv) const -> decltype(conv(std::declval<PyObject*>())) {
        PyObject* obj = value(i);
        try {
            return conv(obj);
        } catch (const PyErrorSet&) {
            prefix_type_error(i);
        }
    }

    // For parameters whose default is None: absent or None gives no value.
    template <class F>
    auto get_opt(int i, F&& conv) const -> std::optional<std::decay_t<decltype(conv(std::declval<PyObject*>()))>> {
        if (value(i) == Py_None) return std::nullopt;
        return get(i, conv);
    }

    // Rewrites a pending TypeError of argument i with the argument prefix.
    [[noreturn]] void prefix_type_error(int i) const;

private:
    bool in_range(int i) const noexcept { return i >= 0 && i < count(); }
    // Any call but the plain positional one: keywords, too many or too few.
    void match(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
    [[noreturn]] void no_value(int i) const;

    const Signature* sig_;
    PyObject* self_;
    PyObject* slots_[kMaxParams] = {};
};

}  // namespace vardel::py
