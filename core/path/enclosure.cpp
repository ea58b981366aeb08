#include "core/path/enclosure.h"

#include "core/path/analysis.h"
#include "core/path/contours.h"
#include "core/path/intersections.h"
#include "core/path/nesting.h"
#include "core/path/queries.h"
#include "core/shape/polygon.h"
#include "core/tolerance.h"

namespace vardel {

bool encloses(const Geometry& container, const Geometry& content) {
    if (container.data.empty() && container.pending_data.empty()) return false;
    if (content.data.empty() && content.pending_data.empty()) return false;
    const Rect outer = geometry_rect(container);
    const Rect inner = geometry_rect(content);
    // Written so that a NaN bound fails.
    if (!(inner.min_x >= outer.min_x && inner.min_y >= outer.min_y && outer.max_x >= inner.max_x &&
          outer.max_y >= inner.max_y)) {
        return false;
    }
    if (find_any_intersection(container.data, content.data, false, false)) return false;
    const std::vector<Polygon3D> runs = content.segments();
    if (runs.empty() || runs.front().empty()) return false;
    const Point3D probe = runs.front().front();

    int64_t count = 0;
    for (const ValidContour& c : get_valid_contours_data(split_into_contours(container))) {
        if (!c.is_closed) continue;
        if (!point_in_polygon(probe.x, probe.y, c.vertices)) continue;
        const double a = get_subpath_area(c.geo.data, 0);
        if (a > kZero) {
            ++count;
        } else if (a < -kZero) {
            --count;
        }
    }
    return count > 0;
}

}  // namespace vardel
