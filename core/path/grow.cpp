#include "core/path/grow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/interrupt.h"
#include "core/command.h"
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

// The parent of contour k: of the larger contours that hold its bounds, do
// not cross it and contain its first vertex, the smallest (the first of
// equal ones). The cheap tests go first.
std::optional<size_t> parent_of(const std::vector<GrowContour>& all, size_t k) {
    const GrowContour& c = all[k];
    std::optional<size_t> best;
    for (size_t s = 0; s < all.size(); ++s) {
        const GrowContour& o = all[s];
        count_steps();
        if (s == k || !bounds_contain(o.bounds, c.bounds) || !(o.area > c.area)) continue;
        if (best && !(o.area < all[*best].area)) continue;  // could not win
        if (find_any_intersection(c.contour.data, o.contour.data, false, false)) continue;
        count_steps(o.vertices.size());
        if (!point_in_polygon(c.vertices[0].x, c.vertices[0].y, o.vertices)) continue;
        best = s;
    }
    return best;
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
    std::vector<std::optional<size_t>> parent(n);
    for (size_t k = 0; k < n; ++k) parent[k] = parent_of(contours, k);

    // Outer contours (even depth) open groups in their own order; a hole
    // (odd depth) joins its parent's group, holes in ascending order.
    std::vector<std::vector<const GrowContour*>> holes(n);
    std::vector<size_t> outers;
    for (size_t k = 0; k < n; ++k) {
        size_t depth = 0;
        for (std::optional<size_t> p = parent[k]; p; p = parent[*p]) ++depth;
        if (depth % 2 == 0) {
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
