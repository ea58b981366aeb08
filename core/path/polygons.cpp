#include "core/path/polygons.h"

#include <optional>
#include <utility>

#include "core/path/flatten.h"
#include "core/shape/polygon_ops.h"

namespace vardel {

PolygonList to_polygons(Geometry geometry, double tolerance) {
    geometry.sync_to_data();
    if (!geometry.data.empty()) geometry.data = linearize(geometry.data, tolerance);
    PolygonList out;
    for (const Polygon3D& run : geometry.segments()) {
        if (run.size() < 3) continue;
        Polygon polygon;
        polygon.reserve(run.size());
        for (const Point3D& p : run) polygon.push_back({p.x, p.y});
        std::optional<Polygon> cleaned = clean_polygon(polygon, tolerance * 0.01);
        out.push_back(cleaned ? std::move(*cleaned) : std::move(polygon));
    }
    return out;
}

}  // namespace vardel
