#include "core/path/box_pairs.h"

#include <cmath>

namespace vardel::box_pairs_detail {

namespace {

// Boxes looked at to choose the axis, evenly spaced over the input.
constexpr size_t kSample = 1024;

// The median width of the sampled boxes on one axis over the spread of
// their low ends between the 10% and 90% quantiles: about the share of the
// other boxes that one box meets in a sweep along that axis.
double crowding(std::span<const Rect> first, std::span<const Rect> second, bool along_y) {
    std::vector<double> widths, lows;
    const size_t total = first.size() + second.size();
    const size_t stride = total > kSample ? total / kSample : 1;
    for (size_t k = 0; k < total; k += stride) {
        const Rect& b = k < first.size() ? first[k] : second[k - first.size()];
        const double lo = low_end(b, along_y);
        const double hi = high_end(b, along_y);
        const double width = hi - lo;
        widths.push_back(std::isnan(width) ? 0.0 : width);  // inf - inf
        lows.push_back(lo);
    }
    count_steps(widths.size());
    const auto quantile = [](std::vector<double>& v, size_t num, size_t den) {
        const auto at = v.begin() + static_cast<std::ptrdiff_t>((v.size() - 1) * num / den);
        std::nth_element(v.begin(), at, v.end());
        return *at;
    };
    const double width = quantile(widths, 1, 2);
    const double spread = quantile(lows, 9, 10) - quantile(lows, 1, 10);
    if (!(spread > 0.0)) return width > 0.0 || std::isnan(spread) ? INFINITY : 1.0;
    return width / spread;
}

}  // namespace

bool sweep_along_y(std::span<const Rect> first, std::span<const Rect> second) {
    // A few boxes cost little along either axis; choosing would cost more.
    if (first.size() + second.size() < 32) return false;
    return crowding(first, second, true) < crowding(first, second, false);
}

SweepOrder sweep_order(std::span<const Rect> boxes, bool along_y) {
    SweepOrder s;
    bool in_order = true;
    for (size_t i = 1; i < boxes.size() && in_order; ++i) {
        in_order = !(low_end(boxes[i], along_y) < low_end(boxes[i - 1], along_y));
    }
    count_steps(boxes.size());
    if (in_order) return s;
    // Sorted with the keys beside the indexes, for locality.
    struct Keyed {
        double lo;
        size_t index;
    };
    std::vector<Keyed> keyed(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) keyed[i] = Keyed{low_end(boxes[i], along_y), i};
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& l, const Keyed& r) { return l.lo < r.lo; });
    s.order.resize(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) s.order[i] = keyed[i].index;
    count_steps(3 * boxes.size());
    return s;
}

}  // namespace vardel::box_pairs_detail
