// Every pair of overlapping boxes among many, without comparing every pair:
// the boxes are dealt into horizontal bands and each band is swept along x.
// The pairs found are exactly those whose boxes overlap (touching counts);
// only the order in which they are found depends on the banding.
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

// Horizontal bands of equal height from y0; a y outside them falls in the
// first or the last.
struct BandPlan {
    double y0 = 0.0;
    double height = 0.0;
    size_t count = 1;
    size_t band_of(double y) const;
};

// Bands for these boxes: about the square root of their number, fewer while
// tall boxes would be entered in more than four bands each on average, and
// one when the boxes' extent in y is not finite and positive.
BandPlan plan_bands(std::span<const Box> boxes);

// Calls fn(i, j), i < j indexes of `boxes`, once for every pair whose boxes
// overlap, until fn returns true; returns whether it did. No bound may be NaN.
template <class F>
bool any_overlapping_box_pair(std::span<const Box> boxes, F&& fn) {
    const BandPlan plan = plan_bands(boxes);
    std::vector<std::vector<size_t>> bands(plan.count);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const size_t last = plan.band_of(boxes[i].max.y);
        for (size_t b = plan.band_of(boxes[i].min.y); b <= last; ++b) bands[b].push_back(i);
    }
    for (size_t b = 0; b < bands.size(); ++b) {
        std::vector<size_t>& in = bands[b];
        std::sort(in.begin(), in.end(), [&](size_t l, size_t r) { return boxes[l].min.x < boxes[r].min.x; });
        for (size_t s = 0; s < in.size(); ++s) {
            const Box& p = boxes[in[s]];
            for (size_t t = s + 1; t < in.size() && !(boxes[in[t]].min.x > p.max.x); ++t) {
                count_steps();
                const Box& q = boxes[in[t]];
                // A pair shares every band from its higher bottom edge up;
                // it is taken in the band of that edge only.
                if (!boxes_overlap(p, q) || plan.band_of(std::max(p.min.y, q.min.y)) != b) continue;
                if (fn(std::min(in[s], in[t]), std::max(in[s], in[t]))) return true;
            }
        }
    }
    return false;
}

}  // namespace vardel
