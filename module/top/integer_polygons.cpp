// vardel.to_clipper and vardel.from_clipper: polygons to and from scaled
// integer coordinates.
#include "core/shape/polygon_ops.h"
#include "module/convert/convert.h"
#include "module/top/integer_polygons.h"

namespace vardel::py {

// None gives the default scale; otherwise an int within 64 bits, as float64.
static double scale_value(PyObject* obj) {
    if (obj == Py_None) return static_cast<double>(CLIPPER_SCALE);
    return static_cast<double>(to_i64(obj));
}

Ref to_clipper(Args& a) {
    const double scale = a.get(1, scale_value);
    const Polygon polygon = extract_polygon(a.raw(0));  // its errors carry no prefix
    return py_int_points(to_clipper_points(polygon, scale));
}

static IntPolygon int_polygon_arg(PyObject* obj) {
    refuse_str(obj);
    return extract_int_points(obj);
}

Ref from_clipper(Args& a) {
    const IntPolygon polygon = a.get(0, int_polygon_arg);
    const double scale = a.get(1, scale_value);
    return py_points(from_clipper_points(polygon, scale));
}

}  // namespace vardel::py
