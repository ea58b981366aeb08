// vardel.algo.clipping
#include "module/algo/clipping.h"

#include "core/algo/clipping.h"
#include "module/algo/tables.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"

namespace vardel::py {

// Two 3D points become a Python pair of point tuples; in the table this is wrapped in or_none,
// because the rect clip can return no segment.
static Ref py_segment(const std::pair<Point3D, Point3D>& s) {
    return py_tuple(py_point3(s.first), py_point3(s.second));
}

// The regions are read after both points; their errors carry no prefix.
template <std::vector<Segment3D> (*Core)(Point3D, Point3D, const PolygonList&)>
static Ref split_segment(Args& a) {
    // The points are read in argument order, so a bad first point is the error reported even when
    // the second point or the regions are also bad.
    const Point3D p1 = a.get(0, to_point3_tuple);
    const Point3D p2 = a.get(1, to_point3_tuple);
    const PolygonList regions = extract_polygons(a.raw(2));
    // Each Segment3D the core returns becomes one pair in the Python result.
    return py_segment_pairs(Core(p1, p2, regions));
}

// A named instantiation of split_segment, so that this same body can be registered under another
// name as well; the subtraction variant only appears inside the table.
Ref clip_line_segment_with_polygons(Args& a) { return split_segment<&vardel::clip_line_segment_with_polygons>(a); }

FunctionTable& clipping_functions() {
    // Built once, on the first call, and returned by reference on every call after that.
    static FunctionTable table = {
        def<call<&vardel::clip_line_segment_with_rect, or_none<py_segment>, to_point3_tuple, to_point3_tuple,
                 to_rect_tuple>>("clip_line_segment_with_rect(p1, p2, rect)"),
        def<clip_line_segment_with_polygons>("clip_line_segment_with_polygons(p1, p2, regions)"),
        def<split_segment<&vardel::subtract_polygons_from_line_segment>>(
            "subtract_polygons_from_line_segment(p1, p2, regions)"),
    };
    return table;
}

}  // namespace vardel::py
