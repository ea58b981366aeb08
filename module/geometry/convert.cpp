#include "module/geometry/convert.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/interrupt.h"
#include "core/path/first_equal.h"
#include "core/path/keyed_hash.h"
#include "module/convert/convert.h"

namespace vardel::py {

GeometryObject* as_geometry(PyObject* obj) {
    if (!is_geometry(obj)) raise_type_check(obj, "Geometry");
    return geometry_object(obj);
}

GeometryArg::GeometryArg(GeometryObject* object) : object_(object) {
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
    for (size_t k = 0; k < borrowed_.size(); ++k) {
        if (k + 8 < borrowed_.size()) __builtin_prefetch(&borrowed_[k + 8]->borrow);
        borrowed_[k]->borrow.fetch_sub(1);
    }
    borrowed_.clear();
    records.clear();
    synced_.clear();
}

void GeometryList::add(Ref object, GeometryObject* g) {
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
        // The objects lie wherever they were made: each is asked for a few
        // items ahead, so that their reading overlaps.
        if (i + 8 < PyList_Size(list)) __builtin_prefetch(PyList_GetItem(list, i + 8));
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
    if (array.rows == 0) return;
    if (array.cols != 8)
        raise_internal_error("source slice length (" + std::to_string(array.cols) +
                             ") does not match destination slice length (8)");
    // At least doubled when it grows: appends in small chunks then copy each
    // row a bounded number of times, not once per later append.
    const size_t needed = rows.size() + static_cast<size_t>(array.rows);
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
        if (indexes[k] >= contours.size()) throw_index_out_of_bounds(contours.size(), indexes[k]);
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(k), wrap_geometry(std::move(contours[indexes[k]])).release());
    }
    return list;
}

namespace {

constexpr size_t kNoInput = kNoEqual;

// For each input and for each of some further rows (the queries), the first
// input whose rows equal them (an input's own index where no input before it
// does), or kNoInput for rows holding a NaN. The rows are hashed under the
// process's key (so that no input can deal them all into one part), dealt by
// the top bits of their hashes into parts of about kPartSize that keep their
// order, the inputs before the queries, so that equal rows meet in one part;
// each part is matched through a small table of its own, which the cache
// holds.
class FirstEqualInputs {
public:
    FirstEqualInputs(const std::vector<const Geometry*>& records, const std::vector<const CommandRows*>& queries)
        : first_(records.size() + queries.size(), kNoInput) {
        const size_t n = records.size();
        std::vector<HashedItem<const CommandRows*>> entries;
        entries.reserve(first_.size());
        for (size_t item = 0; item < first_.size(); ++item) {
            const CommandRows* rows = item < n ? &records[item]->data : queries[item - n];
            uint64_t hash = 0;
            if (rows_hash(*rows, hash)) entries.push_back(HashedItem<const CommandRows*>{hash, item, rows});
            count_steps(rows->size() + 1);
        }
        match_first_equal(entries, n, kPartSize, [](const CommandRows* a, const CommandRows* b) { return rows_eq(*a, *b); },
                          first_);
    }

    // The first input whose rows equal input k's, or kNoInput.
    size_t of_input(size_t k) const { return first_[k]; }
    // The first input whose rows equal query q, or kNoInput.
    size_t of_query(size_t q, size_t inputs) const { return first_[inputs + q]; }

private:
    static constexpr size_t kPartSize = 1024;
    std::vector<size_t> first_;
};

}  // namespace

Ref reuse_or_wrap_contours(std::vector<SourcedContour>&& results, GeometryList& inputs) {
    // Each result as the input object it equals, or as a record of its own:
    // all matched while the inputs are borrowed.
    std::vector<size_t> reuse(results.size(), kNoInput);
    {
        std::vector<const CommandRows*> queries;  // the reversed results' rows
        for (const SourcedContour& result : results) {
            if (result.reversed) queries.push_back(&result.reversed->data);
        }
        const FirstEqualInputs first(inputs.records, queries);
        size_t q = 0;
        for (size_t r = 0; r < results.size(); ++r) {
            SourcedContour& result = results[r];
            reuse[r] = result.reversed ? first.of_query(q++, inputs.records.size()) : first.of_input(result.source);
            // A result wrapped anew holds its record from here on: an
            // input's is copied while it is borrowed.
            if (reuse[r] == kNoInput && !result.reversed) result.reversed = *inputs.records[result.source];
        }
    }
    inputs.release();
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(results.size())));
    for (size_t r = 0; r < results.size(); ++r) {
        Ref element = reuse[r] != kNoInput ? Ref::borrow(inputs.objects[reuse[r]].get())
                                           : wrap_geometry(std::move(*results[r].reversed));
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(r), element.release());
    }
    return list;
}

}  // namespace vardel::py
