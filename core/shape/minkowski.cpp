#include "core/shape/minkowski.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/interrupt.h"
#include "core/numeric.h"
#include "core/shape/polygon.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

// Integer coordinates near the int64 limits must not overflow: sums saturate.
IntPoint add_points(IntPoint a, IntPoint b) { return {sat_add(a.x, b.x), sat_add(a.y, b.y)}; }

Polygon as_points(const IntPolygon& poly) {
    Polygon out;
    out.reserve(poly.size());
    for (const IntPoint& p : poly) out.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    return out;
}

// Whether every turn test that the hull makes on sums of these polygons is
// exact: coordinates within 2^52 keep every sum and difference an exact
// integer, and extents whose product is within 2^53 keep every product of
// differences exact. The hull then keeps exactly the strict vertices of the
// sum, whichever other points it is given.
bool sum_turns_are_exact(const IntPolygon& a, const IntPolygon& b) {
    constexpr int64_t kLimit = int64_t{1} << 52;
    int64_t extent_x = 0, extent_y = 0;
    for (const IntPolygon* poly : {&a, &b}) {
        int64_t lo_x = poly->front().x, hi_x = lo_x, lo_y = poly->front().y, hi_y = lo_y;
        for (const IntPoint& p : *poly) {
            if (p.x < -kLimit || p.x > kLimit || p.y < -kLimit || p.y > kLimit) return false;
            lo_x = std::min(lo_x, p.x);
            hi_x = std::max(hi_x, p.x);
            lo_y = std::min(lo_y, p.y);
            hi_y = std::max(hi_y, p.y);
        }
        extent_x += hi_x - lo_x;  // at most 2^54 in all: no overflow
        extent_y += hi_y - lo_y;
    }
    return static_cast<unsigned __int128>(extent_x) * static_cast<unsigned __int128>(extent_y) <=
           (static_cast<unsigned __int128>(1) << 53);
}

// The sums that can be vertices of the convex sum: sums of hull vertices,
// paired along the merge of the two hulls' edge directions. Both hulls run
// counter-clockwise from their smallest point, so their edge directions
// increase through one common turn and the merge compares neighbours only.
// At parallel edges every pair of their end points is kept.
Polygon merged_vertex_sums(const Polygon& ha, const Polygon& hb) {
    const size_t p = ha.size(), q = hb.size();
    Polygon out;
    auto add = [&](size_t i, size_t j) {
        const Point& a = ha[i % p];
        const Point& b = hb[j % q];
        out.push_back({b.x + a.x, b.y + a.y});
    };
    if (p < 3 || q < 3) {  // a point or a segment: every pair
        out.reserve(p * q);
        for (size_t i = 0; i < p; ++i) {
            for (size_t j = 0; j < q; ++j) add(i, j);
        }
        return out;
    }
    out.reserve(2 * (p + q));
    size_t i = 0, j = 0;
    while (i < p || j < q) {
        add(i, j);
        if (i == p) {
            ++j;
        } else if (j == q) {
            ++i;
        } else {
            const Point& a0 = ha[i];
            const Point& a1 = ha[(i + 1) % p];
            const Point& b0 = hb[j];
            const Point& b1 = hb[(j + 1) % q];
            const double turn = (a1.x - a0.x) * (b1.y - b0.y) - (a1.y - a0.y) * (b1.x - b0.x);
            if (turn > 0.0) {
                ++i;
            } else if (turn < 0.0) {
                ++j;
            } else {
                add(i + 1, j);
                add(i, j + 1);
                ++i;
                ++j;
            }
        }
    }
    return out;
}

// Every pairwise sum b + a, the outer loop over a.
Polygon all_sums(const Polygon& a, const Polygon& b) {
    Polygon out;
    out.reserve(a.size() * b.size());
    for (const Point& pa : a) {
        for (const Point& pb : b) out.push_back({pb.x + pa.x, pb.y + pa.y});
        count_steps(b.size());
    }
    return out;
}

// Refuses n x m pairs of per_pair points each when they come to more than
// kMaxPairwisePoints, before any is formed. n is at least 1.
void refuse_beyond_pairwise_cap(const char* what, size_t n, size_t m, uint64_t per_pair, const char* pairs) {
    if (m <= kMaxPairwisePoints / per_pair / n) return;
    const double count = static_cast<double>(n) * static_cast<double>(m) * static_cast<double>(per_pair);
    throw TooLarge(std::string(what) + " needs " + format_count(count) + " points (" + std::to_string(n) + " x " +
                   std::to_string(m) + " " + pairs + "); the limit is " + std::to_string(kMaxPairwisePoints));
}

}  // namespace

IntPolygonList get_polygon_minkowski_sum_convex(const IntPolygon& poly_a, const IntPolygon& poly_b) {
    if (poly_a.empty() || poly_b.empty()) return {};

    // Only sums of hull vertices of the two inputs can be vertices of the
    // result, and where the turn tests are exact the merge finds them all.
    // Where they round, which points the hull sees can change its result
    // (a cluster of sums a few units of rounding apart can pass for a vertex),
    // so it gets every sum.
    const bool exact = sum_turns_are_exact(poly_a, poly_b);
    if (!exact) refuse_beyond_pairwise_cap("minkowski sum", poly_a.size(), poly_b.size(), 1, "sums");
    const Polygon a = as_points(poly_a), b = as_points(poly_b);
    Polygon sums = exact ? merged_vertex_sums(get_polygon_convex_hull(a), get_polygon_convex_hull(b)) : all_sums(a, b);

    const Polygon hull = get_polygon_convex_hull(std::move(sums));
    if (hull.size() <= 2) return {};

    IntPolygon out;
    out.reserve(hull.size());
    for (const Point& p : hull) out.push_back({saturating_trunc_i64(p.x), saturating_trunc_i64(p.y)});
    return {std::move(out)};
}

PolygonList get_no_fit_polygon(const Polygon& subject, const Polygon& tool) {
    if (subject.empty() || tool.empty()) return {};
    const double scale = static_cast<double>(CLIPPER_SCALE);

    IntPolygon int_subject;
    int_subject.reserve(subject.size());
    for (const Point& p : subject) int_subject.push_back({to_scaled_trunc(p.x, scale), to_scaled_trunc(p.y, scale)});

    IntPolygon neg_tool;
    neg_tool.reserve(tool.size());
    for (const Point& p : tool) {
        // A coordinate saturated to INT64_MIN has no int64 negation: it saturates too.
        neg_tool.push_back({sat_neg(to_scaled_trunc(p.x, scale)), sat_neg(to_scaled_trunc(p.y, scale))});
    }
    const IntPoint first{to_scaled_trunc(tool.front().x, scale), to_scaled_trunc(tool.front().y, scale)};
    const double tx = static_cast<double>(first.x);
    const double ty = static_cast<double>(first.y);

    PolygonList result;
    for (const IntPolygon& poly : get_polygon_minkowski_sum_convex(int_subject, neg_tool)) {
        Polygon out;
        out.reserve(poly.size());
        for (const IntPoint& q : poly) {
            const int64_t x = saturating_trunc_i64(static_cast<double>(q.x) + tx);
            const int64_t y = saturating_trunc_i64(static_cast<double>(q.y) + ty);
            out.push_back({static_cast<double>(x) / scale, static_cast<double>(y) / scale});
        }
        result.push_back(std::move(out));
    }
    return result;
}

PolygonList get_inner_fit_polygon(const Polygon& outer, const Polygon& inner) {
    if (outer.empty() || inner.empty()) return {};
    const Rect o = get_polygon_bounds(outer);
    const Rect i = get_polygon_bounds(inner);

    if ((o.max_x - o.min_x) + kZero < (i.max_x - i.min_x) || (o.max_y - o.min_y) + kZero < (i.max_y - i.min_y)) {
        return {};
    }
    const Point lo{o.min_x - i.min_x, o.min_y - i.min_y};
    const Point hi{o.max_x - i.max_x, o.max_y - i.max_y};
    if (lo.x > hi.x || lo.y > hi.y) return {};
    return {Polygon{{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}}};
}

IntPolygon convolve_two_segments(IntPoint a1, IntPoint a2, IntPoint b1, IntPoint b2) {
    return {add_points(a1, b2), add_points(a1, b1), add_points(a2, b1), add_points(a2, b2)};
}

IntPolygonList convolve_point_sequences(const IntPolygon& seq_a, const IntPolygon& seq_b) {
    const size_t n = seq_a.size();
    const size_t m = seq_b.size();
    if (n < 2 || m < 2) return {};
    refuse_beyond_pairwise_cap("convolution", n, m, 4, "quadrilaterals");

    IntPolygonList out;
    out.reserve(n * m);
    for (size_t i = 0; i < n; ++i) {
        const IntPoint a_prev = seq_a[i == 0 ? n - 1 : i - 1];
        const IntPoint a_cur = seq_a[i];
        for (size_t j = 0; j < m; ++j) {
            const IntPoint b_prev = seq_b[j == 0 ? m - 1 : j - 1];
            out.push_back(convolve_two_segments(a_prev, a_cur, b_prev, seq_b[j]));
        }
        count_steps(m);
    }
    return out;
}

double calculate_input_scale(const PolygonList& polygons, int64_t max_int) {
    const double bound = static_cast<double>(max_int) * 0.1;
    double largest = 0.0;
    for (const Polygon& polygon : polygons) {
        for (const Point& p : polygon) {
            // Written so that a NaN coordinate fails both tests and is passed over.
            if (std::fabs(p.x) > largest) largest = std::fabs(p.x);
            if (std::fabs(p.y) > largest) largest = std::fabs(p.y);
        }
    }
    return bound / (largest > 1.0 ? largest : 1.0);
}

}  // namespace vardel
