/*
 * Checks Python arguments as Geometry objects, holds read borrows on them while their records are
 * read, and wraps records into new Geometry objects. A read borrow is taken with try_read_borrow
 * and given back by decrementing the object's borrow counter; GeometryArg holds one, GeometryList
 * one per list item. Where a record has pending rows, readers see a synced copy instead of the
 * object's own record. reuse_or_wrap_contours hands back input objects for results matching an
 * input, and new objects for the rest.
 */
#include "module/geometry/convert.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/path/first_equal.h"
#include "module/convert/convert.h"

namespace vardel::py {

GeometryObject* as_geometry(PyObject* obj) {
    if (!is_geometry(obj)) raise_type_check(obj, "Geometry");
    return geometry_object(obj);
}

GeometryArg::GeometryArg(GeometryObject* object) : object_(object) {
    // Once the borrow is taken, a throwing synced_copy must give it back by hand, since no
    // destructor runs for a constructor that throws.
    if (!try_read_borrow(object)) raise_runtime_error("Already mutably borrowed");
    try {
        if (!object->record.pending_data.empty()) synced_ = synced_copy(object->record);
    } catch (...) {
        object->borrow.fetch_sub(1);
        throw;
    }
}

GeometryArg::GeometryArg(GeometryArg&& other) noexcept
    : object_(std::exchange(other.object_, nullptr)), synced_(std::move(other.synced_)) {}

GeometryArg::~GeometryArg() {
    if (object_) object_->borrow.fetch_sub(1);
}

GeometryArg geometry_arg(PyObject* obj) { return GeometryArg(as_geometry(obj)); }

WriteBorrow geometry_arg_mut(PyObject* obj) { return WriteBorrow(as_geometry(obj)); }

void GeometryList::release() noexcept {
    // The objects stay referenced after this, so reuse_or_wrap_contours can still return them once
    // the borrows are dropped.
    for (GeometryObject* g : borrowed_) g->borrow.fetch_sub(1);
    borrowed_.clear();
    records.clear();
    synced_.clear();
}

void GeometryList::add(Ref object, GeometryObject* g) {
    // The caller has already taken g's read borrow; if recording it fails, it is given back here
    // so it is not held for good.
    try {
        borrowed_.push_back(g);
    } catch (...) {
        g->borrow.fetch_sub(1);
        throw;
    }
    if (g->record.pending_data.empty()) {
        records.push_back(&g->record);
    } else {
        synced_.push_back(synced_copy(g->record));
        records.push_back(&synced_.back());
    }
    objects.push_back(std::move(object));
}

GeometryList geometry_list_arg(PyObject* obj, OnConflict on) {
    PyObject* list = to_list(obj);
    GeometryList out;
    const Py_ssize_t n = PyList_Size(list);
    out.objects.reserve(static_cast<size_t>(n));
    out.records.reserve(static_cast<size_t>(n));
    for (Py_ssize_t i = 0; i < PyList_Size(list); ++i) {
        Ref item = Ref::borrow(PyList_GetItem(list, i));
        GeometryObject* g = as_geometry(item.get());
        if (!try_read_borrow(g)) {
            if (on == OnConflict::runtime_error) raise_runtime_error("Already mutably borrowed");
            raise_internal_error("Already mutably borrowed");
        }
        out.add(std::move(item), g);
    }
    return out;
}

numpy::View2D to_row_array(PyObject* obj) {
    numpy::View2D view;
    if (!numpy::view_float64_2d(obj, view)) raise_type_check(obj, "ndarray");
    return view;
}

void append_array_rows(const numpy::View2D& array, CommandRows& rows) {
    // An empty array appends nothing, whatever its column count.
    if (array.rows == 0) return;
    if (array.cols != 8)
        raise_internal_error("source slice length (" + std::to_string(array.cols) +
                             ") does not match destination slice length (8)");
    // At least doubled when it grows: appends in small chunks then copy each
    // row a bounded number of times, not once per later append.
    const size_t needed = rows.size() + static_cast<size_t>(array.rows);
    // For example, with size and capacity 10 and 3 new rows, needed is 13 and the reserve is
    // max(13, 20) = 20, so seven more rows fit without another move.
    if (needed > rows.capacity()) rows.reserve(std::max(needed, std::min(2 * rows.capacity(), rows.max_size())));
    for (Py_ssize_t i = 0; i < array.rows; ++i) {
        CommandRow row;
        for (Py_ssize_t j = 0; j < 8; ++j) row[static_cast<size_t>(j)] = array.at(i, j);
        rows.push_back(row);
    }
}

Ref wrap_geometry(Geometry&& record) {
    PyTypeObject* type = geometry_type();
    if (!type) throw PyErrorSet{};
    PyObject* obj = PyType_GenericAlloc(type, 0);
    if (!obj) {
        PyErr_Clear();
        raise_internal_error("failed to create a Geometry object");
    }
    GeometryObject* g = geometry_object(obj);
    // The allocated memory is raw, so the record and the counter are built in place; a counter of
    // 0 means no borrow.
    new (&g->record) Geometry(std::move(record));
    new (&g->borrow) std::atomic<int64_t>(0);
    return Ref::steal(obj);
}

Ref wrap_geometries(std::vector<Geometry>&& records) {
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(records.size())));
    for (size_t i = 0; i < records.size(); ++i)
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), wrap_geometry(std::move(records[i])).release());
    return list;
}

Ref take_contours(std::vector<Geometry>& contours, const std::vector<size_t>& indexes) {
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(indexes.size())));
    for (size_t k = 0; k < indexes.size(); ++k) {
        // An index past the end raises before its slot is filled; each named contour is moved out
        // into its new object.
        if (indexes[k] >= contours.size()) throw_index_out_of_bounds(contours.size(), indexes[k]);
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(k),
                       wrap_geometry(std::move(contours[indexes[k]])).release());
    }
    return list;
}

Ref reuse_or_wrap_contours(std::vector<SourcedContour>&& results, GeometryList& inputs) {
    // Each result as the input object it equals, or as a record of its own:
    // all matched while the inputs are borrowed.
    std::vector<size_t> reuse(results.size(), kNoEqual);
    {
        // The inputs' rows, then the reversed results' (the queries).
        const size_t n = inputs.records.size();
        // With two inputs and results [source 0, source 1 reversed, source 0 reversed], rows 0 and
        // 1 are the inputs and 2 and 3 the reversed results, so q walks 2, 3 in push order and
        // reuse becomes first[0], first[2], first[3].
        std::vector<const CommandRows*> rows;
        rows.reserve(n + results.size());
        for (const Geometry* record : inputs.records) rows.push_back(&record->data);
        for (const SourcedContour& result : results) {
            if (result.reversed) rows.push_back(&result.reversed->data);
        }
        const std::vector<size_t> first = first_equal_rows(rows, n);
        size_t q = n;
        for (size_t r = 0; r < results.size(); ++r) {
            SourcedContour& result = results[r];
            reuse[r] = first[result.reversed ? q++ : result.source];
            // A result wrapped anew holds its record from here on: an
            // input's is copied while it is borrowed.
            if (reuse[r] == kNoEqual && !result.reversed) result.reversed = *inputs.records[result.source];
        }
    }
    // All rows are read by now, so the borrows are dropped before any new object is built;
    // inputs.objects still keeps every input alive.
    inputs.release();
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(results.size())));
    for (size_t r = 0; r < results.size(); ++r) {
        // A reused input gets a new reference because PyList_SetItem takes one over.
        Ref element = reuse[r] != kNoEqual ? Ref::borrow(inputs.objects[reuse[r]].get())
                                           : wrap_geometry(std::move(*results[r].reversed));
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(r), element.release());
    }
    return list;
}

}  // namespace vardel::py
