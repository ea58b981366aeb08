#include "core/path/bounds_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    if ((!forced && n < kMinGridEntries) || n == 0 || n > UINT32_MAX / 8) return false;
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
    if (finite_count == 0 || (!forced && finite_count < n - n / 4)) return false;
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
    // Cells twice the median size, or an even share of the region where
    // the rects have none; at most 4 n cells.
    const double root = std::sqrt(static_cast<double>(n));
    double w = 2.0 * median(widths), h = 2.0 * median(heights);
    if (!(w > 0.0)) w = span_x / root;
    if (!(h > 0.0)) h = span_y / root;
    const auto cells_along = [](double span, double size) {
        return size > 0.0 ? std::floor(span / size) + 1.0 : 1.0;
    };
    double cx = cells_along(span_x, w), cy = cells_along(span_y, h);
    const double most = 4.0 * static_cast<double>(n);
    for (int round = 0; cx * cy > most; ++round) {
        if (round == kSizingRounds) return false;
        count_steps();
        const double f = std::sqrt(cx * cy / most) * 1.0001;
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
    const size_t cells = nx_ * ny_;
    cell_start_.assign(cells + 1, 0);
    home_.assign(n, UINT32_MAX);
    size_t slot_count = 0;
    for (size_t k = 0; k < n; ++k) {
        const Rect& r = rects_[k];
        if (!finite(r)) {
            big_.push_back(static_cast<uint32_t>(k));
            continue;
        }
        const size_t ax = cell_x(r.min_x), bx = cell_x(r.max_x), ay = cell_y(r.min_y), by = cell_y(r.max_y);
        if (bx - ax >= kMaxSpan || by - ay >= kMaxSpan) {
            big_.push_back(static_cast<uint32_t>(k));
            continue;
        }
        home_[k] = static_cast<uint32_t>(ay * nx_ + ax);
        for (size_t iy = ay; iy <= by; ++iy) {
            for (size_t ix = ax; ix <= bx; ++ix) ++cell_start_[iy * nx_ + ix + 1];
        }
        slot_count += (bx - ax + 1) * (by - ay + 1);
    }
    count_steps(n);
    if (!forced && big_.size() > n / 4) return false;
    // A query looks at one cell: the cells' entries squared bound the
    // work of a probe from each entry. Crowded cells mean nested or
    // piled-up rects, which the tree sorts out better.
    double crowding = 0.0;
    for (size_t c = 1; c <= cells; ++c) crowding += static_cast<double>(cell_start_[c]) * cell_start_[c];
    count_steps(cells);
    if (!forced && crowding > 32.0 * static_cast<double>(n)) return false;
    for (size_t c = 0; c < cells; ++c) cell_start_[c + 1] += cell_start_[c];
    count_steps(cells);
    slots_.resize(slot_count);
    std::vector<uint32_t> next(cell_start_.begin(), cell_start_.end() - 1);
    for (size_t k = 0; k < n; ++k) {
        if (home_[k] == UINT32_MAX) continue;
        const Rect& r = rects_[k];
        const size_t ax = cell_x(r.min_x), bx = cell_x(r.max_x), ay = cell_y(r.min_y), by = cell_y(r.max_y);
        for (size_t iy = ay; iy <= by; ++iy) {
            for (size_t ix = ax; ix <= bx; ++ix) slots_[next[iy * nx_ + ix]++] = static_cast<uint32_t>(k);
        }
    }
    count_steps(slot_count);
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
