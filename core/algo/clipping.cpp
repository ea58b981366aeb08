#include "core/algo/clipping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "core/interrupt.h"
#include "core/shape/line.h"
#include "core/shape/polygon.h"
#include "core/shape/polygon_rule.h"
#include "core/tolerance.h"

namespace vardel {
namespace {

constexpr unsigned kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8;

// Moves of one end onto a boundary; exact arithmetic needs at most two.
constexpr int kMaxMovesPerEnd = 8;

// A coordinate on the boundary, or NaN, sets no bit.
unsigned outcode(double x, double y, const Rect& r) {
    unsigned code = 0;
    if (x < r.min_x) code |= kLeft;
    else if (x > r.max_x) code |= kRight;
    if (y < r.min_y) code |= kBelow;
    else if (y > r.max_y) code |= kAbove;
    return code;
}

// Which midpoints of the pieces lie in which polygon. The midpoints of one
// segment's pieces, taken in order along it, run monotonically in x and in
// y: p1 + t d rounds monotonically in t, and t rises. So for any edge, the
// probes whose y lies in its y-range form one run, and so do those whose x
// lies in a range. point_in_polygon's two tests act on an edge only for a
// probe in its y-range; of those probes, the ones clearly left of the edge's
// x-range (by more than the rounding of the crossing's x) are crossed by its
// ray for certain, and the ones clearly right of it are not, nor does the
// edge pass through them. So each edge runs the tests themselves only on the
// probes near its x-range, and marks the run of certain crossings by
// flipping the parity at its two ends; a running parity over the probes
// then adds them up. Each probe gets point_in_polygon's own answer.

using namespace point_in_polygon_rule;

// A segment of at most this many pieces, and a polygon holding at most this
// many of the probes, take the plain test.
constexpr size_t kPlainProbes = 4;

// The margin below keeps its rounding argument where no product of the
// crossing's x can overflow and no quotient can be blown up from the
// subnormal range: every coordinate 0 or of magnitude within [2^-510, 2^510].
constexpr double kMarginRange = 0x1p510;
constexpr double kMarginFloor = 0x1p-510;

bool margin_holds(double v) {
    const double m = std::fabs(v);
    return m == 0.0 || (m >= kMarginFloor && m <= kMarginRange);
}

// The crossing's x, (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x, for a
// probe strictly within the edge's y-range, differs from the exact one (in
// the edge's x-range) by at most 8 u (u = kUnitRoundoff) of |a.x| + |b.x|:
// five roundings (three differences, the product and the quotient) each
// within u relative, the quotient's factor (py - a.y) / (b.y - a.y) being
// in [0, 1], and the sum's rounding, of a value below |a.x| + |b.x|, give
// 6 u and terms in u^2. An underflow in the product adds at most 2^-511.
// The margin is four times the 8 u and 2^11 times the 2^-511.
constexpr double kCrossingSlack = 4.0 * 8.0 * kUnitRoundoff;
static_assert(kCrossingSlack == 0x1p-48);
double crossing_margin(const Point& a, const Point& b) {
    return (std::fabs(a.x) + std::fabs(b.x)) * kCrossingSlack + 0x1p-500;
}

// Probe indices [begin, end).
struct Run {
    size_t begin = 0, end = 0;
    bool empty() const { return begin >= end; }
    Run operator&(const Run& o) const { return Run{std::max(begin, o.begin), std::min(end, o.end)}; }
};

// One coordinate of the probes, rising or falling from first to last.
class MonotoneCoordinate {
public:
    MonotoneCoordinate(std::span<const double> v, bool rising) : v_(v), rising_(rising) {}

    // The probes with lo <= v <= hi (lo < v when lo_open).
    Run within(double lo, double hi, bool lo_open = false) const {
        if (rising_) {
            return Run{prefix([&](double x) { return lo_open ? x <= lo : x < lo; }),
                       prefix([&](double x) { return x <= hi; })};
        }
        return Run{prefix([&](double x) { return x > hi; }),
                   prefix([&](double x) { return lo_open ? x > lo : x >= lo; })};
    }

    // The probes with v < hi.
    Run below(double hi) const {
        if (rising_) return Run{0, prefix([&](double x) { return x < hi; })};
        return Run{prefix([&](double x) { return !(x < hi); }), v_.size()};
    }

private:
    // The length of the prefix on which pred holds (it holds on a prefix).
    template <class Pred>
    size_t prefix(Pred pred) const {
        return static_cast<size_t>(std::partition_point(v_.begin(), v_.end(), pred) - v_.begin());
    }

    std::span<const double> v_;
    bool rising_;
};

// Whether v is finite and rises (or falls, for !rising) monotonically.
bool monotone(std::span<const double> v, bool rising) {
    for (size_t k = 0; k < v.size(); ++k) {
        if (!std::isfinite(v[k])) return false;
        if (k > 0 && (rising ? v[k] < v[k - 1] : v[k] > v[k - 1])) return false;
    }
    return true;
}

// Sets inside[k] where point_in_polygon(px[k], py[k], polygon), for probes
// monotone in x and in y.
void mark_probes_inside(std::span<const double> px, std::span<const double> py, bool x_rising, bool y_rising,
                        std::span<const Point> polygon, std::vector<uint8_t>& inside) {
    const size_t n = polygon.size();
    if (n < 3) return;
    count_steps(n);
    // Probes outside the box of the vertices are outside; a NaN bound of the
    // box holds every probe on its side.
    const Rect box = get_polygon_bounds(polygon);
    const auto low = [](double v) { return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v; };
    const auto high = [](double v) { return std::isnan(v) ? std::numeric_limits<double>::infinity() : v; };
    const Run in_box = MonotoneCoordinate(px, x_rising).within(low(box.min_x), high(box.max_x)) &
                       MonotoneCoordinate(py, y_rising).within(low(box.min_y), high(box.max_y));
    if (in_box.empty()) return;
    const size_t first = in_box.begin, count = in_box.end - in_box.begin;
    if (count <= kPlainProbes) {
        for (size_t k = first; k < in_box.end; ++k) {
            count_steps(n);
            if (!inside[k] && point_in_polygon(px[k], py[k], polygon)) inside[k] = 1;
        }
        return;
    }
    const std::span<const double> xs = px.subspan(first, count), ys = py.subspan(first, count);
    const MonotoneCoordinate x_of(xs, x_rising), y_of(ys, y_rising);
    std::vector<uint8_t> on(count, 0), odd(count, 0), flips(count + 1, 0);
    for_each_step(0, n, [&](size_t e) {
        const Point& a = polygon[e];
        const Point& b = polygon[e + 1 == n ? 0 : e + 1];
        const double lo = edge_low_y(a, b), hi = edge_high_y(a, b);
        if (std::isnan(lo)) return;  // both ends NaN: the edge acts on nothing
        const Run in_range = y_of.within(lo, hi);
        if (in_range.empty()) return;
        Run tested = in_range;
        if (margin_holds(a.x) && margin_holds(b.x) && margin_holds(a.y) && margin_holds(b.y)) {
            const double m = crossing_margin(a, b);
            const double left = std::fmin(a.x, b.x) - m, right = std::fmax(a.x, b.x) + m;
            tested = tested & x_of.within(left, right);
            if (lo < hi) {
                const Run crossed = x_of.below(left) & y_of.within(lo, hi, true);
                if (!crossed.empty()) {
                    flips[crossed.begin] ^= 1;
                    flips[crossed.end] ^= 1;
                }
            }
        }
        for (size_t k = tested.begin; k < tested.end; ++k) {
            if (on_edge(a, b, xs[k], ys[k])) on[k] = 1;
            if (crosses_ray(a, b, xs[k], ys[k])) odd[k] ^= 1;
        }
        if (!tested.empty()) count_steps(tested.end - tested.begin);
    });
    uint8_t crossed = 0;
    for (size_t k = 0; k < count; ++k) {
        crossed ^= flips[k];
        if (on[k] || (crossed ^ odd[k])) inside[first + k] = 1;
    }
    count_steps(count);
}

// Whether some polygon holds (px, py): point_in_polygon, the polygons tried
// in order.
bool in_some_polygon(double px, double py, const PolygonList& polygons) {
    for (const Polygon& polygon : polygons) {
        count_steps(polygon.size());
        if (point_in_polygon(px, py, polygon)) return true;
    }
    return false;
}

// inside[k]: in_some_polygon(px[k], py[k], polygons).
std::vector<uint8_t> probes_inside(std::span<const double> px, std::span<const double> py,
                                   const PolygonList& polygons) {
    const size_t count = px.size();
    std::vector<uint8_t> inside(count, 0);
    if (count == 0) return inside;
    const bool x_rising = px.front() <= px.back(), y_rising = py.front() <= py.back();
    if (monotone(px, x_rising) && monotone(py, y_rising)) {
        for (const Polygon& polygon : polygons) mark_probes_inside(px, py, x_rising, y_rising, polygon, inside);
        return inside;
    }
    // Probes that are not finite (or not monotone, which rounding does not
    // make them) take the plain test.
    for (size_t k = 0; k < count; ++k) inside[k] = in_some_polygon(px[k], py[k], polygons);
    return inside;
}

// The pieces between neighbouring crossing parameters whose midpoint is
// inside some polygon (keep_inside) or inside none (otherwise). A few pieces
// are tested one by one, more together.
std::vector<Segment3D> split_by_polygons(Point3D p1, Point3D p2, const PolygonList& polygons, bool keep_inside) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
    const std::vector<double> ts =
        get_line_segment_polygon_intersections(Point{p1.x, p1.y}, Point{p2.x, p2.y}, polygons);
    // Piece k runs from ts[k] to ts[k + 1]; a piece shorter than kZero is
    // dropped.
    const auto kept = [&](size_t k) { return !(std::fabs(ts[k] - ts[k + 1]) < kZero); };
    const auto midpoint = [&](size_t k) {
        const double t = (ts[k] + ts[k + 1]) / 2.0;
        return Point{p1.x + t * dx, p1.y + t * dy};
    };
    std::vector<uint8_t> together;  // a flag per kept piece, when tested together
    if (ts.size() > kPlainProbes + 1) {
        std::vector<double> mx, my;
        for (size_t k = 0; k + 1 < ts.size(); ++k) {
            if (!kept(k)) continue;
            const Point m = midpoint(k);
            mx.push_back(m.x);
            my.push_back(m.y);
        }
        together = probes_inside(mx, my, polygons);
    }
    std::vector<Segment3D> pieces;
    size_t j = 0;
    for (size_t k = 0; k + 1 < ts.size(); ++k) {
        if (!kept(k)) continue;
        const Point m = midpoint(k);
        const bool inside = together.empty() ? in_some_polygon(m.x, m.y, polygons) : together[j++] != 0;
        if (inside != keep_inside) continue;
        const double a = ts[k], b = ts[k + 1];
        pieces.push_back(
            Segment3D{p1.x + a * dx, p1.y + a * dy, p1.z + a * dz, p1.x + b * dx, p1.y + b * dy, p1.z + b * dz});
    }
    return pieces;
}

}  // namespace

std::optional<std::pair<Point3D, Point3D>> clip_line_segment_with_rect(Point3D p1, Point3D p2, const Rect& rect) {
    unsigned c1 = outcode(p1.x, p1.y, rect);
    unsigned c2 = outcode(p2.x, p2.y, rect);
    if (c1 == 0 && c2 == 0) return std::pair{p1, p2};
    // The direction of the segment as passed in; it stays fixed while the
    // ends move along the line.
    const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
    int moves1 = 0, moves2 = 0;
    for (;;) {
        if (c1 & c2) return std::nullopt;
        const bool first = c1 != 0;
        const unsigned c = first ? c1 : c2;
        int& moves = first ? moves1 : moves2;
        Point3D& p = first ? p1 : p2;
        unsigned& code = first ? c1 : c2;
        if (moves == kMaxMovesPerEnd) {
            // The end alternates between two boundaries: at a corner, where
            // rounding puts each move a hair outside the other boundary, or
            // on values that are not finite. On a proper rect the end is
            // within rounding of it and is put onto it; an inverted rect
            // holds no point.
            if (!(rect.min_x <= rect.max_x && rect.min_y <= rect.max_y)) return std::nullopt;
            p.x = std::clamp(p.x, rect.min_x, rect.max_x);
            p.y = std::clamp(p.y, rect.min_y, rect.max_y);
            code = 0;
        } else {
            ++moves;
            const Point3D s = p1;  // every new point is computed from p1
            if (c & kAbove) {
                p = {s.x + dx * (rect.max_y - s.y) / dy, rect.max_y, s.z + dz * (rect.max_y - s.y) / dy};
            } else if (c & kBelow) {
                p = {s.x + dx * (rect.min_y - s.y) / dy, rect.min_y, s.z + dz * (rect.min_y - s.y) / dy};
            } else if (c & kRight) {
                p = {rect.max_x, s.y + dy * (rect.max_x - s.x) / dx, s.z + dz * (rect.max_x - s.x) / dx};
            } else {
                p = {rect.min_x, s.y + dy * (rect.min_x - s.x) / dx, s.z + dz * (rect.min_x - s.x) / dx};
            }
            code = outcode(p.x, p.y, rect);
        }
        if (c1 == 0 && c2 == 0) return std::pair{p1, p2};
    }
}

std::vector<Segment3D> clip_line_segment_with_polygons(Point3D p1, Point3D p2, const PolygonList& polygons) {
    if (polygons.empty()) return {};
    return split_by_polygons(p1, p2, polygons, true);
}

std::vector<Segment3D> subtract_polygons_from_line_segment(Point3D p1, Point3D p2, const PolygonList& polygons) {
    return split_by_polygons(p1, p2, polygons, false);
}

}  // namespace vardel
