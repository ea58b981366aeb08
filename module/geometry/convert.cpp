#include "module/geometry/convert.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/error.h"
#include "module/convert/convert.h"

namespace vardel::py {

GeometryObject* as_geometry(PyObject* obj) {
    if (!is_geometry(obj)) raise_type_check(obj, "Geometry");
    return geometry_object(obj);
}

Geometry geometry_arg(PyObject* obj) {
    GeometryObject* g = as_geometry(obj);
    ReadBorrow borrow(g);
    return synced_copy(borrow.record());
}

WriteBorrow geometry_arg_mut(PyObject* obj) { return WriteBorrow(as_geometry(obj)); }

GeometryList geometry_list_arg(PyObject* obj, OnConflict on) {
    PyObject* list = to_list(obj);
    GeometryList out;
    const Py_ssize_t n = PyList_Size(list);
    out.objects.reserve(static_cast<size_t>(n));
    out.copies.reserve(static_cast<size_t>(n));
    for (Py_ssize_t i = 0; i < PyList_Size(list); ++i) {
        Ref item = Ref::borrow(PyList_GetItem(list, i));
        GeometryObject* g = as_geometry(item.get());
        if (!try_read_borrow(g)) {
            if (on == OnConflict::runtime_error) raise_runtime_error("Already mutably borrowed");
            raise_internal_error("Already mutably borrowed");
        }
        try {
            out.copies.push_back(g->record);
        } catch (...) {
            g->borrow.fetch_sub(1);
            throw;
        }
        g->borrow.fetch_sub(1);
        out.objects.push_back(std::move(item));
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
    rows.reserve(rows.size() + static_cast<size_t>(array.rows));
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

Ref clone_contours(const std::vector<Geometry>& contours, const std::vector<size_t>& indexes) {
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(indexes.size())));
    for (size_t k = 0; k < indexes.size(); ++k) {
        if (indexes[k] >= contours.size()) throw_index_out_of_bounds(contours.size(), indexes[k]);
        Geometry copy = contours[indexes[k]];
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(k), wrap_geometry(std::move(copy)).release());
    }
    return list;
}

namespace {

bool rows_hold_nan(const CommandRows& rows) {
    for (const CommandRow& row : rows) {
        for (double v : row) {
            if (std::isnan(v)) return true;
        }
    }
    return false;
}

// Records keyed by their data rows, compared value by value (0.0 equal to
// -0.0), which the hash respects. Rows holding a NaN equal nothing, so they
// are never looked up or entered.
struct RowsHash {
    size_t operator()(const Geometry* g) const noexcept { return static_cast<size_t>(geometry_hash(*g)); }
};
struct RowsEqual {
    bool operator()(const Geometry* a, const Geometry* b) const noexcept { return rows_eq(a->data, b->data); }
};

}  // namespace

Ref reuse_or_wrap_contours(std::vector<Geometry>&& results, const std::vector<Ref>& inputs,
                           const std::vector<Geometry>& keys) {
    // The first key of each set of equal rows.
    std::unordered_map<const Geometry*, size_t, RowsHash, RowsEqual> first;
    const size_t n = std::min(keys.size(), inputs.size());
    first.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        if (!rows_hold_nan(keys[k].data)) first.try_emplace(&keys[k], k);
    }
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(results.size())));
    for (size_t r = 0; r < results.size(); ++r) {
        Geometry& result = results[r];
        result.sync_to_data();
        Ref element;
        if (!rows_hold_nan(result.data)) {
            const auto match = first.find(&result);
            if (match != first.end()) element = Ref::borrow(inputs[match->second].get());
        }
        if (!element) element = wrap_geometry(std::move(result));
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(r), element.release());
    }
    return list;
}

}  // namespace vardel::py
