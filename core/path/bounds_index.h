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
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/interrupt.h"
#include "core/types.h"

namespace vardel {

namespace bounds_index_detail {

// The packed tree of boxes.
class BoxTree {
public:
    BoxTree() = default;

    // Entry k is rects[k], reported as ids[k] (k itself when ids is empty).
    explicit BoxTree(std::span<const Rect> rects, std::span<const size_t> ids = {}) {
        const size_t n = rects.size();
        // The entries sorted by centre x, then each slice by centre y; the
        // order among equal keys is the sorts' own (they are stable).
        std::vector<Keyed> keyed(n), buffer;
        for (size_t k = 0; k < n; ++k) {
            const Rect b = stored(rects[k]);
            keyed[k] = Keyed{sort_bits(centre(b.min_x, b.max_x)), sort_bits(centre(b.min_y, b.max_y)), k};
        }
        sort_keyed(keyed.data(), n, buffer);
        // Slices of about sqrt(n / kFanout) nodes each keep the nodes square.
        const size_t nodes = (n + kFanout - 1) / kFanout;
        size_t per_slice = kFanout;
        while (per_slice / kFanout * (per_slice / kFanout) < nodes) per_slice *= 2;
        for (Keyed& e : keyed) e.key = e.next_key;
        for (size_t s = 0; s < n; s += per_slice) sort_keyed(keyed.data() + s, std::min(n - s, per_slice), buffer);
        buffer = {};
        count_steps(n);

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
        for (size_t size = n; size > 1;) {
            const size_t below = levels_.back();
            levels_.push_back(boxes_.size());
            for (size_t k = 0; k < size; k += kFanout) {
                Rect u = boxes_[below + k];
                for (size_t c = k + 1; c < std::min(size, k + kFanout); ++c) widen(u, boxes_[below + c]);
                boxes_.push_back(u);
            }
            count_steps(size);
            size = boxes_.size() - levels_.back();
        }
    }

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
        const auto test = [&](const Rect& b) { return holds(b, q); };
        search(test, test, f);
    }

    // Calls f(id) for every entry whose rect lies within q: none of min_x <
    // q.min_x, min_y < q.min_y, max_x > q.max_x, max_y > q.max_y holds (for
    // points, those that q holds). The order is the index's own.
    template <class F>
    void for_each_within(const Rect& q, F&& f) const {
        search([&](const Rect& b) { return !(b.max_x < q.min_x || b.max_y < q.min_y || b.min_x > q.max_x || b.min_y > q.max_y); },
               [&](const Rect& b) { return holds(q, b); }, f);
    }

    template <class F>
    void for_each_holding(Point p, F&& f) const {
        for_each_holding(Rect{p.x, p.y, p.x, p.y}, std::forward<F>(f));
    }

private:
    static constexpr size_t kFanout = 16;
    static constexpr size_t kMaxLevels = 16;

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

    // The bits of a (non-NaN) double as an unsigned number in the order of
    // the doubles, -0.0 taken as 0.0.
    static uint64_t sort_bits(double v) {
        if (v == 0.0) v = 0.0;
        uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        constexpr uint64_t sign = uint64_t{1} << 63;
        return (b & sign) ? ~b : (b | sign);
    }

    // Stable least-significant-digit radix sort of the entries by key, a
    // byte a pass; a byte that all keys share takes no pass.
    static void sort_keyed(Keyed* v, size_t n, std::vector<Keyed>& buffer) {
        if (n < 2) return;
        if (n <= 32) {
            std::stable_sort(v, v + n, [](const Keyed& l, const Keyed& r) { return l.key < r.key; });
            return;
        }
        uint64_t differ = 0;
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
            for (size_t& slot : c) sum += std::exchange(slot, sum);
            for (size_t k = 0; k < n; ++k) to[c[(from[k].key >> shift) & 0xff]++] = from[k];
            std::swap(from, to);
            count_steps(n);
        }
        if (from != v) std::copy(from, from + n, v);
    }

    static void widen(Rect& u, const Rect& b) {
        u.min_x = std::min(u.min_x, b.min_x);
        u.min_y = std::min(u.min_y, b.min_y);
        u.max_x = std::max(u.max_x, b.max_x);
        u.max_y = std::max(u.max_y, b.max_y);
    }

    std::vector<Rect> boxes_;     // the entries in tree order, then each level's node boxes
    std::vector<size_t> ids_;     // the entries' ids in tree order
    std::vector<size_t> levels_;  // where each level starts in the boxes (level 0: the entries)
};

}  // namespace bounds_index_detail

// Points, found by the rects that hold them (a NaN coordinate never lies
// within one): the packed tree over the points alone.
class PointIndex {
public:
    // Entry k is points[k].
    explicit PointIndex(std::span<const Point> points) {
        std::vector<Rect> rects;
        std::vector<size_t> ids;
        for (size_t k = 0; k < points.size(); ++k) {
            const Point p = points[k];
            if (std::isnan(p.x) || std::isnan(p.y)) continue;
            rects.push_back(Rect{p.x, p.y, p.x, p.y});
            ids.push_back(k);
        }
        count_steps(points.size());
        tree_ = bounds_index_detail::BoxTree(rects, ids);
    }

    // Calls f(id) for every entry within q (inclusive; a NaN bound of q
    // excludes nothing on its side), in the index's own order.
    template <class F>
    void for_each_within(const Rect& q, F&& f) const {
        tree_.for_each_within(q, f);
    }

private:
    bounds_index_detail::BoxTree tree_;
};

// The index itself: a uniform grid of cells, each listing the entries whose
// rect meets it, for rects of ordinary sizes laid out over a region, so that a
// query looks at one cell; the tree for the rects that would span many cells
// (and for queries that no cell can locate: NaN or inverted bounds). Where a
// grid would crowd its cells (rects of very different sizes, all nested or
// piled up) the tree serves alone.
class BoundsIndex {
public:
    // How the entries are held: as the index chooses, or (for tests that
    // hold each way to brute force) a grid wherever one can be laid, or the
    // tree alone.
    enum class Layout { chosen, grid, tree };

    BoundsIndex() = default;

    // Entry k is rects[k]. The rects are not copied: they must outlive the
    // index, unchanged.
    explicit BoundsIndex(std::span<const Rect> rects, Layout layout = Layout::chosen) : rects_(rects) {
        if (layout == Layout::tree || !build_grid(layout == Layout::grid)) {
            grid_ = false;
            cell_start_ = {};
            slots_ = {};
            home_ = {};
            big_ = {};
            tree_ = Tree(rects);
        }
    }

    size_t size() const { return rects_.size(); }

    // Whether a grid holds the entries (else the tree alone).
    bool uses_grid() const { return grid_; }

    // Calls f(id) for every entry once, in the index's own order, where
    // entries that lie near each other come together: queries made in this
    // order find what they look at still in the cache.
    template <class F>
    void for_each_entry(F&& f) const {
        if (!grid_) {
            tree_.for_each_entry(f);
            return;
        }
        for (size_t c = 0; c + 1 < cell_start_.size(); ++c) {
            count_steps(1 + cell_start_[c + 1] - cell_start_[c]);
            for (size_t s = cell_start_[c]; s < cell_start_[c + 1]; ++s) {
                if (home_[slots_[s]] == c) f(static_cast<size_t>(slots_[s]));
            }
        }
        for_each_step(0, big_.size(), [&](uint64_t b) { f(static_cast<size_t>(big_[b])); });
    }

    // Calls f(id) for every entry whose rect holds q: none of q.min_x <
    // min_x, q.min_y < min_y, q.max_x > max_x, q.max_y > max_y holds (a NaN
    // bound of a rect counts as the infinite one on its side). A point is
    // the rect with equal corners. The order is the index's own.
    template <class F>
    void for_each_holding(const Rect& q, F&& f) const {
        if (!grid_) {
            tree_.for_each_holding(q, f);
            return;
        }
        // A rect that holds q holds its lower corner, so that corner's cell
        // lists every grid entry that can hold q; other queries need the
        // tree of every entry.
        if (!(q.min_x <= q.max_x && q.min_y <= q.max_y)) {
            if (!all_) all_ = std::make_unique<Tree>(rects_);
            all_->for_each_holding(q, f);
            return;
        }
        if (!(q.min_x < x0_ || q.min_y < y0_ || q.min_x > x1_ || q.min_y > y1_)) {
            const size_t c = cell_y(q.min_y) * nx_ + cell_x(q.min_x);
            const size_t begin = cell_start_[c], end = cell_start_[c + 1];
            count_steps(1 + end - begin);
            for (size_t s = begin; s < end; ++s) {
                const uint32_t k = slots_[s];
                if (holds(rects_[k], q)) f(static_cast<size_t>(k));
            }
        }
        if (!big_.empty()) tree_.for_each_holding(q, [&](size_t b) { f(static_cast<size_t>(big_[b])); });
    }

    template <class F>
    void for_each_holding(Point p, F&& f) const {
        for_each_holding(Rect{p.x, p.y, p.x, p.y}, std::forward<F>(f));
    }

private:
    using Tree = bounds_index_detail::BoxTree;

    // Below this many entries the tree costs little.
    static constexpr size_t kMinGridEntries = 64;
    // A rect spanning more cells than this on an axis goes to the tree.
    static constexpr size_t kMaxSpan = 4;
    // Boxes looked at to choose the cell size, evenly spaced.
    static constexpr size_t kSample = 1024;
    // Rounds of widening the cells until they number at most 4 n. Each
    // round takes the count to about its square root over 4 n, times a
    // margin, so that ordinary sizes fit in a few; cells too small to widen
    // (subnormal sizes, which the product rounds back) would never fit.
    static constexpr int kSizingRounds = 64;

    static bool finite(const Rect& r) {
        return std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) && std::isfinite(r.max_y) &&
               r.min_x <= r.max_x && r.min_y <= r.max_y;
    }

    // Inclusive, with a NaN bound of the rect never excluding.
    static bool holds(const Rect& b, const Rect& q) {
        return !(q.min_x < b.min_x || q.min_y < b.min_y || q.max_x > b.max_x || q.max_y > b.max_y);
    }

    // The cell of a coordinate, monotone in it (clamped to the grid).
    size_t cell_x(double x) const {
        const double t = (x - x0_) * inv_w_;
        if (!(t > 0.0)) return 0;
        if (t >= static_cast<double>(nx_ - 1)) return nx_ - 1;
        return static_cast<size_t>(t);
    }
    size_t cell_y(double y) const {
        const double t = (y - y0_) * inv_h_;
        if (!(t > 0.0)) return 0;
        if (t >= static_cast<double>(ny_ - 1)) return ny_ - 1;
        return static_cast<size_t>(t);
    }

    static double median(std::vector<double>& v) {
        const auto at = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
        std::nth_element(v.begin(), at, v.end());
        return *at;
    }

    // The grid, or false where the tree serves better (`forced`: wherever
    // a grid can be laid at all).
    bool build_grid(bool forced) {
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

    std::span<const Rect> rects_;
    bool grid_ = false;
    double x0_ = 0.0, y0_ = 0.0, x1_ = 0.0, y1_ = 0.0;  // the region of the grid
    double inv_w_ = 0.0, inv_h_ = 0.0;                  // cells per unit
    size_t nx_ = 1, ny_ = 1;
    std::vector<uint32_t> cell_start_;  // cell c's entries: slots_[cell_start_[c] .. cell_start_[c + 1])
    std::vector<uint32_t> slots_;
    std::vector<uint32_t> home_;        // the cell of each grid entry's lower corner; UINT32_MAX for the others
    std::vector<uint32_t> big_;         // the entries in the tree, ascending (the tree's entry b is big_[b])
    Tree tree_;                         // the big entries', or every entry's without a grid
    mutable std::unique_ptr<Tree> all_;  // every entry's, made for the first query no cell can locate
};

}  // namespace vardel
