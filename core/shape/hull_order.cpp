#include "core/shape/hull_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <vector>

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

// An unsigned key that orders x as the hull's order does: -0.0 and 0.0
// share a key, and every NaN gets the largest (no number reaches it).
inline uint64_t x_key(const Point& p) {
    double v = p.x;
    if (std::isnan(v)) return UINT64_MAX;
    if (v == 0.0) v = 0.0;
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    return bits >> 63 ? ~bits : bits | (uint64_t{1} << 63);
}

// Stable counting passes order the points by the top 32 bits of their x
// keys' distance from the least key, a digit at a time from the lowest, so
// that points gathered far from the origin spread as well as any. Points
// that agree on all these bits (a few neighbours in scattered data, whole
// columns in a grid) stay in input order next to each other and are then
// sorted among themselves.
constexpr int kDigitBits = 11;
constexpr int kPasses = 3;  // 33 bits: the top digit has a bit to spare
constexpr size_t kBuckets = size_t{1} << kDigitBits;

// The comparison as a function object, so that the sorts inline it.
constexpr auto kLess = [](const Point& a, const Point& b) { return hull_point_less(a, b); };

void counting_sort(Polygon& points) {
    const size_t n = points.size();
    uint64_t least = UINT64_MAX, most = 0;
    for (const Point& p : points) {
        const uint64_t key = x_key(p);
        least = std::min(least, key);
        most = std::max(most, key);
    }
    if (least == most) {  // one x for all: the order is by y alone
        std::stable_sort(points.begin(), points.end(), kLess);
        return;
    }
    // Keys counted from the least keep their order and need fewer bits.
    const int low = std::max(0, 63 - std::countl_zero(most - least) - 31);
    auto digit = [least, low](uint64_t key, int pass) {
        return static_cast<size_t>((key - least) >> (low + pass * kDigitBits)) & (kBuckets - 1);
    };

    std::vector<std::array<size_t, kBuckets>> counts(kPasses);
    for (const Point& p : points) {
        const uint64_t key = x_key(p);
        for (int pass = 0; pass < kPasses; ++pass) ++counts[pass][digit(key, pass)];
    }

    Polygon spare(n);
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
        for (size_t j = 0; j < n; ++j) to[slot[digit(x_key(from[j]), pass)]++] = from[j];
        std::swap(from, to);
    }
    if (from != points.data()) points.swap(spare);

    for (size_t start = 0; start < n;) {
        const uint64_t top = (x_key(points[start]) - least) >> low;
        size_t end = start + 1;
        while (end < n && (x_key(points[end]) - least) >> low == top) ++end;
        if (end - start == 2) {
            if (kLess(points[start + 1], points[start])) std::swap(points[start], points[start + 1]);
        } else if (end - start > 2) {
            std::stable_sort(points.begin() + static_cast<ptrdiff_t>(start),
                             points.begin() + static_cast<ptrdiff_t>(end), kLess);
        }
        start = end;
    }
}

}  // namespace

void sort_hull_order(Polygon& points) {
    if (points.size() >= kCountingFrom) {
        counting_sort(points);
    } else {
        std::stable_sort(points.begin(), points.end(), kLess);
    }
}

}  // namespace vardel
