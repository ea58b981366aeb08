// Owning handle for a Python reference.
#pragma once

#include <utility>

#include "module/bind/error.h"
#include "module/bind/python.h"

namespace vardel::py {

class Ref {
public:
    Ref() noexcept = default;
    // Takes over a new reference; a null pointer means a Python call failed.
    static Ref steal(PyObject* p) {
        if (!p) throw PyErrorSet{};
        return Ref(p);
    }
    // Takes over a new reference that may be null without an error.
    static Ref steal_or_null(PyObject* p) noexcept { return Ref(p); }
    static Ref borrow(PyObject* p) noexcept {
        Py_XINCREF(p);
        return Ref(p);
    }

    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            PyObject* old = std::exchange(p_, std::exchange(o.p_, nullptr));
            Py_XDECREF(old);
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Py_XDECREF(p_); }

    PyObject* get() const noexcept { return p_; }
    PyObject* release() noexcept { return std::exchange(p_, nullptr); }
    explicit operator bool() const noexcept { return p_ != nullptr; }

private:
    explicit Ref(PyObject* p) noexcept : p_(p) {}
    PyObject* p_ = nullptr;
};

}  // namespace vardel::py
