/*
 * Turns a geometry record's committed and pending rows into flattened, cleaned polygons, one per
 * linearized run.
 */
#include "core/path/polygons.h"

#include <optional>
#include <utility>

#include "core/path/flatten.h"
#include "core/shape/polygon_ops.h"

namespace vardel {

PolygonList to_polygons(const Geometry& geometry, double tolerance) {
    // The pending rows are committed into a copy only when there are some.
    CommandRows joined;
    // Reads the record's data in place, so a record with no pending rows is never copied.
    const CommandRows* rows = &geometry.data;
    if (!geometry.pending_data.empty()) {
        joined.reserve(geometry.data.size() + geometry.pending_data.size());
        joined.insert(joined.end(), geometry.data.begin(), geometry.data.end());
        joined.insert(joined.end(), geometry.pending_data.begin(), geometry.pending_data.end());
        rows = &joined;
    }
    PolygonList out;
    for_each_linearized_run(*rows, tolerance, [&](const Polygon& run) {
        if (run.size() < 3) return;
        // With tolerance 0.5, for example, the run is cleaned at 0.005.
        std::optional<Polygon> cleaned = clean_polygon(run, tolerance * 0.01);
        out.push_back(cleaned ? std::move(*cleaned) : run);
    });
    return out;
}

}  // namespace vardel
