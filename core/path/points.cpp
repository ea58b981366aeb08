#include "core/path/points.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/error.h"
#include "core/interrupt.h"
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

namespace {

// The hash of a point's bits, -0.0 read as 0.0.
uint64_t point_hash(Point p) {
    SipHash13 h(0, 0);
    h.write_u64_le(equality_bits(p.x));
    h.write_u64_le(equality_bits(p.y));
    return h.finish();
}

// A point without NaN with its hash and its position in the input, so that
// a part is read from its own entries alone.
struct Hashed {
    uint64_t hash;
    size_t index;
    double x, y;
};

// Points per part: each part's table stays in the cache.
constexpr size_t kPartSize = 2048;

}  // namespace

// The points are dealt by the top bits of their hashes into parts of about
// kPartSize, each part keeping input order, so that equal points meet in one
// part; each part is then deduplicated through a small table of its own,
// which the cache holds, and the kept points are gathered in input order.
Polygon remove_duplicates(const Polygon& points) {
    const size_t n = points.size();
    // A part's table numbers its points in 32 bits.
    if (n >= UINT32_MAX) throw TooLarge("too many entries for one hash table");
    unsigned part_bits = 0;
    while (part_bits < 32 && (n >> part_bits) > kPartSize) ++part_bits;
    const size_t parts = size_t{1} << part_bits;
    const auto part_of = [&](uint64_t hash) { return part_bits == 0 ? size_t{0} : static_cast<size_t>(hash >> (64 - part_bits)); };

    // keep[k]: whether point k is the first of its value (a point holding
    // NaN equals nothing and is always kept).
    std::vector<uint8_t> keep(n, 1);
    const std::unique_ptr<uint64_t[]> hashes(new uint64_t[n]);  // written before it is read
    std::vector<size_t> part_start(parts + 1, 0);
    for_each_step(0, n, [&](uint64_t k) {
        const Point p = points[k];
        if (std::isnan(p.x) || std::isnan(p.y)) return;
        hashes[k] = point_hash(p);
        ++part_start[part_of(hashes[k]) + 1];
    });
    for (size_t q = 0; q < parts; ++q) part_start[q + 1] += part_start[q];
    std::unique_ptr<Hashed[]> dealt(new Hashed[part_start[parts]]);  // each entry written once
    {
        std::vector<size_t> next(part_start.begin(), part_start.end() - 1);
        for_each_step(0, n, [&](uint64_t k) {
            const Point p = points[k];
            if (std::isnan(p.x) || std::isnan(p.y)) return;
            dealt[next[part_of(hashes[k])]++] = Hashed{hashes[k], static_cast<size_t>(k), p.x, p.y};
        });
    }

    // Within a part, in input order: a point equal to one already kept
    // there is a repeat. The table holds the part's kept points by hash.
    std::vector<uint32_t> table;
    constexpr uint32_t kEmpty = UINT32_MAX;
    for (size_t q = 0; q < parts; ++q) {
        const size_t begin = part_start[q], end = part_start[q + 1];
        size_t slots = 16;
        while (slots < 2 * (end - begin)) slots *= 2;
        table.assign(slots, kEmpty);
        const size_t mask = slots - 1;
        for (size_t e = begin; e < end; ++e) {
            const Hashed& h = dealt[e];
            size_t s = static_cast<size_t>(h.hash) & mask;
            for (; table[s] != kEmpty; s = (s + 1) & mask) {
                const Hashed& other = dealt[begin + table[s]];
                if (other.hash == h.hash && other.x == h.x && other.y == h.y) break;
            }
            if (table[s] == kEmpty) {
                table[s] = static_cast<uint32_t>(e - begin);
            } else {
                keep[h.index] = 0;
            }
        }
        count_steps(end - begin);
    }
    dealt.reset();

    size_t count = 0;
    for (uint8_t k : keep) count += k;
    Polygon kept;
    kept.reserve(count);
    for_each_step(0, n, [&](uint64_t k) {
        if (keep[k]) kept.push_back(points[k]);
    });
    return kept;
}

}  // namespace vardel
