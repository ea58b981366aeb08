// Geometry methods that refit the path in place and return a copy of it.
// Each takes the writer borrow, converts its arguments, commits the pending
// rows and, when there are rows, replaces them by the fitted ones.
#include <utility>

#include "core/algo/fitting.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"
#include "module/geometry/bodies.h"
#include "module/geometry/convert.h"
#include "module/geometry/object.h"

namespace vardel::py {

namespace {

// The refitted record, copied while the borrow is held.
Geometry refit(const WriteBorrow& self, double tolerance, bool beziers, bool arcs) {
    Geometry& g = self.synced();
    if (!g.data.empty()) g.data = vardel::fit_curves(g.data, tolerance, beziers, arcs);
    return g;
}

}  // namespace

// on_progress may be any object; it is held for the call and never called.
Ref geometry_fit_curves(Args& a) {
    Geometry copy;
    {
        WriteBorrow self(geometry_object(a.self()));
        const double tolerance = a.get(0, to_f64);
        const bool beziers = a.get(1, to_bool);
        const bool arcs = a.get(2, to_bool);
        copy = refit(self, tolerance, beziers, arcs);
    }
    return wrap_geometry(std::move(copy));
}

Ref geometry_fit_arcs(Args& a) {
    Geometry copy;
    {
        WriteBorrow self(geometry_object(a.self()));
        const double tolerance = a.get(0, to_f64);
        copy = refit(self, tolerance, false, true);
    }
    return wrap_geometry(std::move(copy));
}

}  // namespace vardel::py
