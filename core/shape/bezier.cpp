#include "core/shape/bezier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "core/error.h"
#include "core/shape/bezier_reach.h"
#include "core/shape/line.h"
#include "core/shape/polygon.h"
#include "core/tolerance.h"

namespace vardel {
namespace {

// Pieces halved this often span far less than a double can resolve (the
// extent of any finite curve is gone after about 2100 halvings). Deeper
// pieces are taken as flat, which bounds the adaptive work list whatever
// `max_subdivisions` asks for.
constexpr uint64_t kMaxAdaptiveLevels = 4096;

// Control-polygon length in x and y, summed from the end backwards.
double control_polygon_length(const Point3D& p0, const Point3D& p1, const Point3D& p2, const Point3D& p3) {
    return std::hypot(p2.x - p3.x, p2.y - p3.y) +
           (std::hypot(p1.x - p2.x, p1.y - p2.y) + std::hypot(p0.x - p1.x, p0.y - p1.y));
}

// ceil(q), at least 2 (NaN gives 2), saturated to the unsigned range.
uint64_t piece_count(double q) {
    const double c = std::ceil(q);
    if (!(c >= 2.0)) return 2;
    if (c >= 18446744073709551616.0) return UINT64_MAX;  // 2^64
    return static_cast<uint64_t>(c);
}

struct RowCurve {
    Point3D p0, p1, p2, p3;
};

// The 3-D curve of a Bezier row: controls at one and two thirds of the z rise.
RowCurve row_curve(const CommandRow& row, const Point3D& start) {
    const double z1 = row[3] * 0.3333333333333333 + start.z * 0.6666666666666666;
    const double z2 = row[3] * 0.6666666666666666 + start.z * 0.3333333333333333;
    return RowCurve{start, Point3D{row[4], row[5], z1}, Point3D{row[6], row[7], z2}, Point3D{row[1], row[2], row[3]}};
}

Point3D mid3(const Point3D& a, const Point3D& b) {
    return Point3D{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5};
}

Point mid2(const Point& a, const Point& b) { return Point{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

double squared_3d(double x, double y, double z) { return (x * x + y * y) + z * z; }

// Squared distance of p from the line through a along w (|w|^2 = ww), by the
// cross product.
double line_distance_sq_3d(const Point3D& p, const Point3D& a, const Point3D& w, double ww) {
    const double ex = p.x - a.x, ey = p.y - a.y, ez = p.z - a.z;
    const double cx = ey * w.z - ez * w.y;
    const double cy = ez * w.x - ex * w.z;
    const double cz = ex * w.y - ey * w.x;
    return squared_3d(cx, cy, cz) / ww;
}

Point lerp(const Point& a, const Point& b, double t) { return Point{(b.x - a.x) * t + a.x, (b.y - a.y) * t + a.y}; }

bool in_widened_range(double v, double lo, double hi) { return lo - kZero <= v && v <= hi + kZero; }

// Real roots of c3 t^3 + c2 t^2 + c1 t + c0, at most three, appended to roots.
void push_cubic_roots(double c0, double c1, double c2, double c3, std::vector<double>& roots) {
    if (std::fabs(c3) < kZeroCoefficient) {
        if (std::fabs(c2) < kZeroCoefficient) {
            if (std::fabs(c1) >= kZeroCoefficient) roots.push_back(-c0 / c1);
            return;
        }
        const double disc = c0 * (c2 * -4.0) + c1 * c1;
        if (disc < 0.0) return;
        const double sq = std::sqrt(disc);
        roots.push_back((sq - c1) / (2.0 * c2));
        roots.push_back((-c1 - sq) / (2.0 * c2));
        return;
    }
    const double a = c2 / c3, b = c1 / c3, c = c0 / c3;
    const double r = (((c * -27.0) + (9.0 * a) * b) - a * (a * (a * 2.0))) / 54.0;
    const double q = (b * 3.0 - a * a) / 9.0;
    const double q3 = (q * q) * q;
    const double disc = r * r + q3;
    if (disc >= 0.0) {
        const auto cbrt_signed = [](double x) { return std::copysign(std::pow(std::fabs(x), 0.3333333333333333), x); };
        const double sq = std::sqrt(disc);
        const double s = cbrt_signed(r + sq);
        const double u = cbrt_signed(r - sq);
        roots.push_back(a / -3.0 + (s + u));
        return;
    }
    // Rounding can push the cosine a hair outside [-1, 1]; acos would then
    // give NaN and three real crossings would be lost.
    double cos_arg = r / std::sqrt(-q3);
    if (cos_arg > 1.0) cos_arg = 1.0;
    if (cos_arg < -1.0) cos_arg = -1.0;
    const double theta = std::acos(cos_arg);
    const double m = 2.0 * std::sqrt(-q);
    roots.push_back(m * std::cos(theta / 3.0) - a / 3.0);
    roots.push_back(m * std::cos((theta + 2.0 * kPi) / 3.0) - a / 3.0);
    roots.push_back(m * std::cos((theta + 4.0 * kPi) / 3.0) - a / 3.0);
}

// Whether the adaptive subdivision may stop at this piece: both controls
// strictly within sqrt(tolerance_sq) of the chord's line (of p0 for a
// vanishing chord). A tolerance that is not positive never stops it.
bool adaptive_piece_is_flat(const CubicBezier& c, double tolerance_sq) {
    const double wx = c.p3.x - c.p0.x, wy = c.p3.y - c.p0.y;
    const double ww = wx * wx + wy * wy;
    const double e1x = c.p1.x - c.p0.x, e1y = c.p1.y - c.p0.y;
    const double e2x = c.p2.x - c.p0.x, e2y = c.p2.y - c.p0.y;
    if (ww < kZero) {
        return tolerance_sq > e1x * e1x + e1y * e1y && tolerance_sq > e2x * e2x + e2y * e2y;
    }
    const double cross1 = wx * e1y - wy * e1x;
    const double cross2 = wx * e2y - wy * e2x;
    const double limit = tolerance_sq * ww;
    return limit > cross1 * cross1 && limit > cross2 * cross2;
}

}  // namespace

Point bezier_point_at(Point p0, Point p1, Point p2, Point p3, double t) {
    return Point{cubic_at(p0.x, p1.x, p2.x, p3.x, t), cubic_at(p0.y, p1.y, p2.y, p3.y, t)};
}

std::pair<CubicBezier, CubicBezier> split_bezier_at(Point p0, Point p1, Point p2, Point p3, double t) {
    const Point q01 = lerp(p0, p1, t);
    const Point q12 = lerp(p1, p2, t);
    const Point q012 = lerp(q01, q12, t);
    const Point q23 = lerp(p2, p3, t);
    const Point q123 = lerp(q12, q23, t);
    const Point q = lerp(q012, q123, t);
    return {CubicBezier{p0, q01, q012, q}, CubicBezier{q, q123, q23, p3}};
}

std::vector<Segment3D> linearize_bezier(Point3D p0, Point3D p1, Point3D p2, Point3D p3, uint64_t n) {
    if (n > kMaxBezierSegments) {
        throw TooLarge("bezier needs " + std::to_string(n) + " pieces; the limit is " +
                       std::to_string(kMaxBezierSegments));
    }
    std::vector<Segment3D> out;
    out.reserve(static_cast<size_t>(n));
    for_each_bezier_piece(p0, p1, p2, p3, n, [&](uint64_t, const Segment3D& s) { out.push_back(s); });
    return out;
}

BezierRowPlan plan_bezier_row(const CommandRow& row, Point3D start, double max_seg_length) {
    const RowCurve c = row_curve(row, start);
    const double q = std::ceil(control_polygon_length(c.p0, c.p1, c.p2, c.p3) / max_seg_length);
    const uint64_t n = piece_count(q);
    return BezierRowPlan{c.p0, c.p1, c.p2, c.p3, n == 2 ? 2.0 : q, n};
}

void refuse_bezier_row(const BezierRowPlan& plan, double max_seg_length, uint64_t limit) {
    // Only a zero step (or one far too small) gets here: a negative or NaN
    // step gives the minimum count of 2.
    if (!(max_seg_length > 0.0)) throw ValueError("max_seg_length must be positive");
    throw_too_large("bezier", plan.needed, "pieces", "max_seg_length", max_seg_length, limit);
}

std::vector<Segment3D> linearize_bezier_row(const CommandRow& row, Point3D start, double max_seg_length) {
    const BezierRowPlan c = plan_bezier_row(row, start, max_seg_length);
    if (c.count > kMaxBezierSegments) refuse_bezier_row(c, max_seg_length, kMaxBezierSegments);
    return linearize_bezier(c.p0, c.p1, c.p2, c.p3, c.count);
}

uint64_t bezier_closest_point_samples(const CommandRow& row, Point3D start) {
    const RowCurve c = row_curve(row, start);
    return piece_count(control_polygon_length(c.p0, c.p1, c.p2, c.p3) / 0.005);
}

namespace {

// The closest-point sampling of one row in x and y: sample j is the curve at
// t = j / n, evaluated as the 3-D sampling evaluates its x and y.
struct ClosestSampling {
    Point p0, p1, p2, p3;
    uint64_t n;

    Point at(uint64_t j) const {
        return bezier_point_at(p0, p1, p2, p3, static_cast<double>(j) / static_cast<double>(n));
    }

    // Measures pieces begin .. end - 1 in order: a piece replaces `best` when
    // there is none yet or when it is strictly nearer.
    void scan(uint64_t begin, uint64_t end, Point q, std::optional<ClosestPoint>& best) const {
        Point a = at(begin);
        for_each_step(begin, end, [&](uint64_t i) {
            const Point b = at(i + 1);
            const ClosestPoint on = get_line_segment_closest_point(a, b, q);
            if (!best || on.distance_sq < best->distance_sq) {
                best = ClosestPoint{on.point, (static_cast<double>(i) + on.t) / static_cast<double>(n), on.distance_sq};
            }
            a = b;
        });
    }
};

// Fewer samples are measured one by one; blocks of fewer pieces are not
// divided further.
constexpr uint64_t kMinBlockedSamples = 256;
constexpr uint64_t kSmallBlock = 32;

// The nearest piece, as scan(0, n) finds it, passing over blocks of pieces
// that cannot hold a piece as near as one already known. First the piece at
// the middle of the block whose middle sample is nearest gives a squared
// distance `known` that the nearest piece cannot exceed. A block's samples
// lie within speed * (its span of t) of its middle sample, the speed of the
// curve being at most three times its longest control leg; with the rounding
// slack of the samples and of the projection, every piece of a block whose
// middle sample is farther than that from q by more than the square root of
// `known`, or of the nearest squared distance so far, is strictly farther
// than it: such a block can neither win nor tie, and the remaining blocks,
// taken in order, give the same first nearest piece. Large blocks that are
// not passed over are taken in small blocks, tested the same way. Only for
// a curve and query in the skip range, so that every distance is finite.
std::optional<ClosestPoint> blocked_closest(const ClosestSampling& s, const ControlBox& box, Point q) {
    const uint64_t n = s.n;
    const uint64_t size = std::max(kSmallBlock, static_cast<uint64_t>(std::sqrt(static_cast<double>(n))));
    const uint64_t blocks = (n + size - 1) / size;
    // The middle sample of pieces begin .. end - 1, and its distance from q.
    const auto middle = [](uint64_t begin, uint64_t end) { return begin + (end - begin) / 2; };
    const auto gap_at = [&](uint64_t j) {
        const Point m = s.at(j);
        const double dx = q.x - m.x, dy = q.y - m.y;
        return std::sqrt(dx * dx + dy * dy);
    };
    std::vector<double> gap(blocks);
    uint64_t nearest = 0;
    for_each_step(0, blocks, [&](uint64_t k) {
        gap[k] = gap_at(middle(k * size, std::min(n, (k + 1) * size)));
        if (gap[k] < gap[nearest]) nearest = k;
    });
    std::optional<ClosestPoint> best;
    const uint64_t probe = middle(nearest * size, std::min(n, (nearest + 1) * size));
    s.scan(probe, probe + 1, q, best);
    const double known = best->distance_sq;
    best.reset();

    const double leg =
        std::fmax(std::fmax(std::hypot(s.p1.x - s.p0.x, s.p1.y - s.p0.y), std::hypot(s.p2.x - s.p1.x, s.p2.y - s.p1.y)),
                  std::hypot(s.p3.x - s.p2.x, s.p3.y - s.p2.y));
    const double slack = 4.0 * rounding_slack(box);
    // How far the samples of a block of `pieces` pieces can lie from its
    // middle one: the span of t, at most pieces / n, widened for the rounding
    // of the t values and of the products.
    const auto reach = [&](uint64_t pieces) {
        return (3.0 * leg) * (static_cast<double>(pieces) / static_cast<double>(n) + 0x1p-50) * kSkipMargin + slack;
    };
    const double reach_large = reach(size), reach_small = reach(kSmallBlock);
    const auto passed_over = [&](double g, double r) {
        const double lower = g / kSkipMargin - r;
        if (!(lower > 0.0)) return false;
        const double lower_sq = lower * lower;
        const double limit = best ? std::fmin(known, best->distance_sq) : known;
        return lower_sq > kSkipFloorSq && lower_sq > limit * kSkipMargin;
    };
    for (uint64_t k = 0; k < blocks; ++k) {
        count_steps();
        if (passed_over(gap[k], reach_large)) continue;
        const uint64_t end = std::min(n, (k + 1) * size);
        for (uint64_t i = k * size; i < end; i += kSmallBlock) {
            const uint64_t stop = std::min(end, i + kSmallBlock);
            if (size > kSmallBlock && passed_over(gap_at(middle(i, stop)), reach_small)) continue;
            s.scan(i, stop, q, best);
        }
    }
    return best;
}

}  // namespace

std::optional<ClosestPoint> get_bezier_closest_point(const CommandRow& row, Point3D start, double x, double y) {
    const uint64_t n = bezier_closest_point_samples(row, start);
    // The pieces are measured as they are sampled, so a long curve costs time
    // but no memory; only a count past any useful time is refused.
    if (n > kMaxClosestPointSamples) {
        throw_too_large("bezier closest point", static_cast<double>(n), "samples", "step", 0.005,
                        kMaxClosestPointSamples);
    }
    const ClosestSampling s{Point{start.x, start.y}, Point{row[4], row[5]}, Point{row[6], row[7]},
                            Point{row[1], row[2]}, n};
    std::optional<ClosestPoint> best;
    // Where no distance compares, the first piece is the answer.
    if (no_distance_to_compare(x, y)) {
        s.scan(0, 1, Point{x, y}, best);
        return best;
    }
    const ControlBox box = control_box(s.p0, s.p1, s.p2, s.p3);
    // Within kSafeMagnitude every distance of the blocks' tests is finite.
    if (n >= kMinBlockedSamples && box.in_range && std::fabs(x) < kSafeMagnitude && std::fabs(y) < kSafeMagnitude) {
        return blocked_closest(s, box, Point{x, y});
    }
    s.scan(0, n, Point{x, y}, best);
    return best;
}

void flatten_bezier(Point3D p0, Point3D p1, Point3D p2, Point3D p3, double tolerance_sq, uint64_t depth,
                    Polygon3D& out) {
    // The recursion is at most 10 levels deep from depth 0, and none below a
    // larger starting depth.
    if (depth > 9) {
        out.push_back(p3);
        return;
    }
    const Point3D w{p3.x - p0.x, p3.y - p0.y, p3.z - p0.z};
    const double ww = squared_3d(w.x, w.y, w.z);
    double d1, d2;
    if (ww >= kZero) {
        d1 = line_distance_sq_3d(p1, p0, w, ww);
        d2 = line_distance_sq_3d(p2, p0, w, ww);
    } else {
        d1 = squared_3d(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
        d2 = squared_3d(p2.x - p0.x, p2.y - p0.y, p2.z - p0.z);
    }
    // A NaN deviation or tolerance fails the comparison and counts as not flat.
    if (!(std::fmax(d1, d2) <= tolerance_sq)) {
        const Point3D m01 = mid3(p0, p1), m12 = mid3(p1, p2), m23 = mid3(p2, p3);
        const Point3D m012 = mid3(m01, m12), m123 = mid3(m12, m23);
        const Point3D mid = mid3(m012, m123);
        flatten_bezier(p0, m01, m012, mid, tolerance_sq, depth + 1, out);
        flatten_bezier(mid, m123, m23, p3, tolerance_sq, depth + 1, out);
        return;
    }
    out.push_back(p3);
}

Polygon3D linearize_bezier_segment(Point3D p0, Point3D p1, Point3D p2, Point3D p3, std::optional<double> tolerance) {
    const double tolerance_sq = tolerance ? *tolerance * *tolerance : 0.0001;
    Polygon3D out{p0};
    flatten_bezier(p0, p1, p2, p3, tolerance_sq, 0, out);
    return out;
}

void subdivide_bezier_adaptive(Point p0, Point p1, Point p2, Point p3, uint64_t depth, uint64_t max_subdivisions,
                               double tolerance_sq, std::vector<Point>& out) {
    if (depth >= max_subdivisions) return;
    const uint64_t levels = std::min(max_subdivisions - depth, kMaxAdaptiveLevels);

    // A tolerance that is not positive never lets a piece be flat, nor does
    // a coordinate that is not finite (every half inherits one), so the whole
    // tree is split and the count, 2^levels - 1, is known up front.
    const bool all_finite = std::isfinite(p0.x) && std::isfinite(p0.y) && std::isfinite(p1.x) && std::isfinite(p1.y) &&
                            std::isfinite(p2.x) && std::isfinite(p2.y) && std::isfinite(p3.x) && std::isfinite(p3.y);
    if (!(tolerance_sq > 0.0) || !all_finite) {
        const uint64_t room = kMaxBezierSegments - std::min<uint64_t>(out.size(), kMaxBezierSegments);
        if (levels > 24 || (uint64_t{1} << levels) - 1 > room) {
            if (!(tolerance_sq > 0.0)) throw ValueError("tolerance_sq must be positive for this many subdivisions");
            throw TooLarge(
                "adaptive subdivision needs " + format_count(std::ldexp(1.0, static_cast<int>(levels)) - 1.0) +
                " points for a curve that is not finite; the limit is " + std::to_string(kMaxBezierSegments));
        }
    }

    // In-order walk with an explicit work list in place of recursion: the
    // left half is walked first, then the midpoint (the right half's start)
    // is appended, then the right half. Each pending right half still owes
    // its midpoint, so out.size() + pending.size() never exceeds the result.
    struct Piece {
        CubicBezier curve;
        uint64_t level;
    };
    std::vector<Piece> pending;
    Piece cur{CubicBezier{p0, p1, p2, p3}, 0};
    while (true) {
        while (cur.level < levels && !adaptive_piece_is_flat(cur.curve, tolerance_sq)) {
            const CubicBezier& c = cur.curve;
            const Point m01 = mid2(c.p0, c.p1), m12 = mid2(c.p1, c.p2), m23 = mid2(c.p2, c.p3);
            const Point m012 = mid2(m01, m12), m123 = mid2(m12, m23);
            const Point mid = mid2(m012, m123);
            if (out.size() + pending.size() >= kMaxBezierSegments) {
                throw TooLarge("adaptive subdivision needs more than " + std::to_string(kMaxBezierSegments) +
                               " points at tolerance_sq " + format_double(tolerance_sq) + "; the limit is " +
                               std::to_string(kMaxBezierSegments));
            }
            pending.push_back(Piece{CubicBezier{mid, m123, m23, c.p3}, cur.level + 1});
            cur = Piece{CubicBezier{c.p0, m01, m012, mid}, cur.level + 1};
        }
        if (pending.empty()) return;
        cur = pending.back();
        pending.pop_back();
        out.push_back(cur.curve.p0);
    }
}

std::vector<Point> linearize_bezier_adaptive(Point p0, Point p1, Point p2, Point p3, double tolerance_sq,
                                             uint64_t max_subdivisions) {
    std::vector<Point> out;
    subdivide_bezier_adaptive(p0, p1, p2, p3, 0, max_subdivisions, tolerance_sq, out);
    out.push_back(p3);
    return out;
}

void push_bezier_axis_extrema(double a, double b, double c, double d, std::vector<double>& out) {
    // Derivative / 3 = A t^2 + B t + C.
    const double qa = ((3.0 * b - a) - 3.0 * c) + d;
    const double qb = ((a - 2.0 * b) + c) * 2.0;
    const double qc = b - a;
    double roots[2];
    int count = 0;
    if (std::fabs(qa) < kZeroCoefficient) {
        if (std::fabs(qb) < kZeroCoefficient) return;
        roots[count++] = -qc / qb;
    } else {
        const double disc = qc * (-4.0 * qa) + qb * qb;
        if (disc < 0.0) return;
        const double sq = std::sqrt(disc);
        roots[count++] = (-sq - qb) / (2.0 * qa);
        roots[count++] = (sq - qb) / (2.0 * qa);
    }
    for (int i = 0; i < count; ++i) {
        const double t = roots[i];
        if (t > 0.0 && t < 1.0) out.push_back(cubic_at(a, b, c, d, t));
    }
}

Rect get_bezier_bounds(Point p0, Point p1, Point p2, Point p3) {
    std::vector<double> xs{p0.x, p3.x};
    std::vector<double> ys{p0.y, p3.y};
    push_bezier_axis_extrema(p0.x, p1.x, p2.x, p3.x, xs);
    push_bezier_axis_extrema(p0.y, p1.y, p2.y, p3.y, ys);
    constexpr double inf = std::numeric_limits<double>::infinity();
    Rect r{inf, inf, -inf, -inf};
    // fmin and fmax pass over a NaN value.
    for (double x : xs) {
        r.min_x = std::fmin(r.min_x, x);
        r.max_x = std::fmax(r.max_x, x);
    }
    for (double y : ys) {
        r.min_y = std::fmin(r.min_y, y);
        r.max_y = std::fmax(r.max_y, y);
    }
    return r;
}

std::vector<double> get_bezier_rect_intersections(Point p0, Point p1, Point p2, Point p3, const Rect& rect) {
    struct EdgeLine {
        bool x_edge;  // x = value, else y = value
        double value;
    };
    const EdgeLine edges[4] = {{true, rect.min_x}, {true, rect.max_x}, {false, rect.min_y}, {false, rect.max_y}};

    std::vector<double> ts;
    std::vector<double> roots;
    for (const EdgeLine& edge : edges) {
        const double a = edge.x_edge ? p0.x : p0.y, b = edge.x_edge ? p1.x : p1.y;
        const double c = edge.x_edge ? p2.x : p2.y, d = edge.x_edge ? p3.x : p3.y;
        const double c1 = (b - a) * 3.0;
        const double c2 = (c - b) * 3.0 - c1;
        const double c3 = ((d - a) - c1) - c2;
        const double c0 = a - edge.value;
        roots.clear();
        push_cubic_roots(c0, c1, c2, c3, roots);
        for (double t : roots) {
            if (!(t >= -kZero && t <= 1.000000001)) continue;  // a NaN root fails here
            if (t < 0.0) t = 0.0;
            else if (t > 1.0) t = 1.0;
            const bool inside = edge.x_edge
                                    ? in_widened_range(cubic_at(p0.y, p1.y, p2.y, p3.y, t), rect.min_y, rect.max_y)
                                    : in_widened_range(cubic_at(p0.x, p1.x, p2.x, p3.x, t), rect.min_x, rect.max_x);
            if (!inside) continue;
            const double rounded = std::round(t * 1e12) / 1e12;
            if (std::find(ts.begin(), ts.end(), rounded) == ts.end()) ts.push_back(rounded);
        }
    }
    if (std::find(ts.begin(), ts.end(), 0.0) == ts.end()) ts.push_back(0.0);
    if (std::find(ts.begin(), ts.end(), 1.0) == ts.end()) ts.push_back(1.0);
    // Every value is finite and distinct, so the order is total.
    std::sort(ts.begin(), ts.end());
    return ts;
}

std::vector<CubicBezier> clip_bezier_with_rect(Point p0, Point p1, Point p2, Point p3, const Rect& rect) {
    const std::vector<double> ts = get_bezier_rect_intersections(p0, p1, p2, p3, rect);
    std::vector<CubicBezier> pieces;
    if (ts.size() < 2) return pieces;
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        const double r = ts[i], t = ts[i + 1];
        if (std::fabs(t - r) < kSameParameter) continue;
        const Point m = bezier_point_at(p0, p1, p2, p3, (r + t) * 0.5);
        if (!(in_widened_range(m.x, rect.min_x, rect.max_x) && in_widened_range(m.y, rect.min_y, rect.max_y))) {
            continue;
        }
        const bool to_end = std::fabs(t - 1.0) < kSameParameter;
        if (r < kSameParameter) {
            pieces.push_back(to_end ? CubicBezier{p0, p1, p2, p3} : split_bezier_at(p0, p1, p2, p3, t).first);
        } else {
            const CubicBezier right = split_bezier_at(p0, p1, p2, p3, r).second;
            pieces.push_back(
                to_end ? right : split_bezier_at(right.p0, right.p1, right.p2, right.p3, (t - r) / (1.0 - r)).first);
        }
    }
    return pieces;
}

bool is_bezier_inside_polygons(Point p0, Point p1, Point p2, Point p3, const PolygonList& polygons) {
    const Rect box = get_bezier_bounds(p0, p1, p2, p3);
    const Point mid{((p1.x * 0.375 + p0.x * 0.125) + p2.x * 0.375) + p3.x * 0.125,
                    ((p1.y * 0.375 + p0.y * 0.125) + p2.y * 0.375) + p3.y * 0.125};
    const Point probes[7] = {
        {box.min_x, box.min_y}, {box.max_x, box.min_y}, {box.max_x, box.max_y}, {box.min_x, box.max_y}, p0, p3, mid};
    if (polygons.empty()) return false;
    for (const Point& probe : probes) {
        const bool in_some = std::any_of(polygons.begin(), polygons.end(), [&](const Polygon& polygon) {
            return point_in_polygon(probe.x, probe.y, polygon);
        });
        if (!in_some) return false;
    }
    return true;
}

bool bezier_row_reaches(const CommandRow& row, Point3D start, Point3D from, double radius_sq) {
    // A 2^-64 part of a curve is far below what its doubles resolve.
    constexpr int kLevels = 64;
    const auto inside = [&](const Point3D& p) {
        return radius_sq > squared_3d(p.x - from.x, p.y - from.y, p.z - from.z);
    };
    struct Piece {
        RowCurve curve;
        int level;
    };
    // Depth first, the left half at once and the right one kept: at most one
    // kept half per level below the piece in hand.
    std::array<Piece, kLevels + 1> stack;
    size_t n = 0;
    stack[n++] = Piece{row_curve(row, start), 0};
    while (n > 0) {
        const Piece piece = stack[--n];
        const RowCurve& c = piece.curve;
        count_steps(1);
        if (!inside(c.p0) || !inside(c.p3)) return true;
        if ((inside(c.p1) && inside(c.p2)) || piece.level == kLevels) continue;
        const Point3D m01 = mid3(c.p0, c.p1), m12 = mid3(c.p1, c.p2), m23 = mid3(c.p2, c.p3);
        const Point3D m012 = mid3(m01, m12), m123 = mid3(m12, m23);
        const Point3D mid = mid3(m012, m123);
        stack[n++] = Piece{RowCurve{mid, m123, m23, c.p3}, piece.level + 1};
        stack[n++] = Piece{RowCurve{c.p0, m01, m012, mid}, piece.level + 1};
    }
    return false;
}

QuadraticBezier convert_cubic_bezier_to_quadratic(Point p0, Point p1, Point p2, Point p3) {
    const Point control{p0.x * 0.14285714285714285 + (p2.x * 0.42857142857142855 + p1.x * 0.42857142857142855),
                        p0.y * 0.14285714285714285 + (p2.y * 0.42857142857142855 + p1.y * 0.42857142857142855)};
    return QuadraticBezier{p0, control, p3};
}

double bezier_flatness_sq(Point a, Point b, Point c, Point d) {
    const double wx = d.x - a.x, wy = d.y - a.y;
    const double len_sq = wx * wx + wy * wy;
    const double e1x = b.x - a.x, e1y = b.y - a.y;
    const double e2x = c.x - a.x, e2y = c.y - a.y;
    if (len_sq < kZero) return std::fmax(e1x * e1x + e1y * e1y, e2x * e2x + e2y * e2y);
    const double cross1 = e1x * wy - e1y * wx;
    const double cross2 = e2x * wy - e2y * wx;
    return std::fmax(cross1 * cross1 / len_sq, cross2 * cross2 / len_sq);
}

double perp_dist_sq(Point3D pt, Point3D origin, double vx, double vy, double vz, double norm_sq) {
    const double ex = pt.x - origin.x, ey = pt.y - origin.y, ez = pt.z - origin.z;
    const double kx = ey * vz - ez * vy;
    const double ky = ez * vx - ex * vz;
    const double kz = ex * vy - ey * vx;
    return squared_3d(kx, ky, kz) / norm_sq;
}

}  // namespace vardel
