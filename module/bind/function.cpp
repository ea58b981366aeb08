/*
 * Registers callables and runs them. make_method_def parses a text signature once per body into
 * its static Signature slot, turns each written default into a Python object, and returns a
 * PyMethodDef pointing at strings kept there. At call time invoke and invoke_tuple hand the
 * arguments to run_body, which matches them through Args, runs the body and turns any C++
 * exception into a Python error; invoke_tuple first rebuilds the fast-call layout from a tuple and
 * dict.
 */
#include "module/bind/function.h"

#include <stdexcept>
#include <vector>
#include <string>

namespace vardel::py {

void raise_no_result(const Signature& sig) { raise_internal_error(sig.display + " returned no value"); }

PyObject* invoke(const Signature& sig, Body body, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                 PyObject* kwnames) noexcept {
    // An out-of-line instantiation of run_body for a Body pointer, used by invoke_tuple.
    return run_body(sig, body, self, args, nargs, kwnames);
}

// A default as written in a text signature: None, True, False, an int or a
// float literal. Anything else is a mistake in the table, refused at import.
static PyObject* default_value(const std::string& text, const std::string& where) {
    if (text == "None") return Py_NewRef(Py_None);
    if (text == "True") return Py_NewRef(Py_True);
    if (text == "False") return Py_NewRef(Py_False);
    // Any of '.', 'e', 'E' or 'n' sends the text to float parsing, so '0.5', '1e3', 'inf' and
    // 'nan' become floats while '10' goes to integer parsing.
    const bool is_float = text.find_first_of(".eEn") != std::string::npos;  // n: inf, nan
    PyObject* value = nullptr;
    if (is_float) {
        Ref literal = Ref::steal(PyUnicode_FromString(text.c_str()));
        value = PyFloat_FromString(literal.get());
    } else {
        char* end = nullptr;
        value = PyLong_FromString(text.c_str(), &end, 10);
        // A value with text left after the parsed digits is dropped as well, so only a complete
        // integer literal is accepted.
        if (value && *end != '\0') Py_CLEAR(value);
    }
    if (!value) {
        PyErr_Clear();
        // The Python error is cleared first, so only the C++ logic_error carries the failure out
        // of table building.
        throw std::logic_error("unsupported default '" + text + "' in " + where);
    }
    return value;
}

PyMethodDef make_method_def(Signature& slot, std::string_view text, std::string_view cls, PyCFunction entry,
                            int flags) {
    // A body registered twice (one function in two modules) keeps one signature;
    // earlier method descriptions point into it.
    if (slot.name.empty()) {
        Signature parsed = parse_signature(text, cls);
        for (const std::string& d : parsed.defaults)
            parsed.default_values.push_back(d.empty() ? nullptr : default_value(d, std::string(text)));
        slot = std::move(parsed);
    } else if (slot.doc != std::string(text) + "\n--\n\n") {
        throw std::logic_error("one body registered with two signatures: " + std::string(text));
    }
    // These pointers stay valid because slot is a static member of Callable and is only filled
    // while its name is empty.
    return PyMethodDef{slot.name.c_str(), entry, flags, slot.doc.c_str()};
}

}  // namespace vardel::py

namespace vardel::py {

PyObject* invoke_tuple(const Signature& sig, Body body, PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    try {
        // A null args or kwargs counts as empty.
        const Py_ssize_t npos = args ? PyTuple_Size(args) : 0;
        const Py_ssize_t nkw = kwargs ? PyDict_Size(kwargs) : 0;
        std::vector<PyObject*> vec;
        vec.reserve(static_cast<size_t>(npos + nkw));
        for (Py_ssize_t i = 0; i < npos; ++i) vec.push_back(PyTuple_GetItem(args, i));
        Ref kwnames;
        if (nkw > 0) {
            kwnames = Ref::steal(PyTuple_New(nkw));
            Py_ssize_t pos = 0, k = 0;
            PyObject *key, *value;
            // Keys go into kwnames and values after the positionals in vec, in the same order,
            // matching the fast-call layout that Args reads.
            while (PyDict_Next(kwargs, &pos, &key, &value)) {
                // PyTuple_SetItem steals a reference, so the borrowed key is increfed first.
                Py_INCREF(key);
                PyTuple_SetItem(kwnames.get(), k++, key);
                vec.push_back(value);
            }
        }
        // Only npos is passed as nargs; the keyword values are found past it through kwnames.
        return invoke(sig, body, self, vec.data(), npos, kwnames.get());
    } catch (...) {
        set_error_from_current_exception(sig.display);
        return nullptr;
    }
}

}  // namespace vardel::py
