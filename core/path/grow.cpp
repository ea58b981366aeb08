#include "core/path/grow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <optional>
#include <vector>

#include "core/bucket_sort.h"
#include "core/command.h"
#include "core/interrupt.h"
#include "core/path/containment.h"
#include "core/path/contours.h"
#include "core/path/intersections.h"
#include "core/path/nesting.h"
#include "core/path/queries.h"
#include "core/shape/polygon.h"
#include "core/shape/polygon_ops.h"
#include "core/shape/shoelace.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

constexpr double kScale = static_cast<double>(CLIPPER_SCALE);
constexpr size_t kNone = SIZE_MAX;
constexpr size_t kLines = SIZE_MAX;

// A valid contour with at least three vertices once a closing duplicate is
// dropped; its rows stay in the geometry.
struct GrowContour {
    size_t begin = 0, end = 0;
    size_t ring = kLines;  // its ring in GrowInput::rings, or kLines: its rows' end points
    double area = 0.0;
};

// Half the absolute shoelace sum, closing term included, relative to the
// first vertex (RingFrame): a translated sheet compares the same areas.
double ring_area(const Polygon& v) {
    if (v.empty()) return 0.0;
    const RingFrame frame(v[0]);
    double sum = 0.0;
    Point a = frame.local(v[0]);
    for (size_t k = 1; k <= v.size(); ++k) {
        const Point b = frame.local(v[k == v.size() ? 0 : k]);
        sum += shoelace_cross(a, b);
        a = b;
    }
    return 0.5 * std::fabs(sum);
}

// The vertices without a closing duplicate; false when fewer than three
// remain (or fewer than two were).
bool drop_closing_duplicate(Polygon& v) {
    if (v.size() < 2) return false;
    if (std::fabs(v.back().x - v.front().x) < kZero && std::fabs(v.back().y - v.front().y) < kZero) v.pop_back();
    return v.size() >= 3;
}

bool bounds_contain(const Rect& outer, const Rect& inner) {
    return outer.min_x <= inner.min_x && outer.min_y <= inner.min_y && outer.max_x >= inner.max_x &&
           outer.max_y >= inner.max_y;
}

// The contours grow works on, in order: where their rows are, their rings
// (kept only for contours with curves: a contour of Lines has its rows' end
// points), bounds and first vertices.
struct GrowInput {
    const CommandRows& rows;
    std::vector<GrowContour> contours;
    std::vector<Polygon> rings;
    std::vector<Rect> bounds;  // of each contour's rows
    std::vector<Point> firsts;  // each contour's first vertex
    size_t vertex_count = 0;  // the ring vertices of all contours

    std::span<const CommandRow> rows_of(size_t k) const {
        return std::span<const CommandRow>(rows.data() + contours[k].begin, contours[k].end - contours[k].begin);
    }
    // Contour k's ring, into `out`.
    void ring(size_t k, Polygon& out) const {
        const GrowContour& c = contours[k];
        if (c.ring != kLines) {
            out = rings[c.ring];
            return;
        }
        out.clear();
        for (size_t i = c.begin; i < c.end; ++i) out.push_back(Point{rows[i][COL_X], rows[i][COL_Y]});
        drop_closing_duplicate(out);
    }
};

// The parent of each contour: of the larger contours that hold its bounds,
// do not cross it and contain it (contour_place, by its ring's points),
// the smallest (the first of equal ones). The index gives the contours that hold its bounds; they are
// tried smallest first (earlier first among equal areas), so the first to
// pass both full tests is the parent. Each contour's parent is found on its
// own, so the contours are taken in the index's order, for its cache.
std::vector<size_t> find_parents(const GrowInput& in) {
    const std::vector<GrowContour>& all = in.contours;
    const std::vector<Rect>& bounds = in.bounds;
    Containment containment(bounds, [&](size_t s) {
        Polygon v;
        in.ring(s, v);
        return Outline(std::move(v));
    });
    std::vector<size_t> parent(all.size(), kNone);
    std::vector<size_t> candidates;
    containment.for_each_entry([&](size_t k) {
        const Rect& b = bounds[k];
        // Bounds with a NaN are held by none, not even by themselves.
        if (!bounds_contain(b, b)) return;
        candidates.clear();
        containment.for_each_candidate(k, b, [&](size_t s) {
            if (bounds_contain(bounds[s], b) && all[s].area > all[k].area) candidates.push_back(s);
        });
        // Smallest (area, position) first, taken off a heap: most often the
        // first one passes and the rest are never ordered. Areas here are
        // never NaN: each is greater than all[k].area.
        const auto later = [&](size_t l, size_t r) {
            return all[r].area < all[l].area || (all[r].area == all[l].area && r < l);
        };
        std::make_heap(candidates.begin(), candidates.end(), later);
        for (auto end = candidates.end(); end != candidates.begin(); --end) {
            std::pop_heap(candidates.begin(), end, later);
            const size_t s = *(end - 1);
            if (find_any_intersection(in.rows_of(k), in.rows_of(s), false, false)) continue;
            if (!containment.inside(k, in.firsts[k], s, [](Point, PointPlace place) { return place; })) continue;
            parent[k] = s;
            break;
        }
    });
    return parent;
}

// Whether each contour is a hole: an odd number of parent links up from it.
// Each link is followed once: a parent's answer is known before its child's
// is taken from it.
std::vector<bool> hole_flags(const std::vector<size_t>& parent) {
    std::vector<signed char> odd(parent.size(), -1);  // -1: not yet known
    std::vector<size_t> chain;
    for (size_t k = 0; k < parent.size(); ++k) {
        size_t u = k;
        while (odd[u] < 0 && parent[u] != kNone) {
            chain.push_back(u);
            u = parent[u];
        }
        if (odd[u] < 0) odd[u] = 0;
        for (; !chain.empty(); chain.pop_back())
            odd[chain.back()] = static_cast<signed char>(1 - odd[parent[chain.back()]]);
    }
    count_steps(parent.size());
    return std::vector<bool>(odd.begin(), odd.end());
}

double total_signed_area(const PolygonList& rings) {
    double sum = 0.0;
    for (const Polygon& r : rings) sum += get_polygon_signed_area(r);
    return sum;
}

void append_ring_rows(const Polygon& ring, CommandRows& rows) {
    rows.push_back(move_row({ring[0].x, ring[0].y, 0.0}));
    for (size_t k = 1; k < ring.size(); ++k) rows.push_back(line_row({ring[k].x, ring[k].y, 0.0}));
    rows.push_back(line_row({ring[0].x, ring[0].y, 0.0}));
}

// A contour's ring on the clipping engine's integer grid.
IntPolygon grid_ring(const GrowInput& in, size_t k, Polygon& scratch) {
    in.ring(k, scratch);
    return to_clipper_points(scratch, kScale);
}

// The engine's calls cannot be interrupted: their work is counted when they
// return, a vertex they were given as this many steps of the core's loops
// (about the ratio of their times), so that Ctrl-C is heard between them.
constexpr uint64_t kStepsPerEngineVertex = 256;

// Well inside the engine's range (a quarter of the int64 range): an offset
// whose coordinates and reach stay below this is never refused.
constexpr double kSafeReach = 0x1p59;

// Whether the offset of the ring by `amount` is certain to leave nothing,
// with no error to report: a convex ring (every turn one way, winding once)
// shrunk by more than half the smaller side of its bounds holds no point
// that far from its edges, and the margin covers the engine's rounding of
// its offset points to the grid. Self-crossing rings are left to the engine:
// a bow tie shrunk by more than its bounds still gives a ring.
bool shrinks_away(const IntPolygon& ring, double amount) {
    if (ring.size() < 3 || !(amount <= -kZero) || !(-amount * kScale < kSafeReach / 2)) return false;
    int64_t min_x = ring[0].x, max_x = ring[0].x, min_y = ring[0].y, max_y = ring[0].y;
    for (const IntPoint& p : ring) {
        // Also keeps every difference and cross product below in range.
        if (!(std::fabs(static_cast<double>(p.x)) < kSafeReach / 2 &&
              std::fabs(static_cast<double>(p.y)) < kSafeReach / 2)) {
            return false;
        }
        min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
    const double side = static_cast<double>(std::min(max_x - min_x, max_y - min_y));
    const double far = std::max(std::max(std::fabs(static_cast<double>(min_x)), std::fabs(static_cast<double>(max_x))),
                                std::max(std::fabs(static_cast<double>(min_y)), std::fabs(static_cast<double>(max_y))));
    if (!(-amount * kScale > 0.5 * side + 2.0 + far * 0x1p-50)) return false;
    // Convex: the edges (repeated points skipped) all turn one way, none
    // turns back on the one before, and their x direction changes sign
    // twice at most, as it does once round.
    const size_t n = ring.size();
    const auto edge = [&](size_t k) {
        const IntPoint& a = ring[k];
        const IntPoint& b = ring[(k + 1) % n];
        return std::pair<int64_t, int64_t>{b.x - a.x, b.y - a.y};
    };
    std::pair<int64_t, int64_t> last{0, 0}, first{0, 0};
    int turn = 0, x_changes = 0, x_sign = 0, first_x_sign = 0;
    for (size_t k = 0; k <= n; ++k) {
        const auto e = k < n ? edge(k) : first;
        if (e.first == 0 && e.second == 0) continue;
        if (last.first != 0 || last.second != 0) {
            const __int128 cross =
                static_cast<__int128>(last.first) * e.second - static_cast<__int128>(last.second) * e.first;
            const __int128 dot =
                static_cast<__int128>(last.first) * e.first + static_cast<__int128>(last.second) * e.second;
            if (cross == 0 && dot < 0) return false;
            const int t = cross > 0 ? 1 : cross < 0 ? -1 : 0;
            if (t != 0 && turn != 0 && t != turn) return false;
            if (t != 0) turn = t;
        } else {
            first = e;
        }
        if (k < n && e.first != 0) {
            const int sx = e.first > 0 ? 1 : -1;
            if (first_x_sign == 0) first_x_sign = sx;
            if (x_sign != 0 && sx != x_sign) ++x_changes;
            x_sign = sx;
        }
        last = e;
    }
    if (x_sign != 0 && x_sign != first_x_sign) ++x_changes;  // round to the first edge
    count_steps(n);
    return turn != 0 && x_changes <= 2;
}

// The offset alone keeps the direction of the ring it was given: a clockwise
// outline comes back clockwise, a pocket it closes counter-clockwise. Such
// pieces, which run one way or the other all together, are turned to run as
// the difference leaves its pieces, outlines counter-clockwise and holes
// clockwise: the engine's pieces end to end, as it reverses them itself; the
// ring that an amount too small to offset leaves as it was from its first
// vertex on, as the ring drawn the other way from that vertex comes back.
PolygonList outlines_counter_clockwise(PolygonList pieces, double amount) {
    if (!(total_signed_area(pieces) < 0.0)) return pieces;
    const size_t keep = std::fabs(amount) < kZero ? 1 : 0;
    for (Polygon& ring : pieces) std::reverse(ring.begin() + keep, ring.end());
    return pieces;
}

// One outer contour grown with its holes shrunk and cut out. All holes are
// cut in one difference: cut one at a time, the hole ring left by the first
// cut would count as material of its own in the next. So that overlapping
// holes drawn in opposite directions still add up, each hole's pieces are
// turned to run like the first hole's.
PolygonList grow_group(const GrowInput& in, size_t outer, std::span<const size_t> holes, double amount,
                       Polygon& scratch) {
    const IntPolygon outline = grid_ring(in, outer, scratch);
    // The engine would take long to find nothing where a ring is shrunk far
    // beyond its size.
    if (shrinks_away(outline, amount)) return {};
    PolygonList pieces = offset_polygon(from_clipper_points(outline, kScale), amount);
    count_steps(kStepsPerEngineVertex * outline.size());
    if (pieces.empty() || holes.empty()) return outlines_counter_clockwise(std::move(pieces), amount);
    PolygonList clips;
    std::optional<bool> first_positive;
    size_t clip_vertices = 0;
    for (size_t hole : holes) {
        const IntPolygon hole_ring = grid_ring(in, hole, scratch);
        PolygonList shrunk = offset_polygon(from_clipper_points(hole_ring, kScale), -amount);
        count_steps(kStepsPerEngineVertex * hole_ring.size());
        if (shrunk.empty()) continue;
        const bool positive = total_signed_area(shrunk) >= 0.0;
        if (!first_positive) first_positive = positive;
        for (Polygon& ring : shrunk) {
            if (positive != *first_positive) std::reverse(ring.begin(), ring.end());
            clip_vertices += ring.size();
            clips.push_back(std::move(ring));
        }
    }
    if (clips.empty()) return outlines_counter_clockwise(std::move(pieces), amount);
    size_t piece_vertices = 0;
    for (const Polygon& p : pieces) piece_vertices += p.size();
    PolygonList cut = get_polygon_sets_difference(pieces, clips);
    count_steps(kStepsPerEngineVertex * (piece_vertices + clip_vertices));
    return cut;
}

// The valid contours of the geometry with a ring of at least three
// vertices, in order, found in one pass over its rows.
GrowInput grow_input(const Geometry& geometry) {
    GrowInput in{geometry.data, {}, {}, {}, {}, 0};
    Polygon ring;
    for_each_valid_contour(in.rows,
                           [&](size_t begin, size_t end, const Rect& bounds, const Polygon& vertices, bool lines) {
                               ring = vertices;
                               if (!drop_closing_duplicate(ring)) return;
                               GrowContour c{begin, end, kLines, ring_area(ring)};
                               if (!lines) {
                                   c.ring = in.rings.size();
                                   in.rings.push_back(ring);
                               }
                               in.contours.push_back(c);
                               in.bounds.push_back(bounds);
                               in.firsts.push_back(ring[0]);
                               in.vertex_count += ring.size();
                           });
    return in;
}

}  // namespace

Geometry grow(const Geometry& geometry, double amount) {
    const GrowInput in = grow_input(geometry);
    const size_t n = in.contours.size();
    const std::vector<size_t> parent = find_parents(in);
    const std::vector<bool> hole = hole_flags(parent);

    // Outer contours (even depth) open groups in their own order; a hole
    // (odd depth) joins its parent's group, holes in ascending order.
    std::vector<size_t> outers;
    bool any_hole = false;
    for (size_t k = 0; k < n; ++k) {
        if (!hole[k]) outers.push_back(k);
        any_hole = any_hole || hole[k];
    }
    Buckets<size_t> holes;  // the holes of each contour; no buckets without holes
    if (any_hole) {
        holes = sort_into_buckets<size_t>(n, [&](auto&& put) {
            for (size_t k = 0; k < n; ++k) {
                if (hole[k]) put(parent[k], k);
            }
        });
    }

    Geometry out;
    // A ring of v vertices comes out as v + 1 rows: room for as many as the
    // contours have, which grown mitred corners seldom exceed.
    out.data.reserve(in.vertex_count + n);
    Polygon scratch;
    for (size_t k : outers) {
        const std::span<const size_t> own = holes.size() == 0 ? std::span<const size_t>() : holes[k];
        for (const Polygon& ring : grow_group(in, k, own, amount, scratch)) append_ring_rows(ring, out.data);
        count_steps(1 + own.size());
    }
    return out;
}

}  // namespace vardel
