#include "core/path/bounds_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/bucket_sort.h"

namespace vardel {

namespace {

bool finite(const Rect& r) {
    return std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) && std::isfinite(r.max_y) &&
           r.min_x <= r.max_x && r.min_y <= r.max_y;
}

double median(std::vector<double>& v) {
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

}  // namespace

BoundsIndex::BoundsIndex(std::span<const Rect> rects, Layout layout) : rects_(rects) {
    if (layout == Layout::tree || !build_grid(layout == Layout::grid)) {
        grid_ = false;
        cell_start_ = {};
        slots_ = {};
        home_ = {};
        big_ = {};
        tree_ = Tree(rects);
    }
}

bool BoundsIndex::build_grid(bool forced) {
    const size_t n = rects_.size();
    if ((!forced && n < kMinGridEntries) || n == 0 || n > kMaxGridEntries) return false;
    // The region of the finite rects, and their typical size.
    constexpr double inf = std::numeric_limits<double>::infinity();
    x0_ = y0_ = inf;
    x1_ = y1_ = -inf;
    size_t finite_count = 0;
    for (const Rect& r : rects_) {
        if (!finite(r)) continue;
        ++finite_count;
        x0_ = std::min(x0_, r.min_x);
        y0_ = std::min(y0_, r.min_y);
        x1_ = std::max(x1_, r.max_x);
        y1_ = std::max(y1_, r.max_y);
    }
    count_steps(n);
    if (finite_count == 0 || (!forced && n - finite_count > n / kTreeShare)) return false;
    std::vector<double> widths, heights;
    const size_t stride = n > kSample ? n / kSample : 1;
    for (size_t k = 0; k < n; k += stride) {
        const Rect& r = rects_[k];
        if (!finite(r)) continue;
        widths.push_back(r.max_x - r.min_x);
        heights.push_back(r.max_y - r.min_y);
    }
    count_steps(n / stride);
    // Without a finite box in the sample there is no size to go by.
    if (widths.empty()) return false;
    const double span_x = x1_ - x0_, span_y = y1_ - y0_;
    if (!std::isfinite(span_x) || !std::isfinite(span_y)) return false;
    // Cells kCellsPerMedian times the median size, or an even share of the
    // region where the rects have none; at most kMaxCellsPerEntry n cells.
    const double root = std::sqrt(static_cast<double>(n));
    double w = kCellsPerMedian * median(widths), h = kCellsPerMedian * median(heights);
    if (!(w > 0.0)) w = span_x / root;
    if (!(h > 0.0)) h = span_y / root;
    const auto cells_along = [](double span, double size) { return size > 0.0 ? std::floor(span / size) + 1.0 : 1.0; };
    double cx = cells_along(span_x, w), cy = cells_along(span_y, h);
    const double most = static_cast<double>(kMaxCellsPerEntry) * static_cast<double>(n);
    for (int round = 0; cx * cy > most; ++round) {
        if (round == kSizingRounds) return false;
        count_steps();
        const double f = std::sqrt(cx * cy / most) * kSizingMargin;
        w *= f;
        h *= f;
        cx = cells_along(span_x, w);
        cy = cells_along(span_y, h);
    }
    nx_ = static_cast<size_t>(cx);
    ny_ = static_cast<size_t>(cy);
    inv_w_ = w > 0.0 ? 1.0 / w : 0.0;
    inv_h_ = h > 0.0 ? 1.0 / h : 0.0;
    if (!std::isfinite(inv_w_) || !std::isfinite(inv_h_)) return false;

    // The cells each rect meets; a rect that is not finite or spans
    // many cells is left to the tree.
    struct Span {
        size_t ax, bx, ay, by;
    };
    const auto span_of = [&](const Rect& r) {
        return Span{cell_x(r.min_x), cell_x(r.max_x), cell_y(r.min_y), cell_y(r.max_y)};
    };
    home_.assign(n, UINT32_MAX);
    for (size_t k = 0; k < n; ++k) {
        const Rect& r = rects_[k];
        if (!finite(r)) {
            big_.push_back(static_cast<uint32_t>(k));
            continue;
        }
        const Span c = span_of(r);
        if (c.bx - c.ax >= kMaxSpan || c.by - c.ay >= kMaxSpan) {
            big_.push_back(static_cast<uint32_t>(k));
            continue;
        }
        home_[k] = static_cast<uint32_t>(c.ay * nx_ + c.ax);
    }
    count_steps(n);
    if (!forced && big_.size() > n / kTreeShare) return false;
    // Each grid entry goes into its cells row by row, in entry order.
    const size_t cells = nx_ * ny_;
    auto dealt = try_sort_into_buckets<uint32_t, uint32_t>(
        cells,
        [&](auto&& put) {
            for (size_t k = 0; k < n; ++k) {
                if (home_[k] == UINT32_MAX) continue;
                const Span c = span_of(rects_[k]);
                for (size_t iy = c.ay; iy <= c.by; ++iy)
                    put.range(iy * nx_ + c.ax, iy * nx_ + c.bx, static_cast<uint32_t>(k));
            }
        },
        [&](uint64_t, std::span<const uint32_t> counts) {
            // A query looks at one cell: the cells' entries squared bound
            // the work of a probe from each entry. Crowded cells mean nested
            // or piled-up rects, which the tree sorts out better.
            double crowding = 0.0;
            for (const uint32_t count : counts) crowding += static_cast<double>(count) * count;
            count_steps(counts.size());
            return forced || !(crowding > kMaxCrowding * static_cast<double>(n));
        });
    if (!dealt) return false;
    cell_start_ = std::move(dealt->start);
    slots_ = std::move(dealt->items);
    if (!big_.empty()) {
        std::vector<Rect> big_rects;
        big_rects.reserve(big_.size());
        for (uint32_t k : big_) big_rects.push_back(rects_[k]);
        count_steps(big_.size());
        tree_ = Tree(big_rects);
    }
    grid_ = true;
    return true;
}

}  // namespace vardel
