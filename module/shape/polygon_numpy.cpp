// vardel.shape.polygon: the functions whose polygons travel as NumPy arrays.
//
// A point array is type-checked when its argument is converted and read
// (copied into one contiguous Polygon through the array's byte strides)
// after the remaining arguments, so a bad later argument is reported before
// any data is touched. The measures of a single array read a C-ordered
// (n, 2) array in place: it is their last argument, so no Python code runs
// between the check and the read.
#include <vector>

#include "core/shape/polygon.h"
#include "core/shape/polygon_ops.h"
#include "module/bind/call.h"
#include "module/bind/function.h"
#include "module/bind/numpy.h"
#include "module/convert/convert.h"
#include "module/shape/tables.h"

namespace vardel::py {

namespace {

// The argument itself (borrowed) once it is a 2-D float64 array.
PyObject* to_point_array(PyObject* obj) {
    numpy::View2D view;
    if (!numpy::view_float64_2d(obj, view)) raise_type_check(obj, "ndarray");
    return obj;
}

// A sequence of point arrays, every item checked before any is read. The
// items are held so that they outlive any change to the sequence made by
// the conversions that run before they are read.
std::vector<Ref> to_point_arrays(PyObject* obj) {
    return to_vector(obj, [](PyObject* item) { return Ref::borrow(to_point_array(item)); });
}

PolygonList read_point_arrays(const std::vector<Ref>& arrays) {
    PolygonList out;
    out.reserve(arrays.size());
    for (const Ref& a : arrays) out.push_back(numpy_to_points(a.get()));
    return out;
}

// Points for to_clipper_numpy: a point array, or a sequence of exact
// (x, y) tuples of floats; any other form gets one fixed message.
Polygon to_clipper_input(PyObject* obj) {
    numpy::View2D view;
    if (numpy::view_float64_2d(obj, view)) return array_rows_to_points(obj);
    try {
        return to_point_tuple_list(obj);
    } catch (const PyErrorSet&) {
        discard_failed_attempt();
        raise_type_error("polygon must be an (N, 2) numpy array or list of (x, y) tuples");
    }
}

}  // namespace

static Ref polygon_group_bounds_numpy(Args& a) {
    const auto arrays = a.get(0, to_point_arrays);
    return py_rect(get_polygon_group_bounds(read_point_arrays(arrays)));
}

static Ref flip_polygon_numpy(Args& a) {
    PyObject* array = a.get(0, to_point_array);
    const bool flip_h = a.get(1, to_bool);
    const bool flip_v = a.get(2, to_bool);
    return points_to_numpy(flip_polygon(numpy_to_points(array), flip_h, flip_v));
}

static Ref flip_polygons_numpy(Args& a) {
    PyObject* list = a.get(0, to_list);
    const bool flip_h = a.get(1, to_bool);
    const bool flip_v = a.get(2, to_bool);
    // Nothing to flip: the caller's own list, its items not even looked at.
    if (!flip_h && !flip_v) return Ref::borrow(list);
    PolygonList polygons;
    polygons.reserve(static_cast<size_t>(PyList_Size(list)));
    for (Py_ssize_t i = 0; i < PyList_Size(list); ++i) {
        const Ref item = Ref::borrow(PyList_GetItem(list, i));
        polygons.push_back(numpy_to_points(item.get()));
    }
    return polygons_to_arrays(flip_polygons(polygons, flip_h, flip_v));
}

static Ref normalize_polygons_numpy(Args& a) {
    const auto arrays = a.get(0, to_point_arrays);
    const NormalizedPolygons r = normalize_polygons(read_point_arrays(arrays));
    return py_tuple(polygons_to_arrays(r.polygons), py_float(r.min_x), py_float(r.min_y));
}

static Ref point_in_polygon_numpy(Args& a) {
    const Point p = a.get(0, to_point_tuple);
    const PointArray polygon = a.get(1, numpy_point_array);
    return py_bool(is_point_inside_polygon(p.x, p.y, polygon));
}

static Ref polygons_intersect_numpy(Args& a) {
    PyObject* array1 = a.get(0, to_point_array);
    PyObject* array2 = a.get(1, to_point_array);
    const double min_area = a.get(2, to_f64);
    const Polygon poly1 = numpy_to_points(array1);
    const Polygon poly2 = numpy_to_points(array2);
    return py_bool(polygons_intersect(poly1, poly2, min_area));
}

static Ref rotate_polygon_numpy(Args& a) {
    PyObject* array = a.get(0, to_point_array);
    const double angle = a.get(1, to_f64);
    return points_to_numpy(rotate_polygon(numpy_to_points(array), angle));
}

static Ref rotate_polygons_numpy(Args& a) {
    const auto arrays = a.get(0, to_point_arrays);
    const double angle = a.get(1, to_f64);
    return polygons_to_arrays(rotate_polygons(read_point_arrays(arrays), angle));
}

static Ref translate_polygon_numpy(Args& a) {
    PyObject* array = a.get(0, to_point_array);
    const double dx = a.get(1, to_f64);
    const double dy = a.get(2, to_f64);
    return points_to_numpy(translate_polygon(numpy_to_points(array), dx, dy));
}

static Ref translate_polygons_numpy(Args& a) {
    const auto arrays = a.get(0, to_point_arrays);
    const double dx = a.get(1, to_f64);
    const double dy = a.get(2, to_f64);
    return polygons_to_arrays(translate_polygons(read_point_arrays(arrays), dx, dy));
}

static Ref to_clipper_numpy(Args& a) {
    // The scale is converted before the polygon; the polygon's errors carry
    // no argument prefix.
    const double scale = static_cast<double>(a.get(1, to_i64));
    const Polygon points = to_clipper_input(a.raw(0));
    return py_list(to_clipper_points(points, scale), py_int_point);
}

FunctionTable& polygon_numpy_functions() {
    static FunctionTable table = {
        def<call<&vardel::get_polygon_signed_area, py_float, numpy_point_array>>("polygon_area_numpy(polygon)"),
        def<call<&vardel::get_polygon_bounds, py_rect, numpy_point_array>>("polygon_bounds_numpy(polygon)"),
        def<call<&vardel::get_polygon_perimeter, py_float, numpy_point_array>>("polygon_perimeter_numpy(polygon)"),
        def<polygon_group_bounds_numpy>("polygon_group_bounds_numpy(polygons)"),
        def<flip_polygon_numpy>("flip_polygon_numpy(polygon, flip_h, flip_v)"),
        def<flip_polygons_numpy>("flip_polygons_numpy(polygons, flip_h, flip_v)"),
        def<normalize_polygons_numpy>("normalize_polygons_numpy(polygons)"),
        def<point_in_polygon_numpy>("point_in_polygon_numpy(point, polygon)"),
        def<polygons_intersect_numpy>("polygons_intersect_numpy(poly1, poly2, min_area=0.0)"),
        def<rotate_polygon_numpy>("rotate_polygon_numpy(polygon, angle)"),
        def<rotate_polygons_numpy>("rotate_polygons_numpy(polygons, angle)"),
        def<translate_polygon_numpy>("translate_polygon_numpy(polygon, dx, dy)"),
        def<translate_polygons_numpy>("translate_polygons_numpy(polygons, dx, dy)"),
        def<to_clipper_numpy>("to_clipper_numpy(polygon, scale=10000000)"),
    };
    return table;
}

}  // namespace vardel::py
