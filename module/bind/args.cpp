/*
 * Holds the slow path of argument matching and the error rewriting used by Args. match runs only
 * when the constructor's fast path cannot apply: it fills the slots from positional, then keyword
 * arguments, and raises the standard TypeError for each kind of mismatch. no_value and
 * prefix_type_error set an error and throw PyErrorSet, which the catch in run_body turns back into
 * the pending Python exception.
 */
#include "module/bind/args.h"

#include <string>

#include "module/bind/ref.h"

namespace vardel::py {

static std::string plural(long n, const char* one, const char* many) { return n == 1 ? one : many; }

void Args::match(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    const Signature& sig = *sig_;
    const Py_ssize_t n = sig.count;
    const Py_ssize_t npos = nargs;  // fast-call functions get the plain count
    // Example: with one required parameter and two in all, three positional arguments give
    // "<display> takes from 1 to 2 positional arguments but 3 were given".
    if (npos > n) {
        std::string msg = sig.display + " takes ";
        if (sig.required == n) {
            msg += std::to_string(n);
        } else {
            msg += "from " + std::to_string(sig.required) + " to " + std::to_string(n);
        }
        msg += " positional arguments but " + std::to_string(npos) + plural(npos, " was", " were") + " given";
        raise_type_error(msg);
    }
    // Positional arguments fill the first slots; the keyword loop below relies on these being set
    // to detect a parameter given both ways.
    for (Py_ssize_t i = 0; i < npos; ++i) slots_[i] = args[i];

    if (kwnames) {
        const Py_ssize_t nkw = PyTuple_Size(kwnames);
        for (Py_ssize_t k = 0; k < nkw; ++k) {
            PyObject* key = PyTuple_GetItem(kwnames, k);
            Py_ssize_t found = -1;
            for (Py_ssize_t p = 0; p < n; ++p) {
                // Each keyword is compared as ASCII text against the parameter names, a linear
                // scan over at most count parameters.
                if (PyUnicode_CompareWithASCIIString(key, sig.params[p].c_str()) == 0) {
                    found = p;
                    break;
                }
            }
            if (found < 0) {
                // %U: a name that has no UTF-8 form (lone surrogates) is still shown
                PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%U'", sig.display.c_str(), key);
                throw PyErrorSet{};
            }
            if (slots_[found]) {
                raise_type_error(sig.display + " got multiple values for argument '" + sig.params[found] + "'");
            }
            // In the fast-call layout the keyword values follow the positional ones in args, in
            // the same order as the names in kwnames.
            slots_[found] = args[npos + k];
        }
    }

    std::vector<const std::string*> absent;
    // Only the leading required parameters are checked, so the loop assumes required ones come
    // first; an empty optional slot is later read through value(), which falls back to the
    // default.
    for (int p = 0; p < sig.required; ++p) {
        if (!slots_[p]) absent.push_back(&sig.params[p]);
    }
    if (!absent.empty()) {
        std::string names;
        for (size_t k = 0; k < absent.size(); ++k) {
            // Names join as Python's own messages do: 'a' alone, 'a' and 'b' for two, 'a', 'b',
            // and 'c' for three or more.
            if (k > 0) names += absent.size() == 2 ? " and " : (k + 1 == absent.size() ? ", and " : ", ");
            names += "'" + *absent[k] + "'";
        }
        raise_type_error(sig.display + " missing " + std::to_string(absent.size()) + " required positional " +
                         plural(static_cast<long>(absent.size()), "argument", "arguments") + ": " + names);
    }
}

void Args::no_value(int i) const {
    if (!in_range(i)) {
        raise_internal_error(sig_->display + " has no parameter " + std::to_string(i));
    }
    raise_internal_error("argument '" + sig_->params[i] + "' has no value");
}

void Args::prefix_type_error(int i) const {
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    PyErr_Fetch(&type, &value, &tb);
    if (type != PyExc_TypeError) {  // exactly TypeError; anything else passes unchanged
        PyErr_Restore(type, value, tb);
        throw PyErrorSet{};
    }
    PyErr_NormalizeException(&type, &value, &tb);
    Ref t = Ref::steal_or_null(type), v = Ref::steal_or_null(value), trace = Ref::steal_or_null(tb);
    // After normalization the value must be an exact TypeError instance; an instance of a subclass
    // is restored unchanged, so only plain TypeErrors are rewritten.
    if (!v || Py_TYPE(v.get()) != reinterpret_cast<PyTypeObject*>(PyExc_TypeError)) {
        PyErr_Restore(t.release(), v.release(), trace.release());
        throw PyErrorSet{};
    }
    Ref text = Ref::steal(PyObject_Str(v.get()));
    // Example: a converter's "expected a float" for the parameter tolerance becomes "argument
    // 'tolerance': expected a float".
    Ref message = Ref::steal(PyUnicode_FromFormat("argument '%s': %U", sig_->params[i].c_str(), text.get()));
    Ref replacement = Ref::steal(PyObject_CallFunctionObjArgs(PyExc_TypeError, message.get(), nullptr));
    // Only the cause is carried over to the new exception; the original exception and its
    // traceback are released with the Refs when the throw leaves this scope.
    if (PyObject* cause = PyException_GetCause(v.get())) PyException_SetCause(replacement.get(), cause);
    PyErr_SetObject(PyExc_TypeError, replacement.get());
    throw PyErrorSet{};
}

}  // namespace vardel::py
