// The index over many rects that finds the ones holding a given rect or
// point: a uniform grid of cells where the rects suit one, the packed tree
// of boxes (box_tree.h) for the rest. Like the tree it only narrows the
// search, with the same treatment of NaN bounds.
#pragma once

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
    // A rect spanning more cells than this on an axis goes to the tree.
    static constexpr size_t kMaxSpan = 4;
    // Boxes looked at to choose the cell size, evenly spaced.
    static constexpr size_t kSample = 1024;
    // Rounds of widening the cells until they number at most 4 n. Each
    // round takes the count to about its square root over 4 n, times a
    // margin, so that ordinary sizes fit in a few; cells too small to widen
    // (subnormal sizes, which the product rounds back) would never fit.
    static constexpr int kSizingRounds = 64;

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
