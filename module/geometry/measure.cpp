// Geometry methods that measure the path. Each takes the writer borrow,
// converts its arguments, commits the pending rows and measures the data rows.
#include "core/path/analysis.h"
#include "core/path/queries.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/convert/results.h"
#include "module/geometry/bodies.h"
#include "module/geometry/object.h"

namespace vardel::py {

namespace {

// WriteBorrow's move constructor nulls the source, so only the borrow the caller ends up holding
// releases the counter; a conflict raises RuntimeError "Already borrowed", the default.
WriteBorrow borrow_self(Args& a) { return WriteBorrow(geometry_object(a.self())); }

}  // namespace

Ref geometry_area(Args& a) {
    WriteBorrow self = borrow_self(a);
    // synced() commits the pending rows into self before measuring, so even this query changes the
    // stored record.
    return py_float(vardel::geometry_area(self.synced()));
}

Ref geometry_distance(Args& a) {
    WriteBorrow self = borrow_self(a);
    return py_float(vardel::geometry_distance(self.synced()));
}

Ref geometry_rect(Args& a) {
    WriteBorrow self = borrow_self(a);
    return py_rect(vardel::geometry_rect(self.synced()));
}

Ref geometry_is_closed(Args& a) {
    WriteBorrow self = borrow_self(a);
    // The tolerance is converted after the borrow is taken, so a conversion that reaches self from
    // Python code finds it borrowed.
    const double tolerance = a.get(0, to_f64);
    return py_bool(self.synced().is_closed(tolerance));
}

Ref geometry_segments(Args& a) {
    WriteBorrow self = borrow_self(a);
    // Each run from segments() becomes its own list of 3-D points, giving a list of lists.
    return py_list(self.synced().segments(), [](const Polygon3D& run) { return py_list(run, py_point3); });
}

Ref geometry_find_closest_point(Args& a) {
    WriteBorrow self = borrow_self(a);
    const double x = a.get(0, to_f64);
    const double y = a.get(1, to_f64);
    return or_none<py_path_closest_point>(vardel::find_closest_point(self.synced().data, x, y));
}

Ref geometry_get_point_and_tangent_at(Args& a) {
    WriteBorrow self = borrow_self(a);
    const uint64_t index = a.get(0, to_u64);
    const double t = a.get(1, to_f64);
    return or_none<py_point_tangent>(vardel::get_point_and_tangent_at(self.synced().data, index, t));
}

// Unlike the tangent, an index beyond a non-empty path is an internal error.
Ref geometry_get_outward_normal_at(Args& a) {
    WriteBorrow self = borrow_self(a);
    const uint64_t index = a.get(0, to_u64);
    const double t = a.get(1, to_f64);
    const Geometry& g = self.synced();
    // An empty path gives None whatever index and t are, so the core routine is only asked about
    // paths with at least one row.
    if (g.data.empty()) return py_none();
    return or_none<py_point>(vardel::get_outward_normal_at(g.data, index, t));
}

}  // namespace vardel::py
