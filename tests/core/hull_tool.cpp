// Holds the convex hull to the literal method, bit for bit, on seeded random
// point sets: every point copied, sorted with std::stable_sort by the hull's
// comparison, and both chains built on growing vectors.
//
//   hull_tool <seed> <cases>
//
// Prints "ok <cases> <points>" when every hull and every sorted order agree,
// or the first case that differs, and exits with 1.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/shape/hull_order.h"
#include "core/shape/polygon.h"

namespace {

using vardel::Point;
using vardel::Polygon;

double turn(const Point& s, const Point& l, const Point& p) {
    const double ux = l.x - s.x;
    const double uy = l.y - s.y;
    const double vx = p.x - s.x;
    const double vy = p.y - s.y;
    return ux * vy - uy * vx;
}

Polygon reference_sorted(const Polygon& points) {
    Polygon sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(), vardel::hull_point_less);
    return sorted;
}

Polygon reference_hull(const Polygon& points) {
    if (points.size() <= 2) return points;
    const Polygon sorted = reference_sorted(points);
    Polygon lower, upper;
    for (const Point& p : sorted) {
        while (lower.size() >= 2 && turn(lower[lower.size() - 2], lower.back(), p) <= 0.0) lower.pop_back();
        lower.push_back(p);
    }
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        while (upper.size() >= 2 && turn(upper[upper.size() - 2], upper.back(), *it) <= 0.0) upper.pop_back();
        upper.push_back(*it);
    }
    Polygon hull(lower.begin(), lower.end() - 1);
    hull.insert(hull.end(), upper.begin(), upper.end() - 1);
    return hull;
}

bool same_bits(const Polygon& a, const Polygon& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Point)) == 0);
}

double nan_with(uint64_t payload, bool negative) {
    const uint64_t bits = (negative ? uint64_t{1} << 63 : 0) | 0x7FF0000000000000u | (payload & 0xFFFFFFFFFFFFFu);
    return std::bit_cast<double>(bits | 1);  // a nonzero payload keeps it a NaN
}

// One point set in one of several hard forms: grids full of equal x and of
// 0.0 next to -0.0, scatter, near-collinear and near-duplicate points, huge
// and tiny magnitudes, integers where floats thin out, NaN and infinities.
Polygon make_cloud(std::mt19937_64& rng, size_t n) {
    std::uniform_int_distribution<int> kind_of(0, 10);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int kind = kind_of(rng);
    Polygon p(n);
    const double scale = std::pow(10.0, pick(-6, 6));
    for (size_t i = 0; i < n; ++i) {
        double x = 0.0, y = 0.0;
        switch (kind) {
            case 0:  // a small integer grid, zeros of both signs
                x = pick(-3, 3), y = pick(-3, 3);
                if (x == 0.0 && pick(0, 1)) x = -0.0;
                if (y == 0.0 && pick(0, 1)) y = -0.0;
                break;
            case 1:  // normal scatter
                x = normal(rng) * 100.0, y = normal(rng) * 100.0;
                break;
            case 2: {  // on a circle, some pulled just inside
                const double a = unit(rng) * 6.283185307179586;
                const double pulls[] = {0.0, 1e-17, 1e-12, 0x1p-24, 1e-6, 0.5};
                const double r = 1.0 - pulls[pick(0, 5)];
                x = r * std::cos(a) * scale, y = r * std::sin(a) * scale;
                break;
            }
            case 3:  // far from the origin, small spread
                x = 1e9 + normal(rng), y = 1e9 + normal(rng);
                break;
            case 4: {  // huge and tiny magnitudes
                const double mags[] = {1e-320, 1e-300, 1e-150, 1e150, 1e300, 1e307};
                x = normal(rng) * mags[pick(0, 5)], y = normal(rng) * mags[pick(0, 5)];
                break;
            }
            case 5:  // integers near 2^53, where not every integer is a float
                x = 0x1p53 + pick(-8, 8), y = 0x1p53 + pick(-8, 8);
                break;
            case 6: {  // on a few lines through the origin
                const double t = pick(-5, 5);
                x = t * 0.7071067811865476 + (pick(0, 1) ? 0.3 : 0.0), y = t * 0.31;
                break;
            }
            case 7:  // x values that share their high bits: long runs of near-equal x
                x = 1000.0 + normal(rng) * 1e-9, y = normal(rng);
                break;
            case 8:  // columns: few x values, scattered y
                x = pick(-20, 20) * scale, y = normal(rng);
                break;
            case 9:  // near-duplicate clusters
                x = std::nextafter(1.5, pick(0, 1) ? 2.0 : 1.0) * (1 + pick(0, 3)),
                y = std::nextafter(-2.5, pick(0, 1) ? 0.0 : -3.0) * (1 + pick(0, 3));
                break;
            default:  // normal scatter repeated
                if (i > 0 && pick(0, 2) == 0) {
                    const Point& q = p[static_cast<size_t>(pick(0, static_cast<int>(i) - 1))];
                    x = q.x, y = q.y;
                } else {
                    x = normal(rng), y = normal(rng);
                }
        }
        p[i] = Point{x, y};
    }
    if (n > 0) {
        const int specials = pick(0, 12);
        for (int s = 0; s < specials % 5; ++s) {
            Point& q = p[static_cast<size_t>(pick(0, static_cast<int>(n) - 1))];
            double& c = pick(0, 1) ? q.x : q.y;
            switch (pick(0, 4)) {
                case 0:
                    c = nan_with(rng(), pick(0, 1));
                    break;
                case 1:
                    c = pick(0, 1) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
                    break;
                case 2:
                    c = -0.0;
                    break;
                case 3:
                    c = 0.0;
                    break;
                default:
                    q = Point{nan_with(rng(), pick(0, 1)), nan_with(rng(), pick(0, 1))};
            }
        }
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hull_tool <seed> <cases>\n");
        return 2;
    }
    std::mt19937_64 rng(std::strtoull(argv[1], nullptr, 10));
    const long cases = std::strtol(argv[2], nullptr, 10);
    std::uniform_int_distribution<int> size_class(0, 99);
    std::uniform_int_distribution<int> large(0, 199);
    size_t total = 0;
    for (long c = 0; c < cases; ++c) {
        // Mostly around and above the size where the sort changes method.
        const int cls = size_class(rng);
        const size_t n = cls < 10 ? std::uniform_int_distribution<size_t>(0, 600)(rng)
                                  : std::uniform_int_distribution<size_t>(500, 1000)(rng);
        // Now and then a large set, whose runs of shared high bits and whose grid
        // columns are long enough to be counted again.
        const Polygon points =
            make_cloud(rng, large(rng) == 0 ? std::uniform_int_distribution<size_t>(4000, 30000)(rng) : n);
        total += points.size();
        Polygon sorted = points;
        vardel::sort_hull_order(sorted);
        const Polygon hull = vardel::get_polygon_convex_hull(points);
        if (!same_bits(sorted, reference_sorted(points)) || !same_bits(hull, reference_hull(points))) {
            std::printf("case %ld differs (%zu points)\n", c, points.size());
            return 1;
        }
    }
    std::printf("ok %ld %zu\n", cases, total);
    return 0;
}
