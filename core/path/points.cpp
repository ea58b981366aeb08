/*
 * Implements three tests on point lists: a per-coordinate tolerance comparison, the turn direction
 * at the second of the first three points, and duplicate removal. remove_duplicates hashes every
 * point without NaN under the process hash key, has match_first_equal fill `first` for each index,
 * and keeps a point whose entry is kNoEqual or its own index.
 */
#include "core/path/points.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/interrupt.h"
#include "core/path/first_equal.h"
#include "core/path/keyed_hash.h"

namespace vardel {

bool are_points_equal(Point3D p1, Point3D p2, double tolerance) {
    return !(std::fabs(p1.x - p2.x) > tolerance || std::fabs(p1.y - p2.y) > tolerance ||
             std::fabs(p1.z - p2.z) > tolerance);
}

bool is_clockwise(const Polygon& points) {
    if (points.size() < 3) return false;
    const Point p0 = points[0], p1 = points[1], p2 = points[2];
    // Compares the two products of the cross product, so p0 (0,0), p1 (0,1), p2 (1,1) gives 1 > 0
    // and true: up, then right.
    return (p2.x - p1.x) * (p1.y - p0.y) > (p2.y - p1.y) * (p1.x - p0.x);
}

namespace {

// The hash of a point's bits, -0.0 read as 0.0.
uint64_t point_hash(Point p, HashKey key) {
    KeyedHash h(key);
    h.add(p.x);
    h.add(p.y);
    return h.finish();
}

}  // namespace

Polygon remove_duplicates(const Polygon& points) {
    const size_t n = points.size();
    // A point holding NaN equals nothing and is always kept: it gets no entry.
    std::vector<HashedItem<Point>> entries;
    entries.reserve(n);
    const HashKey key = process_hash_key();
    for_each_step(0, n, [&](uint64_t k) {
        const Point p = points[k];
        if (!(std::isnan(p.x) || std::isnan(p.y))) entries.push_back(HashedItem<Point>{point_hash(p, key), k, p});
    });
    std::vector<size_t> first(n, kNoEqual);
    match_first_equal(
        entries, n, kFirstEqualPartSize, [](Point a, Point b) { return a.x == b.x && a.y == b.y; }, first);
    // Frees the hashed entries before the kept list is built.
    entries = {};
    Polygon kept;
    for_each_step(0, n, [&](uint64_t k) {
        if (first[k] == kNoEqual || first[k] == k) kept.push_back(points[k]);
    });
    return kept;
}

}  // namespace vardel
