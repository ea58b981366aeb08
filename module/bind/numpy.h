// NumPy's C array interface, reached at run time through its _ARRAY_API
// capsule (NumPy 1.x and 2.x); nothing of NumPy is needed to build.
#pragma once

#include <cstring>

#include "module/bind/python.h"
#include "module/bind/ref.h"

namespace vardel::py::numpy {

// True when obj is an instance of NumPy's array class or a subclass. False
// (and NumPy is not needed) when NumPy cannot be imported.
bool is_array(PyObject* obj);

// A read-only view of a two-dimensional float64 array, addressed by byte
// strides so that every layout (Fortran order, steps, negative strides,
// packed record fields) reads correctly.
struct View2D {
    const char* data = nullptr;
    Py_ssize_t rows = 0, cols = 0;
    Py_ssize_t row_stride = 0, col_stride = 0;  // in bytes

    double at(Py_ssize_t i, Py_ssize_t j) const noexcept {
        double v;
        std::memcpy(&v, data + i * row_stride + j * col_stride, sizeof v);
        return v;
    }
};

// True when obj is exactly NumPy's array class, no subclass (whose items
// may read otherwise than its memory).
bool is_exact_array(PyObject* obj);

// Fills `view` when obj is a 2-D array whose data type is equivalent to float64.
bool view_float64_2d(PyObject* obj, View2D& view);

// A new C-ordered float64 array of shape (rows, cols), filled by the caller
// through `data` (uninitialised).
Ref new_float64(Py_ssize_t rows, Py_ssize_t cols, double*& data);

// A new zero-filled C-ordered float64 array of shape (rows, cols).
Ref zeros_float64(Py_ssize_t rows, Py_ssize_t cols);

}  // namespace vardel::py::numpy
