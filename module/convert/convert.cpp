/*
 * Converts between Python objects and the core geometry types. Scalar readers turn a Python error
 * into PyErrorSet, and strict readers demand exact tuple shapes. Lenient point and polygon readers
 * try fast paths first: exact float tuples, then float64 NumPy arrays read straight from memory.
 * Probes that only test a form clear their error through discard_failed_attempt and fall through
 * to the next form. Writers build tuples, lists and NumPy arrays from results, untracking
 * number-only tuples from the garbage collector.
 */
#include "module/convert/convert.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "core/command.h"
#include "core/error.h"
#include "module/bind/numpy.h"

namespace vardel::py {

// ---- scalars ----------------------------------------------------------------

double to_f64(PyObject* obj) {
    // -1.0 is also a valid result, so only PyErr_Occurred tells failure apart. Ints and objects
    // with __float__ are accepted.
    const double v = PyFloat_AsDouble(obj);
    if (v == -1.0 && PyErr_Occurred()) throw PyErrorSet{};
    return v;
}

int64_t to_i64(PyObject* obj) {
    const long long v = PyLong_AsLongLong(obj);
    if (v == -1 && PyErr_Occurred()) throw PyErrorSet{};
    return v;
}

// The range is checked after the 64-bit read. For example, 2**31 raises OverflowError with the
// 32-bit message.
int32_t to_i32(PyObject* obj) {
    const int64_t v = to_i64(obj);
    if (v < INT32_MIN || v > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "Python int too large to convert to a 32-bit integer");
        throw PyErrorSet{};
    }
    return static_cast<int32_t>(v);
}

uint64_t to_u64(PyObject* obj) {
    // PyNumber_Index rejects floats with TypeError. A negative int makes the unsigned read fail
    // with OverflowError.
    Ref index = Ref::steal(PyNumber_Index(obj));
    const unsigned long long v = PyLong_AsUnsignedLongLong(index.get());
    if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw PyErrorSet{};
    return v;
}

// A NumPy boolean scalar: a type named "bool" or "bool_" from the module "numpy".
static bool is_numpy_bool(PyObject* obj) {
    // The type is recognised by name, so NumPy need not be imported. A failed lookup is discarded
    // and counts as not a NumPy bool.
    PyTypeObject* type = Py_TYPE(obj);
    Ref name = Ref::steal_or_null(PyType_GetName(type));
    Ref module = Ref::steal_or_null(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__module__"));
    bool result = name && module && PyUnicode_Check(module.get()) &&
                  PyUnicode_CompareWithASCIIString(module.get(), "numpy") == 0 &&
                  (PyUnicode_CompareWithASCIIString(name.get(), "bool") == 0 ||
                   PyUnicode_CompareWithASCIIString(name.get(), "bool_") == 0);
    if (PyErr_Occurred()) discard_failed_attempt();
    return result;
}

// Plain ints such as 1 are refused, not read as truth values.
bool to_bool(PyObject* obj) {
    if (obj == Py_True) return true;
    if (obj == Py_False) return false;
    if (is_numpy_bool(obj)) {
        const int truth = PyObject_IsTrue(obj);
        check(truth);
        return truth != 0;
    }
    raise_type_check(obj, "bool");
}

PyObject* to_list(PyObject* obj) {
    if (!PyList_Check(obj)) raise_type_check(obj, "list");
    return obj;
}

// ---- strict tuples ------------------------------------------------------------

void require_tuple(PyObject* obj, Py_ssize_t n) {
    if (!PyTuple_Check(obj)) raise_type_check(obj, "tuple");
    // For example, (1.0, 2.0, 3.0) read with n = 2 gives "expected tuple of length 2, but got
    // tuple of length 3".
    const Py_ssize_t m = PyTuple_Size(obj);
    if (m != n) {
        raise_value_error("expected tuple of length " + std::to_string(n) + ", but got tuple of length " +
                          std::to_string(m));
    }
}

Point to_point_tuple(PyObject* obj) {
    auto v = to_float_tuple<2>(obj);
    return {v[0], v[1]};
}

Point3D to_point3_tuple(PyObject* obj) {
    auto v = to_float_tuple<3>(obj);
    return {v[0], v[1], v[2]};
}

Rect to_rect_tuple(PyObject* obj) {
    auto v = to_float_tuple<4>(obj);
    return {v[0], v[1], v[2], v[3]};
}

IntPoint to_int_point_tuple(PyObject* obj) {
    require_tuple(obj, 2);
    // Items go through to_i64, so a float item raises TypeError instead of being truncated.
    return {to_i64(PyTuple_GetItem(obj, 0)), to_i64(PyTuple_GetItem(obj, 1))};
}

// ---- sequences -------------------------------------------------------------------

void refuse_str(PyObject* obj) {
    // A str iterates over one-character strings, so it is refused before any sequence test can
    // accept it.
    if (PyUnicode_Check(obj)) raise_type_error("a str cannot be read as a sequence of values");
}

static bool is_abc_sequence(PyObject* obj) {
    // This also counts classes registered with collections.abc.Sequence. A failed import or
    // isinstance check is cleared and counts as not a sequence.
    Ref abc = Ref::steal_or_null(PyImport_ImportModule("collections.abc"));
    Ref seq = abc ? Ref::steal_or_null(PyObject_GetAttrString(abc.get(), "Sequence")) : Ref();
    const int r = seq ? PyObject_IsInstance(obj, seq.get()) : -1;
    if (r < 0) discard_failed_attempt();
    return r == 1;
}

void require_sequence(PyObject* obj) {
    refuse_str(obj);
    if (PyList_Check(obj) || PyTuple_Check(obj) || PySequence_Check(obj)) return;
    if (is_abc_sequence(obj)) return;
    raise_type_check(obj, "Sequence");
}

// If the length cannot be read, the error is dropped and 0 is returned. For example, a custom
// object reporting 10**9 reserves only 4096.
Py_ssize_t size_hint(PyObject* obj) {
    const Py_ssize_t n = PyObject_Size(obj);
    if (n < 0) {
        discard_failed_attempt();
        return 0;
    }
    // A reported length is only a hint: don't let a lying __len__ reserve memory.
    if (!PyList_CheckExact(obj) && !PyTuple_CheckExact(obj)) return std::min<Py_ssize_t>(n, 4096);
    return n;
}

std::vector<double> to_float_list(PyObject* obj) { return to_vector(obj, to_f64); }

// ---- points and polygons ---------------------------------------------------------

// Reads a tuple of exactly n floats into out; false (error cleared) otherwise.
static bool try_float_tuple(PyObject* obj, Py_ssize_t n, double* out) {
    // Tuple subclasses and items with __float__ are accepted here, which may run Python code. A
    // failure leaves `out` partly written.
    if (!PyTuple_Check(obj) || PyTuple_Size(obj) != n) return false;
    for (Py_ssize_t k = 0; k < n; ++k) {
        const double v = PyFloat_AsDouble(PyTuple_GetItem(obj, k));
        if (v == -1.0 && PyErr_Occurred()) {
            discard_failed_attempt();
            return false;
        }
        out[k] = v;
    }
    return true;
}

// The common point, an exact tuple of two or three exact floats, read into
// out; the item count, or 0 for any other object. Looking at exact types runs
// no Python code, so a miss falls back to the general reading unobserved.
static Py_ssize_t read_float_point(PyObject* obj, double* out) {
    if (!PyTuple_CheckExact(obj)) return 0;
    const Py_ssize_t n = PyTuple_Size(obj);
    if (n != 2 && n != 3) return 0;
    for (Py_ssize_t k = 0; k < n; ++k) {
        PyObject* item = PyTuple_GetItem(obj, k);
        if (!PyFloat_CheckExact(item)) return 0;
        out[k] = PyFloat_AsDouble(item);
    }
    return n;
}

// Iterates obj converting every item with conv; keeps the first N values
// and returns how many items there were.
template <size_t N, class T, class F>
static size_t read_first(PyObject* obj, T (&first)[N], F conv) {
    // Every item is converted, even after the first N have been kept, so a bad item still raises.
    // The count lets callers reject wrong lengths: [1, 2, 3, 4] with N = 3 keeps 1, 2, 3 and
    // returns 4.
    size_t count = 0;
    Ref it = Ref::steal(PyObject_GetIter(obj));
    while (PyObject* raw = PyIter_Next(it.get())) {
        Ref item = Ref::steal(raw);
        const T v = conv(item.get());
        if (count < N) first[count] = v;
        ++count;
    }
    if (PyErr_Occurred()) throw PyErrorSet{};
    return count;
}

Point extract_point_2d(PyObject* obj) {
    double v[3];
    if (read_float_point(obj, v) != 0) return {v[0], v[1]};
    if (try_float_tuple(obj, 2, v) || try_float_tuple(obj, 3, v)) return {v[0], v[1]};
    // Only fewer than two items are rejected, so [1, 2, 3, 4] reads as (1, 2). v[2] is never read
    // here.
    if (read_first(obj, v, to_f64) < 2) raise_value_error("expected a sequence of 2 or 3 floats");
    return {v[0], v[1]};
}

// v starts at zero so that a two-item exact tuple, which leaves v[2] untouched, reads with z = 0.
Point3D extract_point_3d(PyObject* obj) {
    double v[3] = {0.0, 0.0, 0.0};
    if (read_float_point(obj, v) != 0) return {v[0], v[1], v[2]};
    if (try_float_tuple(obj, 3, v)) return {v[0], v[1], v[2]};
    if (try_float_tuple(obj, 2, v)) return {v[0], v[1], 0.0};
    const size_t n = read_first(obj, v, to_f64);
    if (n == 2) return {v[0], v[1], 0.0};
    if (n == 3) return {v[0], v[1], v[2]};
    // Generic iteration accepts exactly two or three items. Two give z = 0, while one or four
    // raise.
    raise_value_error("expected a sequence of 2 or 3 floats");
}

// Unlike extract_point_3d, only tuples are read here, so a list of three floats raises.
Point3D extract_point_tuple_3d(PyObject* obj) {
    double v[3] = {0.0, 0.0, 0.0};
    if (read_float_point(obj, v) != 0) return {v[0], v[1], v[2]};
    if (try_float_tuple(obj, 3, v)) return {v[0], v[1], v[2]};
    if (try_float_tuple(obj, 2, v)) return {v[0], v[1], 0.0};
    raise_value_error("expected a 2-tuple or 3-tuple of floats");
}

// Columns 0 and 1 of every row of a 2-D float64 array.
static Polygon read_point_rows(const numpy::View2D& a) {
    // A non-empty array needs at least two columns, and extra columns are ignored. An array with
    // zero rows gives an empty polygon whatever its width.
    if (a.rows > 0 && a.cols < 2) vardel::throw_index_out_of_bounds(a.cols, 1);
    Polygon out;
    out.reserve(static_cast<size_t>(a.rows));
    for (Py_ssize_t i = 0; i < a.rows; ++i) out.push_back({a.at(i, 0), a.at(i, 1)});
    return out;
}

// Replaces an element's failure by the polygon element TypeError; errors
// that are not ordinary exceptions (KeyboardInterrupt, internal errors) pass.
[[noreturn]] static void polygon_element_error() {
    discard_failed_attempt();
    raise_type_error("polygon elements must be (x, y) tuples or numpy array");
}

Polygon extract_polygon(PyObject* obj) {
    numpy::View2D view;
    // Any float64 2-D array, subclasses included, is read from its memory instead of item by item.
    if (numpy::view_float64_2d(obj, view)) return read_point_rows(view);
    Polygon out;
    out.reserve(static_cast<size_t>(size_hint(obj)));
    for_each_item(obj, [&](PyObject* item) {
        try {
            out.push_back(extract_point_2d(item));
        } catch (const PyErrorSet&) {
            polygon_element_error();
        }
    });
    return out;
}

PolygonList extract_polygons(PyObject* obj) {
    PolygonList out;
    // Each item must itself be a polygon, array or point sequence.
    for_each_item(obj, [&](PyObject* item) { out.push_back(extract_polygon(item)); });
    return out;
}

IntPolygon extract_int_points(PyObject* obj) {
    require_sequence(obj);
    IntPolygon out;
    out.reserve(static_cast<size_t>(size_hint(obj)));
    for_each_item(obj, [&](PyObject* item) {
        // In the fast path for a 2-tuple of ints, the second item is skipped once the first has
        // failed. Any failure is cleared and the item falls through to the generic reading, which
        // raises to_i64's own error for the bad item.
        if (PyTuple_Check(item) && PyTuple_Size(item) == 2) {
            const long long x = PyLong_AsLongLong(PyTuple_GetItem(item, 0));
            const long long y = x == -1 && PyErr_Occurred() ? -1 : PyLong_AsLongLong(PyTuple_GetItem(item, 1));
            if (!PyErr_Occurred()) {
                out.push_back({x, y});
                return;
            }
            discard_failed_attempt();
        }
        int64_t v[2] = {0, 0};
        // As with 2-D points, more than two items are accepted and the first two kept.
        if (read_first(item, v, to_i64) < 2) raise_value_error("expected a sequence of 2 integers");
        out.push_back({v[0], v[1]});
    });
    return out;
}

Polygon extract_point_list(PyObject* obj) {
    // A float64 array walked through the sequence protocol gives each row's
    // first two values, and a row of fewer raises the point error: read the
    // same values straight from its memory. Subclasses may iterate otherwise.
    numpy::View2D view;
    // Only exact arrays are read from memory; subclasses go through their own iteration.
    if (numpy::is_exact_array(obj) && numpy::view_float64_2d(obj, view)) {
        // This raises the same message as extract_point_2d would raise for a short row.
        if (view.rows > 0 && view.cols < 2) raise_value_error("expected a sequence of 2 or 3 floats");
        return read_point_rows(view);
    }
    return to_vector(obj, extract_point_2d);
}

Polygon to_point_tuple_list(PyObject* obj) { return to_vector(obj, to_point_tuple); }

Polygon3D to_point3_tuple_list(PyObject* obj) { return to_vector(obj, to_point3_tuple); }

IntPolygon to_int_point_tuple_list(PyObject* obj) { return to_vector(obj, to_int_point_tuple); }

Polygon numpy_to_points(PyObject* obj) {
    numpy::View2D view;
    if (!numpy::view_float64_2d(obj, view)) raise_type_check(obj, "ndarray");
    return read_point_rows(view);
}

PointArray numpy_point_array(PyObject* obj) {
    numpy::View2D view;
    if (!numpy::view_float64_2d(obj, view)) raise_type_check(obj, "ndarray");
    // Only a non-empty, C-ordered N×2 array with aligned data is handed over as its memory; any
    // other layout is copied into a Polygon. For example, a Fortran-ordered (n, 2) array has a row
    // stride of 8 bytes and is copied.
    const bool packed = view.rows > 0 && view.cols == 2 && view.col_stride == sizeof(double) &&
                        view.row_stride == sizeof(Point) &&
                        reinterpret_cast<uintptr_t>(view.data) % alignof(Point) == 0;
    if (packed) return PointArray(reinterpret_cast<const Point*>(view.data), static_cast<size_t>(view.rows));
    return PointArray(read_point_rows(view));
}

Polygon array_rows_to_points(PyObject* obj) { return numpy_to_points(obj); }

// ---- rows ------------------------------------------------------------------------

std::vector<std::vector<double>> to_row_list(PyObject* obj) { return to_vector(obj, to_float_list); }

CommandRow to_command_row(PyObject* obj) {
    require_sequence(obj);
    CommandRow row{};
    size_t k = 0;
    for_each_item(obj, [&](PyObject* value) {
        const double v = to_f64(value);  // every value is converted, kept or not
        // Values beyond the row's size are dropped, and positions past the last value stay zero.
        if (k < row.size()) row[k] = v;
        ++k;
    });
    return row;
}

CommandRows to_command_rows(PyObject* obj) {
    // A float64 array reads the same values as its rows would through the
    // sequence protocol, without making a Python object per value.
    numpy::View2D view;
    if (numpy::view_float64_2d(obj, view)) {
        CommandRows out(static_cast<size_t>(view.rows));
        // Columns past the eighth are dropped, and rows narrower than eight are zero-padded by the
        // fill below.
        const Py_ssize_t n = std::min<Py_ssize_t>(view.cols, 8);
        for (Py_ssize_t i = 0; i < view.rows; ++i) {
            out[i].fill(0.0);
            for (Py_ssize_t j = 0; j < n; ++j) out[i][j] = view.at(i, j);
        }
        return out;
    }
    require_sequence(obj);
    CommandRows out;
    out.reserve(static_cast<size_t>(size_hint(obj)));
    for_each_item(obj, [&](PyObject* item) { out.push_back(to_command_row(item)); });
    return out;
}

Polygon3D point_rows_to_points3(const std::vector<std::vector<double>>& rows) {
    Polygon3D out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        // A row of fewer than two values raises. The third value, when present, becomes z, and any
        // further values are ignored.
        if (row.size() < 2) vardel::throw_index_out_of_bounds(row.size(), row.size());
        out.push_back({row[0], row[1], row.size() > 2 ? row[2] : 0.0});
    }
    return out;
}

// ---- results ---------------------------------------------------------------------

Ref py_str(const std::string& s) {
    return Ref::steal(PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())));
}

// A tuple holding only numbers can never be part of a reference cycle; the
// collector would untrack it at its first pass anyway. Untracking it now
// keeps large point results from triggering needless full collections.
static Ref untracked(Ref tuple) {
    PyObject_GC_UnTrack(tuple.get());
    return tuple;
}

// An untracked tuple of new floats. PyTuple_Pack fills it in one call where
// PyTuple_SetItem takes one call per item.
template <size_t... I>
static Ref float_tuple(const double* v, std::index_sequence<I...>) {
    PyObject* items[] = {PyFloat_FromDouble(v[I])...};
    // The fold checks that every float was created; if one failed, no tuple is built. PyTuple_Pack
    // takes its own references, so every float reference is dropped afterwards.
    PyObject* tuple = (items[I] && ...) ? PyTuple_Pack(sizeof...(I), items[I]...) : nullptr;
    (Py_XDECREF(items[I]), ...);
    if (!tuple) throw PyErrorSet{};
    PyObject_GC_UnTrack(tuple);
    return Ref::steal(tuple);
}

Ref py_point(const Point& p) {
    const double v[] = {p.x, p.y};
    return float_tuple(v, std::make_index_sequence<2>{});
}
Ref py_point3(const Point3D& p) {
    const double v[] = {p.x, p.y, p.z};
    return float_tuple(v, std::make_index_sequence<3>{});
}
Ref py_rect(const Rect& r) {
    return untracked(py_tuple(py_float(r.min_x), py_float(r.min_y), py_float(r.max_x), py_float(r.max_y)));
}
Ref py_int_point(const IntPoint& p) { return untracked(py_tuple(py_int(p.x), py_int(p.y))); }

Ref py_float_list(const std::vector<double>& values) { return py_list(values, py_float); }

Ref py_points(const Polygon& points) { return py_list(points, py_point); }
Ref py_polygon_list(const PolygonList& polygons) { return py_list(polygons, py_points); }
Ref py_points3(const Polygon3D& points) { return py_list(points, py_point3); }
Ref py_polylines3(const std::vector<Polygon3D>& polylines) { return py_list(polylines, py_points3); }
Ref py_int_points(const IntPolygon& points) { return py_list(points, py_int_point); }
Ref py_int_polygons(const IntPolygonList& polygons) { return py_list(polygons, py_int_points); }

Ref py_closest_point(const ClosestPoint& c) {
    return py_tuple(py_float(c.t), py_point(c.point), py_float(c.distance_sq));
}

Ref py_segment_pairs(const std::vector<Segment3D>& segments) {
    // A linearization chains its pieces: each starts exactly where the one
    // before ended, so the two share one (immutable) end-point tuple.
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(segments.size())));
    Ref previous_end;
    const Segment3D* previous = nullptr;
    for (size_t k = 0; k < segments.size(); ++k) {
        const Segment3D& s = segments[k];
        // memcmp compares bit patterns over three consecutive doubles starting at x1 and at x0. So
        // -0.0 against 0.0 is not chained, while identical NaNs are.
        const bool chained = previous && std::memcmp(&previous->x1, &s.x0, 3 * sizeof(double)) == 0;
        // A moved-from previous_end is reassigned two lines below, so a shared tuple is used by at
        // most the next segment.
        Ref start = chained ? std::move(previous_end) : py_point3({s.x0, s.y0, s.z0});
        Ref end = py_point3({s.x1, s.y1, s.z1});
        // This second reference keeps the end tuple for the next segment, while `end` itself goes
        // into this pair.
        previous_end = Ref::borrow(end.get());
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(k),
                       untracked(py_tuple(std::move(start), std::move(end))).release());
        previous = &s;
    }
    return list;
}

Ref points_to_numpy(const Polygon& points) {
    double* data = nullptr;
    // An empty polygon gives shape (0, 0), not (0, 2).
    if (points.empty()) return numpy::new_float64(0, 0, data);
    Ref arr = numpy::new_float64(static_cast<Py_ssize_t>(points.size()), 2, data);
    for (const Point& p : points) {
        *data++ = p.x;
        *data++ = p.y;
    }
    return arr;
}

Ref polygons_to_arrays(const PolygonList& polygons) { return py_list(polygons, points_to_numpy); }

static Ref rows_to_array(const CommandRows& rows) {
    double* data = nullptr;
    Ref arr = numpy::new_float64(static_cast<Py_ssize_t>(rows.size()), 8, data);
    // std::copy returns the position after the last value written, so rows are laid down one after
    // another in C order.
    for (const CommandRow& row : rows) data = std::copy(row.begin(), row.end(), data);
    return arr;
}

Ref commands_to_numpy(const CommandRows& rows) {
    double* data = nullptr;
    if (rows.empty()) return numpy::new_float64(0, 0, data);
    return rows_to_array(rows);
}

Ref commands_to_numpy_or_zeros8(const CommandRows& rows) {
    // Unlike commands_to_numpy, which returns shape (0, 0) for no rows, this keeps eight columns.
    if (rows.empty()) return numpy::zeros_float64(0, 8);
    return rows_to_array(rows);
}

Ref commands_to_rows(const CommandRows& rows) {
    return py_list(rows, [](const CommandRow& row) { return py_list(row, py_float); });
}

Ref segments_into_rows(const std::vector<Segment3D>& segments) {
    return py_list(segments, [](const Segment3D& s) {
        // Each row holds the start point followed by the end point.
        const std::array<double, 6> v{s.x0, s.y0, s.z0, s.x1, s.y1, s.z1};
        return py_list(v, py_float);
    });
}

Ref points3_to_rows(const Polygon3D& points, size_t width) {
    // A width below 2 is raised to 2. Every column from the third on holds z, so width 4 gives [x,
    // y, z, z].
    const size_t w = std::max<size_t>(width, 2);
    return py_list(points, [w](const Point3D& p) {
        Ref row = Ref::steal(PyList_New(static_cast<Py_ssize_t>(w)));
        for (size_t k = 0; k < w; ++k) {
            const double v = k == 0 ? p.x : k == 1 ? p.y : p.z;
            PyList_SetItem(row.get(), static_cast<Py_ssize_t>(k), py_float(v).release());
        }
        return row;
    });
}

}  // namespace vardel::py
