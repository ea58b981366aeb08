// Every pair of overlapping boxes among many, without comparing every pair:
// the boxes are sorted along one axis and swept, so that only boxes whose
// ranges on that axis overlap are compared. The axis is the one along which
// the boxes are thinner for their spread, judged by medians and quantiles so
// that a few far or huge boxes do not sway it. The pairs found are exactly
// those whose boxes overlap (touching counts); only the order in which they
// are found depends on the sweep.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/interrupt.h"
#include "core/types.h"

namespace vardel {

struct Box {
    Point min;
    Point max;
};

// Touching boxes overlap.
inline bool boxes_overlap(const Box& p, const Box& q) {
    return !(q.min.x > p.max.x || p.min.x > q.max.x || q.min.y > p.max.y || p.min.y > q.max.y);
}

namespace box_pairs_detail {

// A box's low end on the sweep axis, with the box's index.
struct Swept {
    double lo = 0.0;
    size_t index = 0;
};

// Whether to sweep along y rather than x for these boxes (together).
bool sweep_along_y(std::span<const Box> first, std::span<const Box> second);

// The boxes' low ends with their indexes, in ascending order.
std::vector<Swept> sorted_along(std::span<const Box> boxes, bool along_y);

inline double high_end(const Box& b, bool along_y) { return along_y ? b.max.y : b.max.x; }

}  // namespace box_pairs_detail

// Calls fn(i, j), i < j indexes of `boxes`, once for every pair whose boxes
// overlap, until fn returns true; returns whether it did. No bound may be NaN.
template <class F>
bool any_overlapping_box_pair(std::span<const Box> boxes, F&& fn) {
    using namespace box_pairs_detail;
    const bool along_y = sweep_along_y(boxes, {});
    const std::vector<Swept> s = sorted_along(boxes, along_y);
    for (size_t i = 0; i < s.size(); ++i) {
        const Box& p = boxes[s[i].index];
        const double hi = high_end(p, along_y);
        for (size_t k = i + 1; k < s.size() && !(s[k].lo > hi); ++k) {
            count_steps();
            if (!boxes_overlap(p, boxes[s[k].index])) continue;
            if (fn(std::min(s[i].index, s[k].index), std::max(s[i].index, s[k].index))) return true;
        }
    }
    return false;
}

// Calls fn(i, j), i an index of `first` and j of `second`, once for every
// pair whose boxes overlap, until fn returns true; returns whether it did.
// No bound may be NaN.
template <class F>
bool any_overlapping_box_pair_between(std::span<const Box> first, std::span<const Box> second, F&& fn) {
    using namespace box_pairs_detail;
    if (first.empty() || second.empty()) return false;
    const bool along_y = sweep_along_y(first, second);
    const std::vector<Swept> a = sorted_along(first, along_y);
    const std::vector<Swept> b = sorted_along(second, along_y);
    // Each pair is found from the box of the two that starts first on the
    // axis (the one of `first` on a tie), against the other list's boxes
    // that start within its range.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (!(a[i].lo > b[j].lo)) {
            const Box& p = first[a[i].index];
            const double hi = high_end(p, along_y);
            for (size_t k = j; k < b.size() && !(b[k].lo > hi); ++k) {
                count_steps();
                if (boxes_overlap(p, second[b[k].index]) && fn(a[i].index, b[k].index)) return true;
            }
            ++i;
        } else {
            const Box& q = second[b[j].index];
            const double hi = high_end(q, along_y);
            for (size_t k = i; k < a.size() && !(a[k].lo > hi); ++k) {
                count_steps();
                if (boxes_overlap(first[a[k].index], q) && fn(a[k].index, b[j].index)) return true;
            }
            ++j;
        }
    }
    return false;
}

}  // namespace vardel
