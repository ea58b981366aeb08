// Geometry objects as arguments and results.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "core/path/geometry.h"
#include "core/path/nesting.h"
#include "module/bind/numpy.h"
#include "module/bind/ref.h"
#include "module/geometry/object.h"

namespace vardel::py {

// The object itself after the type check ("Geometry").
GeometryObject* as_geometry(PyObject* obj);

// A read argument: the object's record under a reader borrow, held while
// the value lives (a synced copy of the record when it has pending rows), so
// that the record is read in place. The core routines it is handed to run no
// Python code that could reach the object but the interrupt check, which
// the borrow keeps from changing it.
class GeometryArg {
public:
    explicit GeometryArg(GeometryObject* object);
    GeometryArg(GeometryArg&& other) noexcept;
    GeometryArg(const GeometryArg&) = delete;
    GeometryArg& operator=(const GeometryArg&) = delete;
    GeometryArg& operator=(GeometryArg&&) = delete;
    ~GeometryArg();
    const Geometry& record() const noexcept { return synced_ ? *synced_ : object_->record; }
    operator const Geometry&() const noexcept { return record(); }

private:
    GeometryObject* object_;
    std::optional<Geometry> synced_;
};
GeometryArg geometry_arg(PyObject* obj);

// An argument updated in place: the writer borrow, held by the caller.
WriteBorrow geometry_arg_mut(PyObject* obj);

// A list of Geometry objects read in place: the objects (kept referenced),
// and each one's record under a reader borrow held until release() (a
// synced copy of the record for an object with pending rows). A borrow
// conflict is an internal error ("Already mutably borrowed"), or a
// RuntimeError where a caller asks for it. Release before running anything
// that may run Python code.
class GeometryList {
public:
    GeometryList() = default;
    GeometryList(GeometryList&&) noexcept = default;
    GeometryList(const GeometryList&) = delete;
    GeometryList& operator=(const GeometryList&) = delete;
    GeometryList& operator=(GeometryList&&) = delete;
    ~GeometryList() { release(); }

    // Ends the borrows; `records` is not to be read afterwards.
    void release() noexcept;
    // Takes one more object, whose reader borrow the caller took: it ends
    // with the others'.
    void add(Ref object, GeometryObject* g);

    std::vector<Ref> objects;
    std::vector<const Geometry*> records;

private:
    std::vector<GeometryObject*> borrowed_;
    std::deque<Geometry> synced_;  // stable addresses for `records`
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

// The indexed contours, each moved into a new object, in index order; an
// index may be taken once only.
Ref take_contours(std::vector<Geometry>& contours, const std::vector<size_t>& indexes);

// The results of filter_to_external_contours on the list's records, each
// replaced by the caller's own input object whose rows it equals (the first
// such input), or wrapped anew. The list is released once the results have
// been matched, before any object is made.
Ref reuse_or_wrap_contours(std::vector<SourcedContour>&& results, GeometryList& inputs);

}  // namespace vardel::py
