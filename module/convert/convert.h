// Conversions between Python objects and the core's plain values.
//
// Argument conversions take a borrowed object and return a copy, throwing
// PyErrorSet (a Python error set) on failure. Result conversions return new
// references.
//
// The names say how strict a conversion is: `to_*_tuple` takes exactly a
// tuple of that many items; `extract_*` takes any point form (a 2- or
// 3-tuple, or any sequence of numbers, a NumPy row included).
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/types.h"
#include "module/bind/error.h"
#include "module/bind/python.h"
#include "module/bind/ref.h"

namespace vardel::py {

// ---- scalars ----------------------------------------------------------------
double to_f64(PyObject* obj);  // float, int, bool, __float__, __index__
int64_t to_i64(PyObject* obj);  // int or __index__, never a float
int32_t to_i32(PyObject* obj);  // as to_i64, within 32 bits (else OverflowError)
uint64_t to_u64(PyObject* obj);  // int or __index__, 0 .. 2^64 - 1
bool to_bool(PyObject* obj);  // True, False or a NumPy boolean scalar
PyObject* to_list(PyObject* obj);  // a list (or subclass), borrowed

// ---- strict tuples ------------------------------------------------------------
// The object must be a tuple (or subclass) of exactly N items.
void require_tuple(PyObject* obj, Py_ssize_t n);
template <size_t N>
std::array<double, N> to_float_tuple(PyObject* obj) {
    require_tuple(obj, N);
    std::array<double, N> out;
    for (size_t k = 0; k < N; ++k) out[k] = to_f64(PyTuple_GetItem(obj, static_cast<Py_ssize_t>(k)));
    return out;
}
Point to_point_tuple(PyObject* obj);  // (x, y)
Point3D to_point3_tuple(PyObject* obj);  // (x, y, z)
Rect to_rect_tuple(PyObject* obj);  // (min_x, min_y, max_x, max_y)
IntPoint to_int_point_tuple(PyObject* obj);  // (x, y) of ints

// ---- sequences -------------------------------------------------------------------
// A str is never taken as a sequence of characters.
void refuse_str(PyObject* obj);
// The str refusal, then the sequence test (type-check TypeError "Sequence").
void require_sequence(PyObject* obj);
// Length when the object reports one (only used to size results), else 0.
Py_ssize_t size_hint(PyObject* obj);

// Calls fn(item) for every item of an iterable, in iteration order; items
// stay referenced while fn runs, so a list mutated meanwhile stays safe.
template <class F>
void for_each_item(PyObject* obj, F&& fn) {
    if (PyList_CheckExact(obj)) {
        for (Py_ssize_t i = 0; i < PyList_Size(obj); ++i) {
            Ref item = Ref::borrow(PyList_GetItem(obj, i));
            fn(item.get());
        }
    } else if (PyTuple_CheckExact(obj)) {
        const Py_ssize_t n = PyTuple_Size(obj);
        for (Py_ssize_t i = 0; i < n; ++i) fn(PyTuple_GetItem(obj, i));
    } else {
        Ref it = Ref::steal(PyObject_GetIter(obj));
        while (PyObject* raw = PyIter_Next(it.get())) {
            Ref item = Ref::steal(raw);
            fn(item.get());
        }
        if (PyErr_Occurred()) throw PyErrorSet{};
    }
}

// A sequence of T, each item converted by elem (sequence rules: str refused,
// sequence test, iteration order kept).
template <class F>
auto to_vector(PyObject* obj, F&& elem) -> std::vector<decltype(elem(std::declval<PyObject*>()))> {
    require_sequence(obj);
    std::vector<decltype(elem(std::declval<PyObject*>()))> out;
    out.reserve(static_cast<size_t>(size_hint(obj)));
    for_each_item(obj, [&](PyObject* item) { out.push_back(elem(item)); });
    return out;
}

// A sequence (str refused) of floats.
std::vector<double> to_float_list(PyObject* obj);

// ---- points, polygons, rows ------------------------------------------------------
Point extract_point_2d(PyObject* obj);
Point3D extract_point_3d(PyObject* obj);
Point3D extract_point_tuple_3d(PyObject* obj);
Polygon extract_polygon(PyObject* obj);
PolygonList extract_polygons(PyObject* obj);
IntPolygon extract_int_points(PyObject* obj);

// A sequence (str refused) of points read by extract_point_2d.
Polygon extract_point_list(PyObject* obj);
// A sequence (str refused) of strict (x, y) tuples, and of (x, y, z) tuples.
Polygon to_point_tuple_list(PyObject* obj);
Polygon3D to_point3_tuple_list(PyObject* obj);
// A sequence (str refused) of strict (x, y) int tuples.
IntPolygon to_int_point_tuple_list(PyObject* obj);

Polygon numpy_to_points(PyObject* obj);

// The points of a point array as numpy_to_points reads them, without a copy
// where its rows are packed (x, y) pairs: the array's own memory, valid while
// the array lives unchanged (no Python code may run before it is read).
class PointArray {
public:
    explicit PointArray(Polygon copy) : copy_(std::move(copy)) {}
    PointArray(const Point* data, size_t size) : data_(data), size_(size) {}
    operator std::span<const Point>() const noexcept {
        return data_ ? std::span<const Point>(data_, size_) : std::span<const Point>(copy_);
    }

private:
    Polygon copy_;
    const Point* data_ = nullptr;
    size_t size_ = 0;
};
PointArray numpy_point_array(PyObject* obj);
Polygon array_rows_to_points(PyObject* obj);

// Row list: a sequence of sequences of floats, each row as given (unpadded).
std::vector<std::vector<double>> to_row_list(PyObject* obj);
// One row: a sequence (str refused) of floats, padded with 0.0 or cut to eight.
CommandRow to_command_row(PyObject* obj);
// A row list straight into command rows (the common case).
CommandRows to_command_rows(PyObject* obj);
// (row[0], row[1], row[2]); z 0.0 for a row of two values.
Polygon3D point_rows_to_points3(const std::vector<std::vector<double>>& rows);

// ---- results ---------------------------------------------------------------------
inline Ref py_float(double v) { return Ref::steal(PyFloat_FromDouble(v)); }
inline Ref py_int(int64_t v) { return Ref::steal(PyLong_FromLongLong(v)); }
inline Ref py_uint(uint64_t v) { return Ref::steal(PyLong_FromUnsignedLongLong(v)); }
inline Ref py_bool(bool v) { return Ref::borrow(v ? Py_True : Py_False); }
inline Ref py_none() { return Ref::borrow(Py_None); }
Ref py_str(const std::string& s);

// A new tuple of the given new references.
template <class... R>
Ref py_tuple(R&&... items) {
    Ref t = Ref::steal(PyTuple_New(sizeof...(R)));
    Py_ssize_t k = 0;
    (PyTuple_SetItem(t.get(), k++, items.release()), ...);
    return t;
}
Ref py_point(const Point& p);  // (x, y)
Ref py_point3(const Point3D& p);  // (x, y, z)
Ref py_rect(const Rect& r);  // (min_x, min_y, max_x, max_y)
Ref py_int_point(const IntPoint& p);

// A new list with fn(element) for each element.
template <class V, class F>
Ref py_list(const V& values, F&& fn) {
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(std::size(values))));
    Py_ssize_t k = 0;
    for (const auto& v : values) PyList_SetItem(list.get(), k++, fn(v).release());
    return list;
}
Ref py_float_list(const std::vector<double>& values);
Ref py_points(const Polygon& points);  // [(x, y), ...]
Ref py_polygon_list(const PolygonList& polygons);  // [[(x, y), ...], ...]
Ref py_points3(const Polygon3D& points);  // [(x, y, z), ...]
Ref py_polylines3(const std::vector<Polygon3D>& polylines);  // [[(x, y, z), ...], ...]
Ref py_int_points(const IntPolygon& points);  // [(x, y), ...] of ints
Ref py_int_polygons(const IntPolygonList& polygons);
Ref py_closest_point(const ClosestPoint& c);  // (t, (x, y), distance_sq)
// [((x0, y0, z0), (x1, y1, z1)), ...]
Ref py_segment_pairs(const std::vector<Segment3D>& segments);

Ref points_to_numpy(const Polygon& points);  // (n, 2); (0, 0) when empty
Ref polygons_to_arrays(const PolygonList& polygons);  // list of points_to_numpy
Ref commands_to_numpy(const CommandRows& rows);  // (n, 8); (0, 0) when empty
Ref commands_to_numpy_or_zeros8(const CommandRows& rows);  // (n, 8); (0, 8) when empty
Ref commands_to_rows(const CommandRows& rows);  // list of lists of 8 floats
Ref segments_into_rows(const std::vector<Segment3D>& segments);  // [x0, y0, z0, x1, y1, z1]
Ref points3_to_rows(const Polygon3D& points, size_t width);  // x, y, then z in every further column

}  // namespace vardel::py
