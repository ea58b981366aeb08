// vardel.shape.arc
#include <algorithm>
#include <vector>

#include "core/shape/arc.h"
#include "core/types.h"
#include "module/convert.h"
#include "module/shape/arc_inside.h"
#include "module/shape/tables.h"

namespace vardel::py {

static constexpr const char* kArcCommandError =
    "expected a command row or a MockArc-like namedtuple with end, center_offset, clockwise";

// An arc command: a row of floats (read as an arc whatever its type column),
// or else any object with `end`, `center_offset` and `clockwise`.
static CommandRow extract_arc_command(PyObject* obj) {
    if (!PyUnicode_Check(obj)) {
        try {
            const std::vector<double> values = to_float_list(obj);
            CommandRow row{};
            std::copy_n(values.begin(), std::min<size_t>(values.size(), row.size()), row.begin());
            return row;
        } catch (const PyErrorSet&) {
            discard_failed_attempt();  // not a row: try the attributes
        }
    }
    Ref end = Ref::steal_or_null(PyObject_GetAttrString(obj, "end"));
    if (!end) {
        discard_failed_attempt();
        raise_type_error(kArcCommandError);
    }
    const Point3D e = to_point3(end.get());
    Ref offset_obj = Ref::steal(PyObject_GetAttrString(obj, "center_offset"));
    const Point offset = to_point(offset_obj.get());
    Ref clockwise_obj = Ref::steal(PyObject_GetAttrString(obj, "clockwise"));
    const bool clockwise = to_bool(clockwise_obj.get());
    return CommandRow{3.0, e.x, e.y, e.z, offset.x, offset.y, clockwise ? 1.0 : 0.0, 0.0};
}

static Ref py_optional_closest_point(const std::optional<ClosestPoint>& c) {
    return c ? py_closest_point(*c) : py_none();
}

bool arc_inside_polygons_call(Point start, Point end, Point offset, bool clockwise, PyObject* polygons) {
    const PolygonList list = extract_polygons(polygons);
    return vardel::is_arc_inside_polygons(start, end, offset, clockwise, list);
}

static Ref get_arc_bounds(Args& a) {
    const Point start = a.get(0, to_point);
    const Point end = a.get(1, to_point);
    const Point offset = a.get(2, to_point);
    const bool clockwise = a.get(3, to_bool);
    return py_rect(vardel::get_arc_bounds(start, end, offset, clockwise));
}

static Ref get_arc_direction(Args& a) {
    const Point center = a.get(0, to_point);
    const Point start = a.get(1, to_point);
    const Point mouse = a.get(2, to_point);
    return py_bool(vardel::get_arc_direction(center, start, mouse));
}

static Ref get_arc_closest_point(Args& a) {
    const Point3D start = a.get(1, to_point3);
    const double x = a.get(2, to_f64);
    const double y = a.get(3, to_f64);
    const CommandRow row = extract_arc_command(a.raw(0));
    return py_optional_closest_point(vardel::get_arc_closest_point(row, start, x, y));
}

static Ref get_arc_midpoint(Args& a) {
    const Point start = a.get(0, to_point);
    const Point end = a.get(1, to_point);
    const Point center = a.get(2, to_point);
    const bool clockwise = a.get(3, to_bool);
    return py_point(vardel::get_arc_midpoint(start, end, center, clockwise));
}

static Ref get_arc_angles(Args& a) {
    const Point start = a.get(0, to_point);
    const Point end = a.get(1, to_point);
    const Point center = a.get(2, to_point);
    const bool clockwise = a.get(3, to_bool);
    const ArcAngles r = vardel::get_arc_angles(start, end, center, clockwise);
    return py_tuple(py_float(r.start_angle), py_float(r.end_angle), py_float(r.sweep));
}

static Ref does_arc_intersect_rect(Args& a) {
    const Point start = a.get(0, to_point);
    const Point end = a.get(1, to_point);
    const Point center = a.get(2, to_point);
    const bool clockwise = a.get(3, to_bool);
    const Rect rect = a.get(4, to_rect);
    return py_bool(vardel::does_arc_intersect_rect(start, end, center, clockwise, rect));
}

static Ref does_arc_intersect_circle(Args& a) {
    const Point start = a.get(0, to_point);
    const Point end = a.get(1, to_point);
    const Point center = a.get(2, to_point);
    const bool clockwise = a.get(3, to_bool);
    const Point circle_center = a.get(4, to_point);
    const double circle_radius = a.get(5, to_f64);
    return py_bool(vardel::does_arc_intersect_circle(start, end, center, clockwise, circle_center,
                                                     circle_radius));
}

static Ref is_arc_clockwise(Args& a) {
    const Polygon points = a.get(0, to_point_list);
    const Point center = a.get(1, extract_point_2d);
    return py_bool(vardel::is_arc_clockwise(points, center));
}

Ref is_arc_inside_polygons(Args& a) {
    const Point start = a.get(0, to_point);
    const Point end = a.get(1, to_point);
    const Point offset = a.get(2, to_point);
    const bool clockwise = a.get(3, to_bool);
    return py_bool(arc_inside_polygons_call(start, end, offset, clockwise, a.raw(4)));
}

static Ref is_angle_between(Args& a) {
    const double angle = a.get(0, to_f64);
    const double start = a.get(1, to_f64);
    const double end = a.get(2, to_f64);
    const bool clockwise = a.get(3, to_bool);
    return py_bool(vardel::is_angle_between(angle, start, end, clockwise));
}

static Ref normalize_angle(Args& a) {
    const double angle = a.get(0, to_f64);
    return py_float(vardel::normalize_angle(angle));
}

static Ref linearize_arc(Args& a) {
    const Point3D start = a.get(1, to_point3);
    const double resolution = a.get_or(2, to_f64, 0.1);
    const CommandRow row = extract_arc_command(a.raw(0));
    return py_segment_pairs(vardel::linearize_arc(row, start, resolution));
}

static Ref linearize_arc_from_array(Args& a) {
    const std::vector<double> data = a.get(0, to_float_list);
    const Point3D start = a.get(1, to_point3);
    const double max_seg_length = a.get(2, to_f64);
    CommandRow row{};
    std::copy_n(data.begin(), std::min<size_t>(data.size(), row.size()), row.begin());
    return segments_into_rows(vardel::linearize_arc_row(row, start, max_seg_length));
}

FunctionTable& arc_functions() {
    static FunctionTable table = {
        def<get_arc_bounds>("get_arc_bounds(start, end, center, clockwise)"),
        def<get_arc_direction>("get_arc_direction(center, start, mouse)"),
        def<get_arc_closest_point>("get_arc_closest_point(arc_cmd, start_pos, x, y)"),
        def<get_arc_midpoint>("get_arc_midpoint(start, end, center, clockwise)"),
        def<get_arc_angles>("get_arc_angles(start, end, center, clockwise)"),
        def<does_arc_intersect_rect>("does_arc_intersect_rect(arc_start, arc_end, arc_center, clockwise, rect)"),
        def<does_arc_intersect_circle>(
            "does_arc_intersect_circle(arc_start, arc_end, arc_center, clockwise, circle_center, circle_radius)"),
        def<is_arc_clockwise>("is_arc_clockwise(points, center)"),
        def<is_arc_inside_polygons>("is_arc_inside_polygons(arc_start, arc_end, arc_center, clockwise, polygons)"),
        def<is_angle_between>("is_angle_between(angle, start, end, clockwise)"),
        def<normalize_angle>("normalize_angle(angle)"),
        def<linearize_arc>("linearize_arc(arc_cmd, start_point, resolution=0.1)"),
        def<linearize_arc_from_array>("linearize_arc_from_array(data, start_point, max_seg_length)"),
    };
    return table;
}

}  // namespace vardel::py
