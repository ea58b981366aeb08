#include "core/path/points.h"

#include <cmath>

#include "core/interrupt.h"
#include "core/path/hash_chains.h"
#include "core/path/siphash.h"

namespace vardel {

bool are_points_equal(Point3D p1, Point3D p2, double tolerance) {
    return !(std::fabs(p1.x - p2.x) > tolerance || std::fabs(p1.y - p2.y) > tolerance ||
             std::fabs(p1.z - p2.z) > tolerance);
}

bool is_clockwise(const Polygon& points) {
    if (points.size() < 3) return false;
    const Point p0 = points[0], p1 = points[1], p2 = points[2];
    return (p2.x - p1.x) * (p1.y - p0.y) > (p2.y - p1.y) * (p1.x - p0.x);
}

Polygon remove_duplicates(const Polygon& points) {
    Polygon kept;
    Polygon distinct;                // the kept points that hold no NaN
    HashChains seen(points.size());  // the entries of distinct by the hash of their bits
    for_each_step(0, points.size(), [&](uint64_t k) {
        const Point p = points[k];
        if (std::isnan(p.x) || std::isnan(p.y)) {
            kept.push_back(p);  // equal to nothing
            return;
        }
        SipHash13 h(0, 0);
        h.write_u64_le(equality_bits(p.x));
        h.write_u64_le(equality_bits(p.y));
        const uint64_t hash = h.finish();
        for (size_t i = seen.first(hash); i != HashChains::kNone; i = seen.next(i)) {
            if (distinct[i].x == p.x && distinct[i].y == p.y) return;
        }
        seen.add(hash);
        distinct.push_back(p);
        kept.push_back(p);
    });
    return kept;
}

}  // namespace vardel
