// vardel.path functions on contour nesting, growing and enclosure whose
// arguments need more than one pass-through conversion: a borrow held while
// a later argument converts, lists of the caller's objects handed back.
#include "core/path/enclosure.h"
#include "core/path/grow.h"
#include "core/path/nesting.h"
#include "module/convert/convert.h"
#include "module/geometry/convert.h"
#include "module/path/bodies.h"

namespace vardel::py {

namespace {

// The list's objects and their records, synced, read in place. Only the
// list check is argument 0's conversion: an item that is not a Geometry is
// reported without the argument prefix.
GeometryList synced_list(Args& a, OnConflict on = OnConflict::internal_error) {
    return geometry_list_arg(a.get(0, to_list), on);
}

// The caller's own objects at the indexes, in index order.
Ref objects_at(const std::vector<Ref>& objects, const std::vector<size_t>& indexes) {
    return py_list(indexes, [&](size_t k) { return Ref::borrow(objects[k].get()); });
}

void set_item(PyObject* dict, const char* key, Ref value) { check(PyDict_SetItemString(dict, key, value.get())); }

}  // namespace

// Both borrows are taken before either record is read; the same object
// twice is two shared borrows. A record with pending rows is read as a
// synced copy, the others in place.
Ref path_does_enclose(Args& a) {
    const ReadBorrow container(a.get(0, as_geometry));
    const ReadBorrow content(a.get(1, as_geometry));
    std::optional<Geometry> container_copy, content_copy;
    if (!container.record().pending_data.empty()) container_copy = synced_copy(container.record());
    if (!content.record().pending_data.empty()) content_copy = synced_copy(content.record());
    return py_bool(encloses(container_copy ? *container_copy : container.record(),
                            content_copy ? *content_copy : content.record()));
}

// The borrow is held while the offset converts and while the record is
// grown in place (a synced copy of it when it has pending rows).
Ref path_grow_geometry(Args& a) {
    const ReadBorrow borrow(a.get(0, as_geometry));
    const double offset = a.get(1, to_f64);
    const Geometry& record = borrow.record();
    if (record.pending_data.empty()) return wrap_geometry(grow(record, offset));
    return wrap_geometry(grow(synced_copy(record), offset));
}

Ref path_split_inner_and_outer_contours(Args& a) {
    GeometryList list = synced_list(a);
    const InnerOuterSplit split = vardel::split_inner_and_outer_contours(list.records);
    list.release();
    return py_tuple(objects_at(list.objects, split.inner), objects_at(list.objects, split.outer));
}

// New objects throughout, also for contours that keep their direction.
Ref path_normalize_winding_orders(Args& a) {
    GeometryList list = synced_list(a, OnConflict::runtime_error);
    std::vector<Geometry> normalized = vardel::normalize_winding_orders(list.records);
    list.release();
    return wrap_geometries(std::move(normalized));
}

// A result whose rows equal an input's comes back as that input object.
Ref path_filter_to_external_contours(Args& a) {
    GeometryList list = synced_list(a);
    return reuse_or_wrap_contours(vardel::filter_to_external_contour_sources(list.records), list);
}

// One contour at a time, which ties each record to its input position. The
// records are copied first: making the dicts may run Python code.
Ref path_get_valid_contours_data(Args& a) {
    GeometryList list = synced_list(a);
    std::vector<Geometry> copies;
    copies.reserve(list.records.size());
    for (const Geometry* g : list.records) copies.push_back(*g);
    list.release();
    Ref out = Ref::steal(PyList_New(0));
    for (size_t k = 0; k < copies.size(); ++k) {
        const std::optional<ValidContour> valid = valid_contour(copies[k]);
        if (!valid) continue;
        Ref dict = Ref::steal(PyDict_New());
        set_item(dict.get(), "geo", Ref::borrow(list.objects[k].get()));
        set_item(dict.get(), "vertices", py_points(valid->vertices));
        set_item(dict.get(), "is_closed", py_bool(valid->is_closed));
        set_item(dict.get(), "original_index", py_uint(k));
        check(PyList_Append(out.get(), dict.get()));
    }
    return out;
}

}  // namespace vardel::py
