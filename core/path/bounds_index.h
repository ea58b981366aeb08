// The index over many rects that finds the ones holding a given rect or
// point: a uniform grid of cells where the rects suit one, the packed tree
// of boxes (box_tree.h) for the rest. Like the tree it only narrows the
// search, with the same treatment of NaN bounds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/interrupt.h"
#include "core/path/box_tree.h"
#include "core/types.h"

namespace vardel {

// A uniform grid of cells, each listing the entries whose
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
    explicit BoundsIndex(std::span<const Rect> rects, Layout layout = Layout::chosen);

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
                if (box_index_detail::holds(rects_[k], q)) f(static_cast<size_t>(k));
            }
        }
        if (!big_.empty()) tree_.for_each_holding(q, [&](size_t b) { f(static_cast<size_t>(big_[b])); });
    }

    template <class F>
    void for_each_holding(Point p, F&& f) const {
        for_each_holding(Rect{p.x, p.y, p.x, p.y}, std::forward<F>(f));
    }

private:
    using Tree = BoxTree;

    // Below this many entries the tree costs little.
    static constexpr size_t kMinGridEntries = 64;
    // A rect spanning more cells than this on an axis goes to the tree. A
    // rect up to the median size spans at most 2 cells an axis (the cells
    // are twice that size), and 4 keeps rects up to about 6 times it in the
    // grid. Timed on 200,000 rects of sizes spread over a decade, 2 and 3
    // send enough to the tree to take 3 to 4 times as long, 6 and 8 are no
    // faster; over two decades these crowd the cells past the tree's choice.
    static constexpr size_t kMaxSpan = 4;
    // The cells a grid entry is listed in, at most.
    static constexpr size_t kMaxSlotsPerEntry = kMaxSpan * kMaxSpan;
    // Cells this many times the median width and height. Timed on 200,000
    // scattered squares and on sizes spread over a decade, 2 is the fastest
    // (1 takes 1.3 to 4.5 times as long, 3 and 4 up to 1.3 times); sizes
    // spread over 1.5 decades go faster with 4 (fewer rects in the tree).
    static constexpr double kCellsPerMedian = 2.0;
    // At most this many cells an entry (4 bytes of cell start each). On two
    // clusters of 100,000 squares one to three region widths apart, 8 and 16
    // take 1.4 to 2.7 times as long to build for no faster queries, and 1
    // crowds the cells (1.3 times as long).
    static constexpr size_t kMaxCellsPerEntry = 4;
    // Each widening round scales the sizes by the square root of the cells'
    // excess, which rounding can leave just above the bound round after
    // round: on a two-cluster set of 20,000, 25 rounds without a margin, at
    // most 9 with this one, which widens the cells 0.01 % beyond the bound.
    static constexpr double kSizingMargin = 1.0001;
    // Boxes looked at to choose the cell size, evenly spaced.
    static constexpr size_t kSample = 1024;
    // Rounds of widening the cells until they number at most
    // kMaxCellsPerEntry n. Each round takes the count to about the bound,
    // so that ordinary sizes fit in a few; cells too small to widen
    // (subnormal sizes, which the product rounds back) would never fit.
    static constexpr int kSizingRounds = 64;
    // At most 1 / kTreeShare of the entries (not finite, or spanning too
    // many cells) in the tree beside the grid: every query searches that
    // tree as well as its cell. On 100,000 squares with a share ten times
    // larger, the grid and tree take 0.8 times as long as the tree alone at
    // 10 % and 25 % large, 1.07 times at 40 %.
    static constexpr size_t kTreeShare = 4;
    // Above this crowding (the entries of each cell squared, summed, per
    // entry) the tree serves alone. On ever denser sheets of 100,000
    // squares the grid is 3 times as fast as the tree at 43, 1.5 times at
    // 164, and the tree 1.3 times as fast at 318: 32 keeps the grid well
    // inside where it wins.
    static constexpr double kMaxCrowding = 32.0;
    // Entries, cells and slots are numbered in 32 bits: each entry takes at
    // most kMaxSlotsPerEntry slots, and there are fewer cells than slots.
    static constexpr size_t kMaxGridEntries = UINT32_MAX / std::max(kMaxSlotsPerEntry, kMaxCellsPerEntry);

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

    // The grid, or false where the tree serves better (`forced`: wherever
    // a grid can be laid at all).
    bool build_grid(bool forced);

    std::span<const Rect> rects_;
    bool grid_ = false;
    double x0_ = 0.0, y0_ = 0.0, x1_ = 0.0, y1_ = 0.0;  // the region of the grid
    double inv_w_ = 0.0, inv_h_ = 0.0;  // cells per unit
    size_t nx_ = 1, ny_ = 1;
    std::vector<uint32_t> cell_start_;  // cell c's entries: slots_[cell_start_[c] .. cell_start_[c + 1])
    std::vector<uint32_t> slots_;
    std::vector<uint32_t> home_;  // the cell of each grid entry's lower corner; UINT32_MAX for the others
    std::vector<uint32_t> big_;  // the entries in the tree, ascending (the tree's entry b is big_[b])
    Tree tree_;  // the big entries', or every entry's without a grid
    mutable std::unique_ptr<Tree> all_;  // every entry's, made for the first query no cell can locate
};

}  // namespace vardel
