#include "core/path/box_pairs.h"

#include <cmath>

#include "core/numeric.h"

namespace vardel {

size_t BandPlan::band_of(double y) const {
    if (count == 1) return 0;
    const int64_t band = saturating_trunc_i64(std::floor((y - y0) / height));
    if (band < 0) return 0;
    return std::min(static_cast<size_t>(band), count - 1);
}

BandPlan plan_bands(std::span<const Box> boxes) {
    BandPlan plan;
    if (boxes.size() < 64) return plan;
    double lo = boxes[0].min.y, hi = boxes[0].max.y;
    for (const Box& b : boxes) {
        lo = std::min(lo, b.min.y);
        hi = std::max(hi, b.max.y);
    }
    if (!(std::isfinite(lo) && std::isfinite(hi) && hi > lo)) return plan;
    size_t count = std::min<size_t>(1024, static_cast<size_t>(std::sqrt(static_cast<double>(boxes.size()))));
    for (; count > 1; count /= 2) {
        BandPlan p{lo, (hi - lo) / static_cast<double>(count), count};
        if (!(p.height > 0.0)) continue;
        size_t entries = 0;
        for (const Box& b : boxes) entries += p.band_of(b.max.y) - p.band_of(b.min.y) + 1;
        if (entries <= 4 * boxes.size()) return p;
    }
    return plan;
}

}  // namespace vardel
