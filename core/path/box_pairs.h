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

// The axis of a sweep: the one chosen for the boxes, or (for tests that hold
// each to brute force) one forced.
enum class SweepAxis { chosen, x, y };

namespace box_pairs_detail {

// Whether to sweep along y rather than x for these boxes (together).
bool sweep_along_y(std::span<const Rect> first, std::span<const Rect> second);

inline bool along_y(SweepAxis axis, std::span<const Rect> first, std::span<const Rect> second) {
    return axis == SweepAxis::chosen ? sweep_along_y(first, second) : axis == SweepAxis::y;
}

inline double low_end(const Rect& b, bool along_y) { return along_y ? b.min_y : b.min_x; }
inline double high_end(const Rect& b, bool along_y) { return along_y ? b.max_y : b.max_x; }

// The order of the sweep: the indexes of the boxes by ascending low end on
// the axis, or none when the boxes come in that order already (paths often
// run along the axis).
struct SweepOrder {
    std::vector<size_t> order;
    size_t operator[](size_t k) const { return order.empty() ? k : order[k]; }
};

SweepOrder sweep_order(std::span<const Rect> boxes, bool along_y);

}  // namespace box_pairs_detail

// Calls fn(i, j), i < j indexes of `boxes`, once for every pair whose boxes
// overlap, until fn returns true; returns whether it did. No bound may be NaN.
template <class F>
bool any_overlapping_box_pair(std::span<const Rect> boxes, F&& fn, SweepAxis axis = SweepAxis::chosen) {
    using namespace box_pairs_detail;
    const bool along_y = box_pairs_detail::along_y(axis, boxes, {});
    const SweepOrder s = sweep_order(boxes, along_y);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const size_t pi = s[i];
        const Rect& p = boxes[pi];
        const double hi = high_end(p, along_y);
        for (size_t k = i + 1; k < boxes.size(); ++k) {
            const size_t qi = s[k];
            const Rect& q = boxes[qi];
            if (low_end(q, along_y) > hi) break;
            count_steps();
            if (rects_overlap(p, q) && fn(std::min(pi, qi), std::max(pi, qi))) return true;
        }
    }
    return false;
}

// Calls fn(i, j), i an index of `first` and j of `second`, once for every
// pair whose boxes overlap, until fn returns true; returns whether it did.
// No bound may be NaN.
template <class F>
bool any_overlapping_box_pair_between(std::span<const Rect> first, std::span<const Rect> second, F&& fn,
                                      SweepAxis axis = SweepAxis::chosen) {
    using namespace box_pairs_detail;
    if (first.empty() || second.empty()) return false;
    const bool along_y = box_pairs_detail::along_y(axis, first, second);
    const SweepOrder a = sweep_order(first, along_y);
    const SweepOrder b = sweep_order(second, along_y);
    // Each pair is found from the box of the two that starts first on the
    // axis (the one of `first` on a tie), against the other list's boxes
    // that start within its range.
    size_t i = 0, j = 0;
    while (i < first.size() && j < second.size()) {
        const Rect& p = first[a[i]];
        const Rect& q = second[b[j]];
        if (!(low_end(p, along_y) > low_end(q, along_y))) {
            const double hi = high_end(p, along_y);
            for (size_t k = j; k < second.size(); ++k) {
                const Rect& other = second[b[k]];
                if (low_end(other, along_y) > hi) break;
                count_steps();
                if (rects_overlap(p, other) && fn(a[i], b[k])) return true;
            }
            ++i;
        } else {
            const double hi = high_end(q, along_y);
            for (size_t k = i; k < first.size(); ++k) {
                const Rect& other = first[a[k]];
                if (low_end(other, along_y) > hi) break;
                count_steps();
                if (rects_overlap(other, q) && fn(a[k], b[j])) return true;
            }
            ++j;
        }
    }
    return false;
}

}  // namespace vardel
