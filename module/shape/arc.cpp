// vardel.shape.arc
#include <algorithm>
#include <vector>

#include "core/command.h"
#include "core/shape/arc.h"
#include "core/types.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/shape/arc_inside.h"
#include "module/shape/tables.h"

namespace vardel::py {

// Raised only when the object has no `end` attribute; a missing `center_offset` or `clockwise`
// surfaces its own error instead.
static constexpr const char* kArcCommandError =
    "expected a command row or a MockArc-like namedtuple with end, center_offset, clockwise";

// An arc command: a row of floats (read as an arc whatever its type column),
// or else any object with `end`, `center_offset` and `clockwise`.
static CommandRow extract_arc_command(PyObject* obj) {
    // A str is never tried as a row and goes straight to the attribute lookup.
    if (!PyUnicode_Check(obj)) {
        try {
            return to_command_row(obj);
        } catch (const PyErrorSet&) {
            discard_failed_attempt();  // not a row: try the attributes
        }
    }
    // steal_or_null lets a missing `end` be caught here, so its pending error can be dropped and
    // replaced by the fixed message; the two later attributes use Ref::steal and get no such
    // replacement.
    Ref end = Ref::steal_or_null(PyObject_GetAttrString(obj, "end"));
    if (!end) {
        discard_failed_attempt();
        raise_type_error(kArcCommandError);
    }
    const Point3D e = to_point3_tuple(end.get());
    Ref offset_obj = Ref::steal(PyObject_GetAttrString(obj, "center_offset"));
    const Point offset = to_point_tuple(offset_obj.get());
    Ref clockwise_obj = Ref::steal(PyObject_GetAttrString(obj, "clockwise"));
    const bool clockwise = to_bool(clockwise_obj.get());
    // Row layout: type, end x, y, z, centre offset x, y, clockwise as 1.0 or 0.0, then 0.0. For
    // example, end (1, 2, 0), offset (3, 4) and clockwise give {CMD_TYPE_ARC, 1, 2, 0, 3, 4, 1,
    // 0}.
    return CommandRow{CMD_TYPE_ARC, e.x, e.y, e.z, offset.x, offset.y, clockwise ? 1.0 : 0.0, 0.0};
}

// Angles as a tuple in the order start, end, sweep.
static Ref py_arc_angles(const ArcAngles& r) {
    return py_tuple(py_float(r.start_angle), py_float(r.end_angle), py_float(r.sweep));
}

// Polygons are extracted only here, after the caller has converted the four arc values, so a bad
// `polygons` is reported after any bad arc value.
bool arc_inside_polygons_call(Point start, Point end, Point offset, bool clockwise, PyObject* polygons) {
    const PolygonList list = extract_polygons(polygons);
    return vardel::is_arc_inside_polygons(start, end, offset, clockwise, list);
}

// The arc at position 0 is read last, after start, x and y, so those arguments' errors come first.
// An empty core result comes back as None through or_none.
static Ref get_arc_closest_point(Args& a) {
    const Point3D start = a.get(1, to_point3_tuple);
    const double x = a.get(2, to_f64);
    const double y = a.get(3, to_f64);
    const CommandRow row = extract_arc_command(a.raw(0));
    return or_none<py_closest_point>(vardel::get_arc_closest_point(row, start, x, y));
}

// The third argument is handed on as an offset from start: for start (1, 1) and arc_center (2, 0),
// the arc tested has its centre at (3, 1).
Ref is_arc_inside_polygons(Args& a) {
    const Point start = a.get(0, to_point_tuple);
    const Point end = a.get(1, to_point_tuple);
    const Point offset = a.get(2, to_point_tuple);
    const bool clockwise = a.get(3, to_bool);
    return py_bool(arc_inside_polygons_call(start, end, offset, clockwise, a.raw(4)));
}

// As in get_arc_closest_point, the arc row is extracted after start and resolution have been
// converted.
static Ref linearize_arc(Args& a) {
    const Point3D start = a.get(1, to_point3_tuple);
    const double resolution = a.get(2, to_f64);
    const CommandRow row = extract_arc_command(a.raw(0));
    return py_segment_pairs(vardel::linearize_arc(row, start, resolution));
}

// Built once on first use and returned by reference. Each entry pairs a body, direct or generated
// by call<> from its converters, with its Python signature text.
FunctionTable& arc_functions() {
    static FunctionTable table = {
        def<call<&vardel::get_arc_bounds, py_rect, to_point_tuple, to_point_tuple, to_point_tuple, to_bool>>(
            "get_arc_bounds(start, end, center, clockwise)"),
        def<call<&vardel::get_arc_direction, py_bool, to_point_tuple, to_point_tuple, to_point_tuple>>(
            "get_arc_direction(center, start, mouse)"),
        def<get_arc_closest_point>("get_arc_closest_point(arc_cmd, start_pos, x, y)"),
        def<call<&vardel::get_arc_midpoint, py_point, to_point_tuple, to_point_tuple, to_point_tuple, to_bool>>(
            "get_arc_midpoint(start, end, center, clockwise)"),
        def<call<&vardel::get_arc_angles, py_arc_angles, to_point_tuple, to_point_tuple, to_point_tuple, to_bool>>(
            "get_arc_angles(start, end, center, clockwise)"),
        def<call<&vardel::does_arc_intersect_rect, py_bool, to_point_tuple, to_point_tuple, to_point_tuple, to_bool,
                 to_rect_tuple>>("does_arc_intersect_rect(arc_start, arc_end, arc_center, clockwise, rect)"),
        def<call<&vardel::does_arc_intersect_circle, py_bool, to_point_tuple, to_point_tuple, to_point_tuple, to_bool,
                 to_point_tuple, to_f64>>(
            "does_arc_intersect_circle(arc_start, arc_end, arc_center, clockwise, circle_center, circle_radius)"),
        def<call<&vardel::is_arc_clockwise, py_bool, extract_point_list, extract_point_2d>>(
            "is_arc_clockwise(points, center)"),
        def<is_arc_inside_polygons>("is_arc_inside_polygons(arc_start, arc_end, arc_center, clockwise, polygons)"),
        def<call<&vardel::is_angle_between, py_bool, to_f64, to_f64, to_f64, to_bool>>(
            "is_angle_between(angle, start, end, clockwise)"),
        def<call<&vardel::normalize_angle, py_float, to_f64>>("normalize_angle(angle)"),
        def<linearize_arc>("linearize_arc(arc_cmd, start_point, resolution=0.1)"),
        def<call<&vardel::linearize_arc_row, segments_into_rows, to_command_row, to_point3_tuple, to_f64>>(
            "linearize_arc_from_array(data, start_point, max_seg_length)"),
    };
    return table;
}

}  // namespace vardel::py
