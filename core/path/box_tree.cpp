/*
 * Builds the packed tree once from its rects. NaN bounds become infinite ones, entries are
 * radix-sorted by centre x, cut into slices and each slice sorted by centre y, then stored in that
 * order beside their ids. Union boxes of sixteen are then stacked level over level up to a single
 * root. PointIndex drops points with a NaN coordinate and keeps each point's input index as its
 * id.
 */
#include "core/path/box_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/bits.h"

namespace vardel {

BoxTree::BoxTree(std::span<const Rect> rects, std::span<const size_t> ids) {
    const size_t n = rects.size();
    // The entries sorted by centre x, then each slice by centre y; the
    // order among equal keys is the sorts' own (they are stable).
    std::vector<Keyed> keyed(n), buffer;
    for (size_t k = 0; k < n; ++k) {
        const Rect b = stored(rects[k]);
        keyed[k] = Keyed{sort_key(centre(b.min_x, b.max_x)), sort_key(centre(b.min_y, b.max_y)), k};
    }
    sort_keyed(keyed.data(), n, buffer);
    // Slices of about sqrt(n / kFanout) nodes each keep the nodes square.
    const size_t nodes = (n + kFanout - 1) / kFanout;
    size_t per_slice = kFanout;
    while (per_slice / kFanout * (per_slice / kFanout) < nodes) per_slice *= 2;
    // The y keys, computed beside the x keys, become the keys of the slice sorts.
    for (Keyed& e : keyed) e.key = e.next_key;
    for (size_t s = 0; s < n; s += per_slice) sort_keyed(keyed.data() + s, std::min(n - s, per_slice), buffer);
    buffer = {};
    count_steps(n);

    // Room for the entries and every level above them, each about a sixteenth of the one below.
    boxes_.reserve(n + n / (kFanout - 1) + 1);
    ids_.reserve(n);
    for (const Keyed& e : keyed) {
        boxes_.push_back(stored(rects[e.index]));
        ids_.push_back(ids.empty() ? e.index : ids[e.index]);
    }
    count_steps(n);
    keyed = {};
    // Each level above holds the union boxes of runs of kFanout below.
    levels_.push_back(0);
    // With n = 40, level 1 holds 3 nodes and level 2 the one root, where the loop stops.
    for (size_t size = n; size > 1;) {
        const size_t below = levels_.back();
        levels_.push_back(boxes_.size());
        for (size_t k = 0; k < size; k += kFanout) {
            Rect u = boxes_[below + k];
            for (size_t c = k + 1; c < std::min(size, k + kFanout); ++c) u = rect_union(u, boxes_[below + c]);
            boxes_.push_back(u);
        }
        count_steps(size);
        size = boxes_.size() - levels_.back();
    }
}

Rect BoxTree::stored(const Rect& r) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return Rect{std::isnan(r.min_x) ? -inf : r.min_x, std::isnan(r.min_y) ? -inf : r.min_y,
                std::isnan(r.max_x) ? inf : r.max_x, std::isnan(r.max_y) ? inf : r.max_y};
}

double BoxTree::centre(double lo, double hi) {
    // Halving each end first keeps huge finite bounds from overflowing; opposite infinities give
    // NaN, sorted as 0.
    const double c = 0.5 * lo + 0.5 * hi;
    return std::isnan(c) ? 0.0 : c;
}

void BoxTree::sort_keyed(Keyed* v, size_t n, std::vector<Keyed>& buffer) {
    if (n < 2) return;
    // Short runs sort faster by comparison than by eight counting passes.
    if (n <= 32) {
        std::stable_sort(v, v + n, [](const Keyed& l, const Keyed& r) { return l.key < r.key; });
        return;
    }
    uint64_t differ = 0;
    // The bits in which any key differs from the first; bytes clear here are skipped.
    for (size_t k = 1; k < n; ++k) differ |= v[k].key ^ v[0].key;
    count_steps(n);
    if (differ == 0) return;
    if (buffer.size() < n) buffer.resize(n);
    Keyed* from = v;
    Keyed* to = buffer.data();
    for (unsigned shift = 0; shift < 64; shift += 8) {
        if (((differ >> shift) & 0xff) == 0) continue;
        std::array<size_t, 256> c{};
        for (size_t k = 0; k < n; ++k) ++c[(from[k].key >> shift) & 0xff];
        size_t sum = 0;
        // Turns the counts into each byte value's first output position.
        for (size_t& slot : c) sum += std::exchange(slot, sum);
        for (size_t k = 0; k < n; ++k) to[c[(from[k].key >> shift) & 0xff]++] = from[k];
        std::swap(from, to);
        count_steps(n);
    }
    // After an odd number of passes the sorted entries sit in the buffer.
    if (from != v) std::copy(from, from + n, v);
}

PointIndex::PointIndex(std::span<const Point> points) {
    std::vector<Rect> rects;
    std::vector<size_t> ids;
    for (size_t k = 0; k < points.size(); ++k) {
        const Point p = points[k];
        if (std::isnan(p.x) || std::isnan(p.y)) continue;
        rects.push_back(Rect{p.x, p.y, p.x, p.y});
        ids.push_back(k);
    }
    count_steps(points.size());
    tree_ = BoxTree(rects, ids);
}

}  // namespace vardel
