// Geometry objects as arguments and results.
#pragma once

#include <vector>

#include "core/path/geometry.h"
#include "module/bind/numpy.h"
#include "module/bind/ref.h"
#include "module/geometry/object.h"

namespace vardel::py {

// The object itself after the type check ("Geometry").
GeometryObject* as_geometry(PyObject* obj);

// A read argument: a synced copy of the record, taken under a reader borrow.
Geometry geometry_arg(PyObject* obj);

// An argument updated in place: the writer borrow, held by the caller.
WriteBorrow geometry_arg_mut(PyObject* obj);

// A list of Geometry objects: the objects (kept referenced) and copies of
// their records. A borrow conflict is an internal error ("Already mutably
// borrowed"), or a RuntimeError where a caller asks for it.
struct GeometryList {
    std::vector<Ref> objects;
    std::vector<Geometry> copies;
};
GeometryList geometry_list_arg(PyObject* obj, OnConflict on = OnConflict::internal_error);

// A command array argument: a 2-D float64 NumPy array (TypeError "'{type}'
// object is not an instance of 'ndarray'" otherwise), viewed in place.
numpy::View2D to_row_array(PyObject* obj);
// Appends the array's rows to `rows`, read through the byte strides, so any
// layout works. Rows must be 8 columns wide (an internal error otherwise);
// the width is checked before any row is appended.
void append_array_rows(const numpy::View2D& array, CommandRows& rows);

// A new Geometry object holding the record.
Ref wrap_geometry(Geometry&& record);
Ref wrap_geometries(std::vector<Geometry>&& records);

// Copies of the indexed contours, in index order.
// (The outer and the inner contours of a split are both cloned by this.)
Ref clone_contours(const std::vector<Geometry>& contours, const std::vector<size_t>& indexes);

// Result contours, each replaced by the caller's own input object whose
// synced rows it equals (the first such key), or wrapped anew.
Ref reuse_or_wrap_contours(std::vector<Geometry>&& results, const std::vector<Ref>& inputs,
                           const std::vector<Geometry>& keys);

}  // namespace vardel::py
