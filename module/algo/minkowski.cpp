// vardel.algo.minkowski
#include "core/shape/minkowski.h"
#include "module/algo/tables.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"

namespace vardel::py {

// Written by hand rather than with call<>, which converts in parameter order and prefixes every
// TypeError; an absent max_int is converted from the 2147483647 default in the text signature.
static Ref calculate_input_scale(Args& a) {
    // max_int is read before the polygons; the polygons' errors carry no prefix.
    const int64_t max_int = a.get(1, to_i64);
    // raw hands over the object without Args::get, so no argument prefix is added; polygons has no
    // default, so matching has already refused a call without it and the pointer is not null.
    const PolygonList polygons = extract_polygons(a.raw(0));
    return py_float(vardel::calculate_input_scale(polygons, max_int));
}

// Built once into a static and handed out by reference; each entry points at name and doc strings
// kept in its body's signature.
FunctionTable& minkowski_functions() {
    static FunctionTable table = {
        def<call<&vardel::get_polygon_minkowski_sum_convex, py_int_polygons, to_int_point_tuple_list,
                 to_int_point_tuple_list>>("get_polygon_minkowski_sum_convex(poly_a, poly_b)"),
        def<call<&vardel::get_inner_fit_polygon, py_polygon_list, extract_point_list, extract_point_list>>(
            "get_inner_fit_polygon(outer, inner)"),
        def<call<&vardel::get_no_fit_polygon, py_polygon_list, extract_point_list, extract_point_list>>(
            "get_no_fit_polygon(subject, tool)"),
        def<calculate_input_scale>("calculate_input_scale(polygons, max_int=2147483647)"),
        def<call<&vardel::convolve_two_segments, py_int_points, to_int_point_tuple, to_int_point_tuple,
                 to_int_point_tuple, to_int_point_tuple>>("convolve_two_segments(a1, a2, b1, b2)"),
        def<call<&vardel::convolve_point_sequences, py_int_polygons, to_int_point_tuple_list, to_int_point_tuple_list>>(
            "convolve_point_sequences(seq_a, seq_b)"),
    };
    return table;
}

}  // namespace vardel::py
