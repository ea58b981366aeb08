#include "core/shape/hull_order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <span>
#include <vector>

#include "core/bits.h"
#include "core/interrupt.h"

namespace vardel {

bool hull_point_less(const Point& a, const Point& b) {
    const bool ax_nan = std::isnan(a.x), bx_nan = std::isnan(b.x);
    if (ax_nan != bx_nan) return bx_nan;
    if (!ax_nan && a.x != b.x) return a.x < b.x;
    const bool ay_nan = std::isnan(a.y), by_nan = std::isnan(b.y);
    if (ay_nan != by_nan) return by_nan;
    if (!ay_nan && a.y != b.y) return a.y < b.y;
    return false;
}

namespace {

// Below this many points a comparison sort is faster than the counting passes.
constexpr size_t kCountingFrom = 512;

// An unsigned key that orders a coordinate as the hull's order does: -0.0
// and 0.0 share a key, and every NaN gets the largest (no number reaches it).
inline uint64_t order_key(double v) {
    if (std::isnan(v)) return UINT64_MAX;
    return sort_key(v);
}

inline uint64_t x_key(const Point& p) { return order_key(p.x); }
inline uint64_t y_key(const Point& p) { return order_key(p.y); }

// The comparison as a function object, so that the sorts inline it.
constexpr auto kLess = [](const Point& a, const Point& b) { return hull_point_less(a, b); };

// Stable counting passes order the points by the top 32 bits of their keys'
// distance from the least key, a digit at a time from the lowest, so that
// points gathered far from the origin spread as well as any. Points that
// agree on all these bits (a few neighbours in scattered data) stay in input
// order next to each other and are then sorted among themselves; a column
// of a grid, one x for many points, is counted again by y.
constexpr int kDigitBits = 11;
constexpr int kPasses = 3;  // 33 bits: the top digit has a bit to spare
constexpr size_t kBuckets = size_t{1} << kDigitBits;

// The pass'th digit of a key counted from least, from bit low up.
inline size_t digit(uint64_t key, uint64_t least, int low, int pass) {
    return static_cast<size_t>((key - least) >> (low + pass * kDigitBits)) & (kBuckets - 1);
}

void sort_one_x(std::span<Point> points, std::span<Point> spare);

// Sorts points into the hull's order, Key being the first coordinate that
// can differ (y only among points of one x), using spare, of the same size,
// for the passes. The sorted points end in points or in spare: the span
// returned; the other is left as scratch.
template <uint64_t (*Key)(const Point&)>
std::span<Point> counting_sort(std::span<Point> points, std::span<Point> spare) {
    const size_t n = points.size();
    // One read finds the key range and counts the digits of the top 32 bits
    // of the keys themselves; those serve unless the range is narrow enough
    // to lose more than two bits, and then a second read counts afresh.
    std::vector<std::array<size_t, kBuckets>> counts(kPasses);
    uint64_t least = UINT64_MAX, most = 0;
    for (const Point& p : points) {
        const uint64_t key = Key(p);
        least = std::min(least, key);
        most = std::max(most, key);
        for (int pass = 0; pass < kPasses; ++pass) ++counts[pass][digit(key, 0, 32, pass)];
    }
    count_steps(n);  // each read and pass of many points is a batch of steps
    if (least == most) {
        if constexpr (Key == x_key) {
            sort_one_x(points, spare);
        }  // else every key is the same and input order is the order
        return points;
    }
    // Keys counted from the least keep their order and need fewer bits.
    int low = std::max(0, 63 - std::countl_zero(most - least) - 31);
    if (low >= 30) {
        least = 0;
        low = 32;
    }
    if (low != 32) {
        counts.assign(kPasses, {});
        for (const Point& p : points) {
            const uint64_t key = Key(p);
            for (int pass = 0; pass < kPasses; ++pass) ++counts[pass][digit(key, least, low, pass)];
        }
    }

    Point* from = points.data();
    Point* to = spare.data();
    for (int pass = 0; pass < kPasses; ++pass) {
        std::array<size_t, kBuckets>& slot = counts[pass];
        // A digit every key shares moves nothing.
        if (std::find(slot.begin(), slot.end(), n) != slot.end()) continue;
        size_t sum = 0;
        for (size_t& c : slot) {
            const size_t count = c;
            c = sum;
            sum += count;
        }
        for (size_t j = 0; j < n; ++j) to[slot[digit(Key(from[j]), least, low, pass)]++] = from[j];
        count_steps(n);
        std::swap(from, to);
    }
    const std::span<Point> sorted(from, n);
    const std::span<Point> scratch(to, n);

    for (size_t start = 0; start < n;) {
        const uint64_t top = (Key(sorted[start]) - least) >> low;
        size_t end = start + 1;
        while (end < n && (Key(sorted[end]) - least) >> low == top) ++end;
        const std::span<Point> group = sorted.subspan(start, end - start);
        if (group.size() == 2) {
            if (kLess(group[1], group[0])) std::swap(group[0], group[1]);
        } else if (group.size() > 2) {
            const bool one_x = Key == x_key && std::all_of(group.begin(), group.end(),
                                                           [&](const Point& p) { return x_key(p) == x_key(group[0]); });
            if (one_x) {
                sort_one_x(group, scratch.subspan(start, group.size()));
            } else {
                std::stable_sort(group.begin(), group.end(), kLess);
            }
        }
        start = end;
    }
    return sorted;
}

// Points that share one x are in the hull's order when they are by y.
void sort_one_x(std::span<Point> points, std::span<Point> spare) {
    if (points.size() >= kCountingFrom) {
        const std::span<Point> sorted = counting_sort<y_key>(points, spare);
        if (sorted.data() != points.data()) std::copy(sorted.begin(), sorted.end(), points.begin());
    } else {
        std::stable_sort(points.begin(), points.end(), kLess);
    }
}

}  // namespace

void sort_hull_order(Polygon& points) {
    if (points.size() >= kCountingFrom) {
        Polygon spare(points.size());
        if (counting_sort<x_key>(points, spare).data() != points.data()) points.swap(spare);
    } else {
        std::stable_sort(points.begin(), points.end(), kLess);
    }
}

}  // namespace vardel
