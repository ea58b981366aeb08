#include "module/bind/numpy.h"

#include <string>

namespace vardel::py::numpy {

namespace {

// NumPy's C API is reached through its table of pointers, by slot number, and
// its array object through the leading fields of its struct. The numbers, the
// call types and the fields below are NumPy's, each line naming what it
// stands for; tests/test_numpy_table.py checks them against the headers of
// the installed NumPy.

// The leading fields of NumPy's array object (PyArrayObject_fields), stable
// across 1.x and 2.x.
struct ArrayFields {
    PyObject ob_base;
    char* data;
    int nd;
    Py_ssize_t* dimensions;
    Py_ssize_t* strides;
    PyObject* base;
    PyObject* descr;
    int flags;
};

// Slots of the _ARRAY_API table used here; a function's slot is called
// through the type of the same stem (kNew through NewFn).
constexpr int kArrayType = 2;  // PyArray_Type
constexpr int kDescrFromType = 45;  // PyArray_DescrFromType
constexpr int kNew = 93;  // PyArray_New
constexpr int kEquivTypes = 182;  // PyArray_EquivTypes
constexpr int kZeros = 183;  // PyArray_Zeros

using DescrFromTypeFn = PyObject* (*)(int);
using NewFn = PyObject* (*)(PyTypeObject*, int, const Py_ssize_t*, int, const Py_ssize_t*, void*, int, int, PyObject*);
using EquivTypesFn = unsigned char (*)(PyObject*, PyObject*);
using ZerosFn = PyObject* (*)(int, const Py_ssize_t*, PyObject*, int);

// The type number of float64 arrays.
constexpr int kNpyDouble = 12;  // NPY_DOUBLE

struct Api {
    bool loaded = false;  // a load was attempted
    void** table = nullptr;  // null when NumPy is unavailable
    PyTypeObject* array_type = nullptr;
    PyObject* float64 = nullptr;  // descriptor, kept for the life of the process
};

Api api;

// NumPy could not be loaded: its error is dropped and NumPy counts as absent,
// unless the error is an interrupt or the like, which passes on and leaves
// the load to be tried again.
void load_failed() {
    if (!PyErr_ExceptionMatches(PyExc_Exception)) api.loaded = false;
    discard_failed_attempt();
}

// Imports NumPy's multiarray module of the installed major version and reads
// its capsule. Returns false (error cleared) when NumPy is not importable.
bool load() {
    if (api.loaded) return api.table != nullptr;
    api.loaded = true;
    Ref np = Ref::steal_or_null(PyImport_ImportModule("numpy"));
    if (!np) {
        load_failed();
        return false;
    }
    const char* multiarray = "numpy.core.multiarray";
    {
        Ref version = Ref::steal_or_null(PyObject_GetAttrString(np.get(), "__version__"));
        Ref lib = Ref::steal_or_null(PyImport_ImportModule("numpy.lib"));
        Ref cls = lib ? Ref::steal_or_null(PyObject_GetAttrString(lib.get(), "NumpyVersion")) : Ref();
        Ref parsed = cls && version
                         ? Ref::steal_or_null(PyObject_CallFunctionObjArgs(cls.get(), version.get(), nullptr))
                         : Ref();
        Ref major = parsed ? Ref::steal_or_null(PyObject_GetAttrString(parsed.get(), "major")) : Ref();
        if (major) {
            long m = PyLong_AsLong(major.get());
            if (m >= 2) multiarray = "numpy._core.multiarray";
        }
        if (PyErr_Occurred()) load_failed();
    }
    Ref mod = Ref::steal_or_null(PyImport_ImportModule(multiarray));
    Ref capsule = mod ? Ref::steal_or_null(PyObject_GetAttrString(mod.get(), "_ARRAY_API")) : Ref();
    void* table = capsule ? PyCapsule_GetPointer(capsule.get(), nullptr) : nullptr;
    if (!table) {
        load_failed();
        return false;
    }
    api.table = static_cast<void**>(table);
    api.array_type = static_cast<PyTypeObject*>(api.table[kArrayType]);
    api.float64 = reinterpret_cast<DescrFromTypeFn>(api.table[kDescrFromType])(kNpyDouble);
    if (!api.float64) {
        api.table = nullptr;
        load_failed();
        return false;
    }
    return true;
}

const ArrayFields* fields(PyObject* array) { return reinterpret_cast<const ArrayFields*>(array); }

void require_api() {
    if (!load()) raise_internal_error("failed to create numpy array: NumPy is not available");
}

}  // namespace

bool is_array(PyObject* obj) {
    if (!load()) return false;
    return PyObject_TypeCheck(obj, api.array_type);
}

bool is_exact_array(PyObject* obj) {
    if (!load()) return false;
    return Py_TYPE(obj) == api.array_type;
}

bool view_float64_2d(PyObject* obj, View2D& view) {
    if (!is_array(obj)) return false;
    const ArrayFields* a = fields(obj);
    if (a->nd != 2) return false;
    if (!reinterpret_cast<EquivTypesFn>(api.table[kEquivTypes])(a->descr, api.float64)) return false;
    view.data = a->data;
    view.rows = a->dimensions[0];
    view.cols = a->dimensions[1];
    view.row_stride = a->strides[0];
    view.col_stride = a->strides[1];
    return true;
}

Ref new_float64(Py_ssize_t rows, Py_ssize_t cols, double*& data) {
    require_api();
    const Py_ssize_t dims[2] = {rows, cols};
    PyObject* arr =
        reinterpret_cast<NewFn>(api.table[kNew])(api.array_type, 2, dims, kNpyDouble, nullptr, nullptr, 0, 0, nullptr);
    if (!arr) {
        if (PyErr_ExceptionMatches(PyExc_MemoryError)) throw PyErrorSet{};
        PyErr_Clear();
        raise_internal_error("failed to create numpy array");
    }
    data = reinterpret_cast<double*>(fields(arr)->data);
    return Ref::steal(arr);
}

Ref zeros_float64(Py_ssize_t rows, Py_ssize_t cols) {
    require_api();
    const Py_ssize_t dims[2] = {rows, cols};
    Py_INCREF(api.float64);  // PyArray_Zeros steals the descriptor
    PyObject* arr = reinterpret_cast<ZerosFn>(api.table[kZeros])(2, dims, api.float64, 0);
    if (!arr) {
        if (PyErr_ExceptionMatches(PyExc_MemoryError)) throw PyErrorSet{};
        PyErr_Clear();
        raise_internal_error("failed to create numpy array");
    }
    return Ref::steal(arr);
}

}  // namespace vardel::py::numpy
