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
    Args(const Signature& sig, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
         PyObject* kwnames);

    PyObject* self() const noexcept { return self_; }
    const Signature& signature() const noexcept { return *sig_; }
    int count() const noexcept { return static_cast<int>(sig_->params.size()); }

    // The argument object (borrowed), or nullptr when it was not given.
    PyObject* raw(int i) const noexcept { return slots_[i]; }
    bool given(int i) const noexcept { return slots_[i] != nullptr; }
    // Given and not None.
    bool present(int i) const noexcept { return slots_[i] != nullptr && slots_[i] != Py_None; }

    // Converts argument i; a TypeError gets the "argument '<name>': " prefix.
    template <class F>
    auto get(int i, F&& conv) const -> decltype(conv(std::declval<PyObject*>())) {
        PyObject* obj = slots_[i];
        if (!obj) missing(i);
        try {
            return conv(obj);
        } catch (const PyErrorSet&) {
            prefix_type_error(i);
        }
    }

    // As get(), with a default used only when the argument is absent.
    template <class F, class T>
    auto get_or(int i, F&& conv, T fallback) const -> decltype(conv(std::declval<PyObject*>())) {
        if (!slots_[i]) return fallback;
        return get(i, conv);
    }

    // For parameters whose default is None: absent or None gives no value.
    template <class F>
    auto get_opt(int i, F&& conv) const
        -> std::optional<std::decay_t<decltype(conv(std::declval<PyObject*>()))>> {
        if (!present(i)) return std::nullopt;
        return get(i, conv);
    }

    // Rewrites a pending TypeError of argument i with the argument prefix.
    [[noreturn]] void prefix_type_error(int i) const;

private:
    [[noreturn]] void missing(int i) const;

    const Signature* sig_;
    PyObject* self_;
    PyObject* slots_[kMaxParams] = {};
};

}  // namespace vardel::py
