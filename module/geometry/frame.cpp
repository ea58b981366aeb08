/*
 * Converts the frame arguments of one Python call and maps a synced copy of a borrowed record into
 * that frame, wrapping the result as a new Geometry object while the caller's record stays as it
 * was.
 */
#include "module/geometry/frame.h"

#include "core/path/transform.h"
#include "module/convert/convert.h"
#include "module/geometry/convert.h"

namespace vardel::py {

Ref map_borrowed_to_frame(const Geometry& record, Args& a, int first) {
    const Point origin = a.get(first, to_point_tuple);
    const Point p_width = a.get(first + 1, to_point_tuple);
    const Point p_height = a.get(first + 2, to_point_tuple);
    // With first = 0, anchor_y is argument 3 and stable_src_width argument 6, which keeps the
    // order of the map_to_frame signature.
    const auto anchor_y = a.get_opt(first + 3, to_f64);
    const auto stable_src_height = a.get_opt(first + 4, to_f64);
    const auto anchor_x = a.get_opt(first + 5, to_f64);
    const auto stable_src_width = a.get_opt(first + 6, to_f64);
    return wrap_geometry(vardel::map_to_frame(synced_copy(record), origin, p_width, p_height, anchor_y,
                                              stable_src_height, anchor_x, stable_src_width));
}

}  // namespace vardel::py
