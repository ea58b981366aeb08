#include "core/path/nesting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/command.h"
#include "core/interrupt.h"
#include "core/path/analysis.h"
#include "core/path/bounds_index.h"
#include "core/path/contours.h"
#include "core/path/queries.h"
#include "core/shape/polygon.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

// A closed contour's end-point vertices, their bounds and its probe point
// (the first vertex), for the containment counts.
struct ContourProbe {
    Polygon vertices;
    Rect bounds;
    Point probe;
};

// The end-point vertices of the first run of `segments`, in x and y.
Polygon end_point_vertices(const std::vector<Polygon3D>& runs) {
    Polygon out;
    if (runs.empty()) return out;
    out.reserve(runs.front().size());
    for (const Point3D& p : runs.front()) out.push_back(Point{p.x, p.y});
    return out;
}

ContourProbe make_probe(Polygon&& vertices, const CommandRows& rows) {
    ContourProbe c{std::move(vertices), get_bounding_rect(rows), Point{}};
    if (!c.vertices.empty()) c.probe = c.vertices.front();
    return c;
}

// Inclusive bounds first (a comparison with NaN counts as inside), then the
// library's containment rule on the other contour's vertices.
bool probe_inside(Point p, const ContourProbe& other, PreparedPolygon& other_vertices) {
    count_steps();
    if (outside_rect(other.bounds, p.x, p.y)) return false;
    return other_vertices.contains(p.x, p.y);
}

// For each probed contour in order, how many of the other probed contours
// contain its probe point. The index only narrows the bounds test; each
// contour it reports is tested in full.
std::vector<size_t> containment_counts(const std::vector<std::optional<ContourProbe>>& probes) {
    std::vector<Rect> bounds;
    std::vector<size_t> ids;
    for (size_t j = 0; j < probes.size(); ++j) {
        if (!probes[j]) continue;
        bounds.push_back(probes[j]->bounds);
        ids.push_back(j);
    }
    const BoundsIndex index(bounds, ids);
    // A contour holding many others is probed by each: prepared once.
    std::vector<PreparedPolygon> vertices;
    vertices.reserve(probes.size());
    for (const std::optional<ContourProbe>& c : probes) {
        vertices.emplace_back(c ? std::span<const Point>(c->vertices) : std::span<const Point>());
    }
    std::vector<size_t> counts(probes.size(), 0);
    for (size_t i = 0; i < probes.size(); ++i) {
        if (!probes[i]) continue;
        const Point p = probes[i]->probe;
        index.for_each_holding(p, [&](size_t j) {
            if (j != i && probe_inside(p, *probes[j], vertices[j])) ++counts[i];
        });
    }
    return counts;
}

// Which valid contours contain the first vertex of which, as the two-way
// links between contours: for every ordered pair (i, j), i ascending, then j,
// the pair is linked when the first vertex of j lies inside i; j is then a
// neighbour of i and i of j, each list in the order of the pairs.
//
// Both lists come from one set of tests: inside[j] holds the i that contain
// j's first vertex, ascending, and holding[i] the j inside i, ascending. The
// pairs linking u are (i, u) with i < u, then (u, j), then (i, u) with
// i > u, which is the order of u's list. Containment can only hold where the
// vertex lies in the box of i's vertices (the containment test refuses any
// point outside that box), so the box index finds every linked pair.
class ContainmentLinks {
public:
    using Index = uint32_t;  // far more contours than rows fit in memory

    explicit ContainmentLinks(const std::vector<ValidContour>& valid) {
        const size_t n = valid.size();
        if (n > std::numeric_limits<Index>::max()) throw std::length_error("too many contours");
        std::vector<Rect> boxes;
        std::vector<size_t> ids;
        for (size_t i = 0; i < n; ++i) {
            if (valid[i].vertices.empty()) continue;
            boxes.push_back(vertex_box(valid[i].vertices));
            ids.push_back(i);
        }
        const BoundsIndex index(boxes, ids);
        // A contour holding many others is probed by each: prepared once.
        std::vector<PreparedPolygon> outlines;
        outlines.reserve(n);
        for (const ValidContour& c : valid) outlines.emplace_back(c.vertices);
        inside_start_.assign(1, 0);
        std::vector<Index> found;
        std::vector<size_t> holding_count(n, 0);
        for (size_t j = 0; j < n; ++j) {
            found.clear();
            if (!valid[j].vertices.empty()) {
                const Point p = valid[j].vertices.front();
                index.for_each_holding(p, [&](size_t i) {
                    if (i != j && outlines[i].contains(p.x, p.y)) found.push_back(static_cast<Index>(i));
                });
                std::sort(found.begin(), found.end());
            }
            for (Index i : found) ++holding_count[i];
            inside_.insert(inside_.end(), found.begin(), found.end());
            inside_start_.push_back(inside_.size());
        }
        inside_.shrink_to_fit();
        holding_start_.assign(n + 1, 0);
        for (size_t i = 0; i < n; ++i) holding_start_[i + 1] = holding_start_[i] + holding_count[i];
        holding_.resize(inside_.size());
        std::vector<size_t> next(holding_start_.begin(), holding_start_.end() - 1);
        for (size_t j = 0; j < n; ++j) {
            for (size_t k = inside_start_[j]; k < inside_start_[j + 1]; ++k) holding_[next[inside_[k]]++] = static_cast<Index>(j);
            count_steps(1 + inside_start_[j + 1] - inside_start_[j]);
        }
    }

    template <class F>
    void for_each_neighbour(size_t u, F&& f) const {
        const Index* in = inside_.data() + inside_start_[u];
        const Index* in_end = inside_.data() + inside_start_[u + 1];
        const Index* split = std::lower_bound(in, in_end, static_cast<Index>(u));
        for (const Index* i = in; i != split; ++i) f(*i);
        for (size_t k = holding_start_[u]; k < holding_start_[u + 1]; ++k) f(holding_[k]);
        for (const Index* i = split; i != in_end; ++i) f(*i);
    }

private:
    // The box of the vertices, open to infinity on an axis where a vertex
    // has a NaN coordinate: it holds the containment test's own box.
    static Rect vertex_box(const Polygon& vertices) {
        Rect r = get_polygon_bounds(vertices);
        constexpr double inf = std::numeric_limits<double>::infinity();
        for (const Point& v : vertices) {
            if (std::isnan(v.x)) r.min_x = -inf, r.max_x = inf;
            if (std::isnan(v.y)) r.min_y = -inf, r.max_y = inf;
        }
        return r;
    }

    std::vector<Index> inside_;
    std::vector<size_t> inside_start_;
    std::vector<Index> holding_;
    std::vector<size_t> holding_start_;
};

}  // namespace

std::optional<ValidContour> valid_contour(const Geometry& contour) {
    const CommandRows& rows = contour.data;
    if (rows.size() < 2 || command_type(rows[0]) != CommandType::Move) return std::nullopt;
    const bool closed = contour.is_closed(kDefaultTolerance);
    // Taken whether or not the contour is closed: it decodes every row.
    const Rect r = get_bounding_rect(rows);
    if (!closed || !((r.max_x - r.min_x) * (r.max_y - r.min_y) > kZero)) return std::nullopt;
    return ValidContour{contour, get_subpath_vertices(rows, 0), true};
}

std::vector<ValidContour> get_valid_contours_data(const std::vector<Geometry>& contours) {
    std::vector<ValidContour> out;
    for (const Geometry& c : contours) {
        if (std::optional<ValidContour> v = valid_contour(c)) out.push_back(std::move(*v));
    }
    return out;
}

std::vector<Geometry> normalize_winding_orders(const std::vector<Geometry>& contours) {
    std::vector<Geometry> out;
    std::vector<const Geometry*> closed;
    std::vector<std::optional<ContourProbe>> probes;
    for (const Geometry& c : contours) {
        if (c.data.empty() && c.pending_data.empty()) continue;
        if (!is_path_closed(c.data, kDefaultTolerance)) {
            out.push_back(c);
            continue;
        }
        closed.push_back(&c);
        probes.push_back(make_probe(end_point_vertices(c.segments()), c.data));
    }
    const std::vector<size_t> depth = containment_counts(probes);
    for (size_t i = 0; i < closed.size(); ++i) {
        const bool even = depth[i] % 2 == 0;
        const bool ccw = get_subpath_area(closed[i]->data, 0) > 0.0;
        out.push_back(even == ccw ? *closed[i] : reverse_contour(*closed[i]));
    }
    return out;
}

std::vector<Geometry> filter_to_external_contours(const std::vector<Geometry>& contours) {
    std::vector<Geometry> out;
    if (contours.empty()) return out;
    for (Geometry& c : normalize_winding_orders(contours)) {
        if (!c.data.empty() && get_subpath_area(c.data, 0) > kZero) out.push_back(std::move(c));
    }
    return out;
}

Geometry remove_inner_edges(const Geometry& geometry) {
    if (geometry.data.empty() && geometry.pending_data.empty()) return Geometry{};
    std::vector<Geometry> contours = split_into_contours(geometry);
    if (contours.empty()) return Geometry{};
    std::vector<Geometry> closed, open;
    for (Geometry& c : contours) (c.is_closed(kDefaultTolerance) ? closed : open).push_back(std::move(c));
    Geometry out;
    for (const Geometry& c : filter_to_external_contours(closed)) out.extend(c);
    for (const Geometry& c : open) out.extend(c);
    out.last_move_to = geometry.last_move_to;
    out.uniform_scalable = true;
    return out;
}

std::vector<Geometry> split_into_components(const Geometry& geometry) {
    if (geometry.data.empty() && geometry.pending_data.empty()) return {};
    const std::vector<Geometry> contours = split_into_contours(geometry);
    if (contours.size() < 2) return {geometry};
    const std::vector<ValidContour> valid = get_valid_contours_data(contours);
    const size_t n = valid.size();

    const ContainmentLinks links(valid);
    // Depth-first from each unmarked contour in turn; members in the order
    // they come off the stack.
    std::vector<Geometry> out;
    std::vector<bool> marked(n, false);
    std::vector<size_t> stack;
    for (size_t i = 0; i < n; ++i) {
        if (marked[i]) continue;
        marked[i] = true;
        stack.assign(1, i);
        Geometry component;
        component.uniform_scalable = geometry.uniform_scalable;
        while (!stack.empty()) {
            const size_t u = stack.back();
            stack.pop_back();
            component.extend(valid[u].geo);
            links.for_each_neighbour(u, [&](size_t v) {
                if (!marked[v]) {
                    marked[v] = true;
                    stack.push_back(v);
                }
            });
        }
        out.push_back(std::move(component));
    }
    return out;
}

InnerOuterSplit split_inner_and_outer_contours(const std::vector<Geometry>& contours) {
    std::vector<std::optional<ContourProbe>> probes(contours.size());
    for (size_t i = 0; i < contours.size(); ++i) {
        const CommandRows& rows = contours[i].data;
        if (rows.empty() || !is_path_closed(rows, kDefaultTolerance)) continue;
        const std::vector<Polygon3D> runs = contours[i].segments();
        if (runs.empty() || !(std::fabs(get_subpath_area(rows, 0)) > kZero)) continue;
        probes[i] = make_probe(end_point_vertices(runs), rows);
    }
    const std::vector<size_t> counts = containment_counts(probes);
    InnerOuterSplit split;
    for (size_t i = 0; i < contours.size(); ++i) {
        const bool inner = probes[i] && counts[i] % 2 == 1;
        (inner ? split.inner : split.outer).push_back(i);
    }
    return split;
}

}  // namespace vardel
