// The box indexes against brute force, each of their paths forced: the
// bounds index as it chooses, as a grid wherever one can be laid and as the
// tree alone; the index of points; the sweep over box pairs along the axis
// it chooses, along x and along y. Seeded sets of boxes of every kind: few
// and many (past the sample of 1,024 and the count where a grid is laid),
// scattered, nested, piled up, frames around the rest, points, NaN and
// infinite bounds, subnormal and huge sizes.
//
//   index_tool [seeds]      (2 by default)
//
// Output: a line per index and path, "NAME PATH sets S taken T mismatches M":
// the sets of boxes tried, on how many the other path was taken (a grid held
// the bounds index's boxes; the sweep went along y) and the queries whose
// answer differed from brute force.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/path/bounds_index.h"
#include "core/path/box_pairs.h"

namespace {

using namespace vardel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Tally {
    long sets = 0, taken = 0, mismatches = 0;
};

// Inclusive, a NaN bound never excluding: the rule both indexes state.
bool holds(const Rect& b, const Rect& q) {
    return !(q.min_x < b.min_x || q.min_y < b.min_y || q.max_x > b.max_x || q.max_y > b.max_y);
}

Rect around(double x, double y, double w, double h) { return Rect{x, y, x + w, y + h}; }

// A set of boxes of one of the kinds, n of them.
std::vector<Rect> boxes(std::mt19937_64& rng, int kind, size_t n) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Rect> out;
    const double spread = std::vector<double>{1.0, 100.0, 1e-300, 1e300}[rng() % 4];
    for (size_t k = 0; k < n; ++k) {
        const double x = u(rng) * spread, y = u(rng) * spread;
        const double s = spread * 0.01 * (1 + rng() % 4);
        switch (kind) {
            case 0:
                out.push_back(around(x, y, s, s));
                break;  // scattered
            case 1:
                out.push_back(around(-1.0 * k, -1.0 * k, 2.0 * k + 1, 2.0 * k + 1));
                break;  // nested
            case 2:
                out.push_back(around(0.5, 0.5, 0.0, 0.0));
                break;  // piled points
            case 3:  // frames over a sheet
                out.push_back(k % 9 == 0 ? around(-1.0, -1.0, spread + 2.0, spread * u(rng) + 2.0)
                                         : around(x, y, s, s));
                break;
            case 4: {  // broken bounds now and then, every fourth box at times
                Rect r = around(x, y, s, s);
                if (k % 4 == 0) {
                    const double bad = std::vector<double>{kNaN, kInf, -kInf}[rng() % 3];
                    (rng() % 2 ? r.max_x : r.min_y) = bad;
                }
                out.push_back(r);
                break;
            }
            case 5:  // subnormal boxes on a subnormal grid
                out.push_back(around(2.5e-323 * (k % 8), 2.5e-323 * (k / 8 % 8), 5e-324, 5e-324));
                break;
            default:  // sizes of every order
                out.push_back(around(x, y, s * std::pow(10.0, -static_cast<double>(rng() % 12)), s));
                break;
        }
    }
    return out;
}

// Queries: every box and its corners, random points and rects, and ones no
// cell can locate (NaN, inverted).
std::vector<Rect> queries(std::mt19937_64& rng, const std::vector<Rect>& set) {
    std::uniform_real_distribution<double> u(-0.2, 1.2);
    std::vector<Rect> q;
    for (size_t k = 0; k < set.size(); k += 1 + set.size() / 60) {
        const Rect& r = set[k];
        q.push_back(r);
        q.push_back(Rect{r.min_x, r.min_y, r.min_x, r.min_y});
        q.push_back(Rect{r.max_x, r.max_y, r.max_x, r.max_y});
    }
    double lo = kInf, hi = -kInf;
    for (const Rect& r : set) {
        if (std::isfinite(r.min_x)) lo = std::min(lo, r.min_x);
        if (std::isfinite(r.max_x)) hi = std::max(hi, r.max_x);
    }
    if (!(lo <= hi)) lo = 0.0, hi = 1.0;
    for (int k = 0; k < 30; ++k) {
        const double x = lo + (hi - lo) * u(rng), y = lo + (hi - lo) * u(rng);
        q.push_back(Rect{x, y, x, y});
        q.push_back(Rect{x, y, x + (hi - lo) * 0.1, y + (hi - lo) * 0.05});
    }
    q.push_back(Rect{kNaN, 0.5, kNaN, 0.5});
    q.push_back(Rect{1.0, 1.0, 0.0, 0.0});
    q.push_back(Rect{-kInf, -kInf, kInf, kInf});
    return q;
}

void check_bounds_index(std::mt19937_64& rng, const std::vector<Rect>& set, BoundsIndex::Layout layout, Tally& t) {
    const BoundsIndex index(set, layout);
    ++t.sets;
    if (index.uses_grid()) ++t.taken;
    std::vector<int> seen(set.size(), 0);
    index.for_each_entry([&](size_t k) { ++seen[k]; });
    if (std::any_of(seen.begin(), seen.end(), [](int c) { return c != 1; })) ++t.mismatches;
    for (const Rect& q : queries(rng, set)) {
        std::vector<size_t> got, want;
        index.for_each_holding(q, [&](size_t k) { got.push_back(k); });
        for (size_t k = 0; k < set.size(); ++k) {
            if (holds(set[k], q)) want.push_back(k);
        }
        std::sort(got.begin(), got.end());
        if (got != want) ++t.mismatches;
    }
}

void check_point_index(std::mt19937_64& rng, const std::vector<Rect>& set, Tally& t) {
    std::vector<Point> points;
    for (const Rect& r : set) points.push_back(Point{r.min_x, r.max_y});
    const PointIndex index(points);
    ++t.sets;
    for (const Rect& q : queries(rng, set)) {
        std::vector<size_t> got, want;
        index.for_each_within(q, [&](size_t k) { got.push_back(k); });
        for (size_t k = 0; k < points.size(); ++k) {
            const Point p = points[k];
            if (!std::isnan(p.x) && !std::isnan(p.y) && holds(q, Rect{p.x, p.y, p.x, p.y})) want.push_back(k);
        }
        std::sort(got.begin(), got.end());
        if (got != want) ++t.mismatches;
    }
}

// The sweep's boxes may not have NaN bounds: those become infinite here.
std::vector<Rect> sweep_boxes(const std::vector<Rect>& set) {
    std::vector<Rect> out;
    for (Rect r : set) {
        if (std::isnan(r.min_x)) r.min_x = -kInf;
        if (std::isnan(r.min_y)) r.min_y = -kInf;
        if (std::isnan(r.max_x)) r.max_x = kInf;
        if (std::isnan(r.max_y)) r.max_y = kInf;
        out.push_back(r);
    }
    return out;
}

void check_box_pairs(const std::vector<Rect>& set, SweepAxis axis, Tally& t) {
    const std::vector<Rect> all = sweep_boxes(set);
    if (all.size() > 300) return;  // brute force over every pair
    ++t.sets;
    if (axis == SweepAxis::y || (axis == SweepAxis::chosen && box_pairs_detail::sweep_along_y(all, {}))) ++t.taken;
    std::set<std::pair<size_t, size_t>> got, want;
    any_overlapping_box_pair(
        std::span<const Rect>(all),
        [&](size_t i, size_t j) {
            if (!got.insert({i, j}).second || !(i < j)) ++t.mismatches;
            return false;
        },
        axis);
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (rects_overlap(all[i], all[j])) want.insert({i, j});
        }
    }
    if (got != want) ++t.mismatches;
    // Between the first third and the rest.
    const std::span<const Rect> first(all.data(), all.size() / 3),
        second(all.data() + all.size() / 3, all.size() - all.size() / 3);
    got.clear();
    want.clear();
    any_overlapping_box_pair_between(
        first, second,
        [&](size_t i, size_t j) {
            if (!got.insert({i, j}).second) ++t.mismatches;
            return false;
        },
        axis);
    for (size_t i = 0; i < first.size(); ++i) {
        for (size_t j = 0; j < second.size(); ++j) {
            if (rects_overlap(first[i], second[j])) want.insert({i, j});
        }
    }
    if (got != want) ++t.mismatches;
}

}  // namespace

int main(int argc, char** argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 2;
    Tally chosen, grid, tree, points, along_chosen, along_x, along_y;
    for (int seed = 0; seed < seeds; ++seed) {
        std::mt19937_64 rng(static_cast<uint64_t>(seed));
        for (int kind = 0; kind < 7; ++kind) {
            for (size_t n : {size_t{0}, size_t{1}, size_t{5}, size_t{40}, size_t{63}, size_t{64}, size_t{300},
                             size_t{1100}, size_t{4096}}) {
                if (n == 4096 && (seed > 0 || kind != 4)) continue;  // every box of the sample broken
                const std::vector<Rect> set = boxes(rng, kind, n);
                check_bounds_index(rng, set, BoundsIndex::Layout::chosen, chosen);
                check_bounds_index(rng, set, BoundsIndex::Layout::grid, grid);
                check_bounds_index(rng, set, BoundsIndex::Layout::tree, tree);
                check_point_index(rng, set, points);
                check_box_pairs(set, SweepAxis::chosen, along_chosen);
                check_box_pairs(set, SweepAxis::x, along_x);
                check_box_pairs(set, SweepAxis::y, along_y);
            }
        }
    }
    const auto line = [](const char* name, const char* path, const Tally& t) {
        std::printf("%s %s sets %ld taken %ld mismatches %ld\n", name, path, t.sets, t.taken, t.mismatches);
    };
    line("bounds_index", "chosen", chosen);
    line("bounds_index", "grid", grid);
    line("bounds_index", "tree", tree);
    line("point_index", "tree", points);
    line("box_pairs", "chosen", along_chosen);
    line("box_pairs", "x", along_x);
    line("box_pairs", "y", along_y);
    return 0;
}
