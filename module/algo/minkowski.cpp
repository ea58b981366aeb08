// vardel.algo.minkowski
#include "core/shape/minkowski.h"
#include "module/algo/tables.h"
#include "module/convert.h"

namespace vardel::py {

static Ref get_polygon_minkowski_sum_convex(Args& a) {
    const IntPolygon poly_a = a.get(0, to_int_point_list);
    const IntPolygon poly_b = a.get(1, to_int_point_list);
    return py_int_polygons(vardel::get_polygon_minkowski_sum_convex(poly_a, poly_b));
}

static Ref get_inner_fit_polygon(Args& a) {
    const Polygon outer = a.get(0, to_point_list);
    const Polygon inner = a.get(1, to_point_list);
    return py_polygon_list(vardel::get_inner_fit_polygon(outer, inner));
}

static Ref get_no_fit_polygon(Args& a) {
    const Polygon subject = a.get(0, to_point_list);
    const Polygon tool = a.get(1, to_point_list);
    return py_polygon_list(vardel::get_no_fit_polygon(subject, tool));
}

static Ref calculate_input_scale(Args& a) {
    // max_int is read before the polygons; the polygons' errors carry no prefix.
    const int64_t max_int = a.get(1, to_i64);
    const PolygonList polygons = extract_polygons(a.raw(0));
    return py_float(vardel::calculate_input_scale(polygons, max_int));
}

static Ref convolve_two_segments(Args& a) {
    const IntPoint a1 = a.get(0, to_int_point);
    const IntPoint a2 = a.get(1, to_int_point);
    const IntPoint b1 = a.get(2, to_int_point);
    const IntPoint b2 = a.get(3, to_int_point);
    return py_int_points(vardel::convolve_two_segments(a1, a2, b1, b2));
}

static Ref convolve_point_sequences(Args& a) {
    const IntPolygon seq_a = a.get(0, to_int_point_list);
    const IntPolygon seq_b = a.get(1, to_int_point_list);
    return py_int_polygons(vardel::convolve_point_sequences(seq_a, seq_b));
}

FunctionTable& minkowski_functions() {
    static FunctionTable table = {
        def<get_polygon_minkowski_sum_convex>("get_polygon_minkowski_sum_convex(poly_a, poly_b)"),
        def<get_inner_fit_polygon>("get_inner_fit_polygon(outer, inner)"),
        def<get_no_fit_polygon>("get_no_fit_polygon(subject, tool)"),
        def<calculate_input_scale>("calculate_input_scale(polygons, max_int=2147483647)"),
        def<convolve_two_segments>("convolve_two_segments(a1, a2, b1, b2)"),
        def<convolve_point_sequences>("convolve_point_sequences(seq_a, seq_b)"),
    };
    return table;
}

}  // namespace vardel::py
