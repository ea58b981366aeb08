// A static index over many rects that finds the ones holding a given rect
// or point, without looking at every rect: a packed tree of boxes (the rects
// sorted into vertical slices by centre x, each slice by centre y, then
// grouped sixteen to a node, level over level).
//
// It only narrows the search: every rect that holds the query is reported,
// and a caller that needs an exact rule applies it to what is reported. A
// NaN bound is stored as the infinite bound on its side, and a comparison
// with a NaN bound of the query never excludes, so a rect or a query with
// NaN bounds is treated as holding or held on that axis, as the library's
// inclusive bounds tests treat it.
//
// Building takes linear time: the sorts are radix sorts on the keys' bits.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "core/interrupt.h"
#include "core/types.h"

namespace vardel {

namespace box_index_detail {

// Whether b holds q, inclusive: none of q.min_x < b.min_x, q.min_y < b.min_y,
// q.max_x > b.max_x, q.max_y > b.max_y holds, so a NaN bound never excludes.
inline bool holds(const Rect& b, const Rect& q) {
    return !(q.min_x < b.min_x || q.min_y < b.min_y || q.max_x > b.max_x || q.max_y > b.max_y);
}

}  // namespace box_index_detail

// The packed tree of boxes.
class BoxTree {
public:
    BoxTree() = default;

    // Entry k is rects[k], reported as ids[k] (k itself when ids is empty).
    explicit BoxTree(std::span<const Rect> rects, std::span<const size_t> ids = {});

    size_t size() const { return ids_.size(); }

    // Calls f(id) for every entry once, in the index's own order, where
    // entries that lie near each other come together: queries made in this
    // order find the nodes they open still in the cache.
    template <class F>
    void for_each_entry(F&& f) const {
        for_each_step(0, ids_.size(), [&](uint64_t k) { f(ids_[k]); });
    }

    // Calls f(id) for every entry whose rect holds q: none of q.min_x <
    // min_x, q.min_y < min_y, q.max_x > max_x, q.max_y > max_y holds. A point
    // is the rect with equal corners. The order is the index's own.
    template <class F>
    void for_each_holding(const Rect& q, F&& f) const {
        const auto test = [&](const Rect& b) { return box_index_detail::holds(b, q); };
        search(test, test, f);
    }

    // Calls f(id) for every entry whose rect lies within q: none of min_x <
    // q.min_x, min_y < q.min_y, max_x > q.max_x, max_y > q.max_y holds (for
    // points, those that q holds). The order is the index's own.
    template <class F>
    void for_each_within(const Rect& q, F&& f) const {
        search(
            [&](const Rect& b) {
                return !(b.max_x < q.min_x || b.max_y < q.min_y || b.min_x > q.max_x || b.min_y > q.max_y);
            },
            [&](const Rect& b) { return box_index_detail::holds(q, b); }, f);
    }

    template <class F>
    void for_each_holding(Point p, F&& f) const {
        for_each_holding(Rect{p.x, p.y, p.x, p.y}, std::forward<F>(f));
    }

private:
    // Children a node. Timed as the tree alone on 200,000 scattered rects,
    // 200,000 of mixed sizes and 3,000 nested squares, 8 and 16 run within
    // the noise of each other; 4 takes 1.4 times as long on the nested
    // squares, 32 1.65 times on the scattered rects.
    static constexpr size_t kFanout = 16;
    // Levels above the entries that a size_t count of entries can need.
    static constexpr size_t kMaxLevels = std::numeric_limits<size_t>::digits / std::countr_zero(kFanout);
    static_assert(std::has_single_bit(kFanout));

    // f(id) for every entry whose rect passes `take`, opening only the nodes
    // whose union box passes `open` (which every node above such an entry
    // must pass).
    template <class Open, class Take, class F>
    void search(Open&& open, Take&& take, F&& f) const {
        if (ids_.empty()) return;
        const size_t top = levels_.size() - 1;
        if (top == 0) {
            if (take(boxes_[0])) f(ids_[0]);
            return;
        }
        if (!open(boxes_[levels_[top]])) return;
        // (level, node) pairs still to open, depth first from the root (the
        // last level's one node). Below a node being opened only its own
        // level's and higher levels' siblings wait, at most kFanout - 1 a
        // level, and a size_t count of entries needs at most kMaxLevels
        // levels above them, so a fixed array holds them all.
        std::array<std::pair<size_t, size_t>, kMaxLevels * kFanout> stack;
        size_t depth = 0;
        stack[depth++] = {top, 0};
        while (depth > 0) {
            const auto [level, node] = stack[--depth];
            const size_t below = levels_[level - 1];
            const size_t size = levels_[level] - below;
            const size_t end = std::min(size, (node + 1) * kFanout);
            count_steps(end - node * kFanout);
            for (size_t c = node * kFanout; c < end; ++c) {
                if (level == 1) {
                    if (take(boxes_[below + c])) f(ids_[c]);
                } else if (open(boxes_[below + c])) {
                    stack[depth++] = {level - 1, c};
                }
            }
        }
    }

    // A sort key (the bits of a centre, ordered as the centres are) beside
    // its entry number.
    struct Keyed {
        uint64_t key;
        uint64_t next_key;  // the key of the next sort
        size_t index;
    };

    static Rect stored(const Rect& r);

    // A sort key only; an infinite extent sorts at 0.
    static double centre(double lo, double hi);

    // Stable least-significant-digit radix sort of the entries by key, a
    // byte a pass; a byte that all keys share takes no pass.
    static void sort_keyed(Keyed* v, size_t n, std::vector<Keyed>& buffer);

    std::vector<Rect> boxes_;  // the entries in tree order, then each level's node boxes
    std::vector<size_t> ids_;  // the entries' ids in tree order
    std::vector<size_t> levels_;  // where each level starts in the boxes (level 0: the entries)
};

// Points, found by the rects that hold them (a NaN coordinate never lies
// within one): the packed tree over the points alone.
class PointIndex {
public:
    // Entry k is points[k].
    explicit PointIndex(std::span<const Point> points);

    // Calls f(id) for every entry within q (inclusive; a NaN bound of q
    // excludes nothing on its side), in the index's own order.
    template <class F>
    void for_each_within(const Rect& q, F&& f) const {
        tree_.for_each_within(q, f);
    }

private:
    BoxTree tree_;
};

}  // namespace vardel
