// Geometry methods that thin or flatten the path in place and return a copy,
// and the conversion of the path into plain polygons.
#include <utility>

#include "core/algo/simplify.h"
#include "core/path/flatten.h"
#include "core/path/polygons.h"
#include "module/convert/convert.h"
#include "module/geometry/bodies.h"
#include "module/geometry/convert.h"
#include "module/geometry/object.h"

namespace vardel::py {

namespace {

// Takes the writer borrow, converts the tolerance, commits the pending rows
// and, with at least `min_rows` rows, replaces them by edit(rows, tolerance);
// returns a new Geometry holding a copy of the edited record.
template <CommandRows (*edit)(const CommandRows&, double), size_t min_rows>
Ref edit_rows_and_copy(Args& a) {
    WriteBorrow self(geometry_object(a.self()));
    const double tolerance = a.get(0, to_f64);
    Geometry& g = self.synced();
    if (g.data.size() >= min_rows) g.data = edit(g.data, tolerance);
    Geometry copy = g;
    return wrap_geometry(std::move(copy));
}

}  // namespace

Ref geometry_simplify(Args& a) { return edit_rows_and_copy<&vardel::simplify_rows, 3>(a); }
Ref geometry_linearize(Args& a) { return edit_rows_and_copy<&vardel::linearize, 1>(a); }

// Self is only read: the polygons come from a copy.
Ref geometry_to_polygons(Args& a) {
    ReadBorrow self(geometry_object(a.self()));
    const double tolerance = a.get(0, to_f64);
    return py_polygon_list(vardel::to_polygons(self.record(), tolerance));
}

}  // namespace vardel::py
