#include "core/tolerance.h"
#include "core/shape/minkowski.h"

#include <cmath>
#include <new>

#include "core/numeric.h"
#include "core/shape/polygon.h"

namespace vardel {

namespace {

// Integer coordinates near the int64 limits must not overflow: sums saturate.
IntPoint add_points(IntPoint a, IntPoint b) { return {sat_add(a.x, b.x), sat_add(a.y, b.y)}; }

}  // namespace

IntPolygonList get_polygon_minkowski_sum_convex(const IntPolygon& poly_a, const IntPolygon& poly_b) {
    if (poly_a.empty() || poly_b.empty()) return {};
    const size_t n = poly_a.size();
    const size_t m = poly_b.size();
    if (m > Polygon().max_size() / n) throw std::bad_alloc();

    Polygon sums;
    sums.reserve(n * m);
    for (const IntPoint& a : poly_a) {
        const double ax = static_cast<double>(a.x);
        const double ay = static_cast<double>(a.y);
        for (const IntPoint& b : poly_b) {
            sums.push_back({static_cast<double>(b.x) + ax, static_cast<double>(b.y) + ay});
        }
    }

    const Polygon hull = get_polygon_convex_hull(sums);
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
    if (m > IntPolygonList().max_size() / n) throw std::bad_alloc();

    IntPolygonList out;
    out.reserve(n * m);
    for (size_t i = 0; i < n; ++i) {
        const IntPoint a_prev = seq_a[i == 0 ? n - 1 : i - 1];
        const IntPoint a_cur = seq_a[i];
        for (size_t j = 0; j < m; ++j) {
            const IntPoint b_prev = seq_b[j == 0 ? m - 1 : j - 1];
            out.push_back(convolve_two_segments(a_prev, a_cur, b_prev, seq_b[j]));
        }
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
