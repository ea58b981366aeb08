/*
 * Implements Outline: contains and locate pass to the prepared polygon, while has_edge answers
 * from a sorted list of the outline's edges, built once on its first call.
 */
#include "core/path/containment.h"

#include <algorithm>
#include <cmath>

namespace vardel {

// own_ is declared before vertices_ and prepared_, so it is filled first and the span can view it.
Outline::Outline(Polygon vertices) : own_(std::move(vertices)), vertices_(own_), prepared_(vertices_) {}

Outline::Outline(std::span<const Point> vertices) : vertices_(vertices), prepared_(vertices) {}

bool Outline::contains(Point p) { return prepared_.contains(p.x, p.y); }

PointPlace Outline::locate(Point p) { return prepared_.locate(p.x, p.y); }

namespace {

// Points in order by x, then y; -0.0 as 0.0, NaN not to be given.
bool point_less(Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

bool edge_less(const std::pair<Point, Point>& e, const std::pair<Point, Point>& f) {
    if (point_less(e.first, f.first)) return true;
    if (point_less(f.first, e.first)) return false;
    return point_less(e.second, f.second);
}

std::pair<Point, Point> lesser_end_first(Point a, Point b) {
    return point_less(b, a) ? std::pair{b, a} : std::pair{a, b};
}

bool has_nan(Point p) { return std::isnan(p.x) || std::isnan(p.y); }

}  // namespace

bool Outline::has_edge(Point a, Point b) {
    const size_t n = vertices_.size();
    if (!edges_sorted_) {
        edges_sorted_ = true;
        for (size_t k = 0; k < n; ++k) {
            // Each edge is stored lesser end first, so a to b and b to a compare equal; edges with
            // a NaN end are skipped.
            const Point p = vertices_[k], q = vertices_[k + 1 == n ? 0 : k + 1];
            if (!has_nan(p) && !has_nan(q)) edges_.push_back(lesser_end_first(p, q));
        }
        std::sort(edges_.begin(), edges_.end(), edge_less);
        count_steps(2 * n);
    }
    if (has_nan(a) || has_nan(b)) return false;
    const std::pair<Point, Point> e = lesser_end_first(a, b);
    const auto it = std::lower_bound(edges_.begin(), edges_.end(), e, edge_less);
    count_steps();
    // Matches only if e is not less than the first edge not less than it: edge (0,0)-(1,0) matches
    // a query from (1,0) to (0,0).
    return it != edges_.end() && !edge_less(e, *it);
}

}  // namespace vardel
