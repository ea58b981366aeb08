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
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "core/interrupt.h"
#include "core/types.h"

namespace vardel {

class BoundsIndex {
public:
    BoundsIndex() = default;

    // Entry k is rects[k], reported as ids[k] (k itself when ids is empty).
    explicit BoundsIndex(std::span<const Rect> rects, std::span<const size_t> ids = {}) {
        const size_t n = rects.size();
        std::vector<size_t> order(n);
        std::vector<Rect> boxes(n);
        std::vector<double> cx(n), cy(n);
        for (size_t k = 0; k < n; ++k) {
            order[k] = k;
            boxes[k] = stored(rects[k]);
            cx[k] = centre(boxes[k].min_x, boxes[k].max_x);
            cy[k] = centre(boxes[k].min_y, boxes[k].max_y);
        }
        // Slices of about sqrt(n / kFanout) nodes each keep the nodes square.
        const auto by = [&](const std::vector<double>& key) {
            return [&key](size_t l, size_t r) { return key[l] < key[r] || (key[l] == key[r] && l < r); };
        };
        std::sort(order.begin(), order.end(), by(cx));
        const size_t nodes = (n + kFanout - 1) / kFanout;
        size_t per_slice = kFanout;
        while (per_slice / kFanout * (per_slice / kFanout) < nodes) per_slice *= 2;
        for (size_t s = 0; s < n; s += per_slice) {
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(s),
                      order.begin() + static_cast<std::ptrdiff_t>(std::min(n, s + per_slice)), by(cy));
        }
        count_steps(n);

        boxes_.reserve(n + n / (kFanout - 1) + 1);
        ids_.reserve(n);
        for (size_t k : order) {
            boxes_.push_back(boxes[k]);
            ids_.push_back(ids.empty() ? k : ids[k]);
        }
        // Each level above holds the union boxes of runs of kFanout below.
        levels_.push_back(0);
        for (size_t size = n; size > 1;) {
            const size_t below = levels_.back();
            levels_.push_back(boxes_.size());
            for (size_t k = 0; k < size; k += kFanout) {
                Rect u = boxes_[below + k];
                for (size_t c = k + 1; c < std::min(size, k + kFanout); ++c) widen(u, boxes_[below + c]);
                boxes_.push_back(u);
            }
            size = boxes_.size() - levels_.back();
        }
    }

    // Calls f(id) for every entry whose rect holds q: none of q.min_x <
    // min_x, q.min_y < min_y, q.max_x > max_x, q.max_y > max_y holds. A point
    // is the rect with equal corners. The order is the index's own.
    template <class F>
    void for_each_holding(const Rect& q, F&& f) const {
        if (ids_.empty()) return;
        const size_t top = levels_.size() - 1;
        if (top == 0) {
            if (holds(boxes_[0], q)) f(ids_[0]);
            return;
        }
        if (!holds(boxes_[levels_[top]], q)) return;
        // (level, node) pairs still to open, depth first from the root (the
        // last level's one node). Below a node being opened only its own
        // level's and higher levels' siblings wait, at most kFanout - 1 a
        // level, and a size_t count of entries needs at most 16 levels above
        // them, so a fixed array holds them all.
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
                if (!holds(boxes_[below + c], q)) continue;
                if (level == 1) {
                    f(ids_[c]);
                } else {
                    stack[depth++] = {level - 1, c};
                }
            }
        }
    }

    template <class F>
    void for_each_holding(Point p, F&& f) const {
        for_each_holding(Rect{p.x, p.y, p.x, p.y}, std::forward<F>(f));
    }

private:
    static constexpr size_t kFanout = 16;
    static constexpr size_t kMaxLevels = 16;

    static bool holds(const Rect& b, const Rect& q) {
        return !(q.min_x < b.min_x || q.min_y < b.min_y || q.max_x > b.max_x || q.max_y > b.max_y);
    }

    static Rect stored(const Rect& r) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return Rect{std::isnan(r.min_x) ? -inf : r.min_x, std::isnan(r.min_y) ? -inf : r.min_y,
                    std::isnan(r.max_x) ? inf : r.max_x, std::isnan(r.max_y) ? inf : r.max_y};
    }

    // A sort key only; an infinite extent sorts at 0.
    static double centre(double lo, double hi) {
        const double c = 0.5 * lo + 0.5 * hi;
        return std::isnan(c) ? 0.0 : c;
    }

    static void widen(Rect& u, const Rect& b) {
        u.min_x = std::min(u.min_x, b.min_x);
        u.min_y = std::min(u.min_y, b.min_y);
        u.max_x = std::max(u.max_x, b.max_x);
        u.max_y = std::max(u.max_y, b.max_y);
    }

    std::vector<Rect> boxes_;    // the entries in tree order, then each level's node boxes
    std::vector<size_t> ids_;    // the entries' ids in tree order
    std::vector<size_t> levels_; // where each level starts in boxes_ (level 0: the entries)
};

}  // namespace vardel
