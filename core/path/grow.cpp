#include "core/path/grow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/interrupt.h"
#include "core/command.h"
#include "core/path/bounds_index.h"
#include "core/path/contours.h"
#include "core/path/intersections.h"
#include "core/path/nesting.h"
#include "core/path/queries.h"
#include "core/shape/polygon.h"
#include "core/shape/polygon_ops.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

constexpr double kScale = static_cast<double>(CLIPPER_SCALE);

struct GrowContour {
    Geometry contour;
    Polygon vertices;  // flattened, without a closing duplicate
    IntPolygon int_path;
    Rect bounds;
    double area = 0.0;
};

// Half the absolute shoelace sum, closing term included.
double ring_area(const Polygon& v) {
    double sum = 0.0;
    for (size_t k = 1; k <= v.size(); ++k) {
        const Point& a = v[k - 1];
        const Point& b = v[k == v.size() ? 0 : k];
        sum += a.x * b.y - a.y * b.x;
    }
    return 0.5 * std::fabs(sum);
}

std::optional<GrowContour> grow_contour(ValidContour&& valid) {
    Polygon vertices = std::move(valid.vertices);
    if (vertices.size() < 2) return std::nullopt;
    if (std::fabs(vertices.back().x - vertices.front().x) < kZero &&
        std::fabs(vertices.back().y - vertices.front().y) < kZero) {
        vertices.pop_back();
    }
    if (vertices.size() < 3) return std::nullopt;
    GrowContour g;
    g.area = ring_area(vertices);
    g.int_path = to_clipper_points(vertices, kScale);
    g.bounds = valid.geo.data.empty() ? Rect{} : get_bounding_rect(valid.geo.data);
    g.vertices = std::move(vertices);
    g.contour = std::move(valid.geo);
    return g;
}

bool bounds_contain(const Rect& outer, const Rect& inner) {
    return outer.min_x <= inner.min_x && outer.min_y <= inner.min_y && outer.max_x >= inner.max_x &&
           outer.max_y >= inner.max_y;
}

// The parent of each contour: of the larger contours that hold its bounds,
// do not cross it and contain its first vertex, the smallest (the first of
// equal ones). The index gives the contours that hold its bounds; they are
// tried smallest first (earlier first among equal areas), so the first to
// pass both full tests is the parent.
std::vector<std::optional<size_t>> find_parents(const std::vector<GrowContour>& all) {
    std::vector<Rect> bounds;
    bounds.reserve(all.size());
    for (const GrowContour& c : all) bounds.push_back(c.bounds);
    const BoundsIndex index(bounds);
    // A contour around many others is tried as the parent of each: prepared once.
    std::vector<PreparedPolygon> outlines;
    outlines.reserve(all.size());
    for (const GrowContour& c : all) outlines.emplace_back(c.vertices);
    std::vector<std::optional<size_t>> parent(all.size());
    std::vector<size_t> candidates;
    for (size_t k = 0; k < all.size(); ++k) {
        const GrowContour& c = all[k];
        // Bounds with a NaN are held by none, not even by themselves.
        if (!bounds_contain(c.bounds, c.bounds)) continue;
        candidates.clear();
        index.for_each_holding(c.bounds, [&](size_t s) {
            if (s != k && bounds_contain(all[s].bounds, c.bounds) && all[s].area > c.area) candidates.push_back(s);
        });
        // Smallest (area, position) first, taken off a heap: most often the
        // first one passes and the rest are never ordered. Areas here are
        // never NaN: each is greater than c.area.
        const auto later = [&](size_t l, size_t r) {
            return all[r].area < all[l].area || (all[r].area == all[l].area && r < l);
        };
        std::make_heap(candidates.begin(), candidates.end(), later);
        for (auto end = candidates.end(); end != candidates.begin(); --end) {
            std::pop_heap(candidates.begin(), end, later);
            const GrowContour& o = all[*(end - 1)];
            if (find_any_intersection(c.contour.data, o.contour.data, false, false)) continue;
            if (!outlines[*(end - 1)].contains(c.vertices[0].x, c.vertices[0].y)) continue;
            parent[k] = *(end - 1);
            break;
        }
    }
    return parent;
}

// Whether each contour is a hole: an odd number of parent links up from it.
// Each link is followed once: a parent's answer is known before its child's
// is taken from it.
std::vector<bool> hole_flags(const std::vector<std::optional<size_t>>& parent) {
    std::vector<signed char> odd(parent.size(), -1);  // -1: not yet known
    std::vector<size_t> chain;
    for (size_t k = 0; k < parent.size(); ++k) {
        size_t u = k;
        while (odd[u] < 0 && parent[u]) {
            chain.push_back(u);
            u = *parent[u];
        }
        if (odd[u] < 0) odd[u] = 0;
        for (; !chain.empty(); chain.pop_back()) odd[chain.back()] = static_cast<signed char>(1 - odd[*parent[chain.back()]]);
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

// One outer contour grown with its holes shrunk and cut out. All holes are
// cut in one difference: cut one at a time, the hole ring left by the first
// cut would count as material of its own in the next. So that overlapping
// holes drawn in opposite directions still add up, each hole's pieces are
// turned to run like the first hole's.
PolygonList grow_group(const GrowContour& outer, const std::vector<const GrowContour*>& holes, double amount) {
    PolygonList pieces = offset_polygon(from_clipper_points(outer.int_path, kScale), amount);
    if (pieces.empty() || holes.empty()) return pieces;
    PolygonList clips;
    std::optional<bool> first_positive;
    for (const GrowContour* hole : holes) {
        PolygonList shrunk = offset_polygon(from_clipper_points(hole->int_path, kScale), -amount);
        if (shrunk.empty()) continue;
        const bool positive = total_signed_area(shrunk) >= 0.0;
        if (!first_positive) first_positive = positive;
        for (Polygon& ring : shrunk) {
            if (positive != *first_positive) std::reverse(ring.begin(), ring.end());
            clips.push_back(std::move(ring));
        }
    }
    if (clips.empty()) return pieces;
    return get_polygon_sets_difference(pieces, clips);
}

}  // namespace

Geometry grow(const Geometry& geometry, double amount) {
    std::vector<GrowContour> contours;
    for (ValidContour& v : get_valid_contours_data(split_into_contours(geometry))) {
        if (std::optional<GrowContour> g = grow_contour(std::move(v))) contours.push_back(std::move(*g));
    }
    const size_t n = contours.size();
    const std::vector<std::optional<size_t>> parent = find_parents(contours);
    const std::vector<bool> hole = hole_flags(parent);

    // Outer contours (even depth) open groups in their own order; a hole
    // (odd depth) joins its parent's group, holes in ascending order.
    std::vector<std::vector<const GrowContour*>> holes(n);
    std::vector<size_t> outers;
    for (size_t k = 0; k < n; ++k) {
        if (!hole[k]) {
            outers.push_back(k);
        } else {
            holes[*parent[k]].push_back(&contours[k]);
        }
    }

    Geometry out;
    for (size_t k : outers) {
        for (const Polygon& ring : grow_group(contours[k], holes[k], amount)) append_ring_rows(ring, out.data);
    }
    return out;
}

}  // namespace vardel
