#include "core/path/nesting.h"

#include <cmath>

#include "core/interrupt.h"
#include "core/path/analysis.h"
#include "core/command.h"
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
// library's containment rule, a step per vertex.
bool probe_inside(Point p, const ContourProbe& other) {
    count_steps();
    const Rect& b = other.bounds;
    if (p.x < b.min_x || p.x > b.max_x || p.y < b.min_y || p.y > b.max_y) return false;
    count_steps(other.vertices.size());
    return point_in_polygon(p.x, p.y, other.vertices);
}

// How many of the other probed contours contain contour i's probe point.
template <class Probes>
size_t containment_count(const Probes& probes, size_t i) {
    size_t count = 0;
    for (size_t j = 0; j < probes.size(); ++j) {
        if (j != i && probes[j] && probe_inside(probes[i]->probe, *probes[j])) ++count;
    }
    return count;
}

}  // namespace

std::optional<ValidContour> valid_contour(const Geometry& contour) {
    const CommandRows& rows = contour.data;
    if (rows.size() < 2 || command_type_code(rows[0]) != 1) return std::nullopt;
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
    for (size_t i = 0; i < closed.size(); ++i) {
        const bool even = containment_count(probes, i) % 2 == 0;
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

    // Linked both ways when the first vertex of one lies inside the other.
    std::vector<std::vector<size_t>> neighbours(n);
    for (size_t i = 0; i < n; ++i) {
        const Polygon& outline = valid[i].vertices;
        if (outline.empty()) continue;
        for (size_t j = 0; j < n; ++j) {
            if (j == i || valid[j].vertices.empty()) continue;
            const Point p = valid[j].vertices.front();
            count_steps(outline.size());
            if (point_in_polygon(p.x, p.y, outline)) {
                neighbours[i].push_back(j);
                neighbours[j].push_back(i);
            }
        }
    }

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
            for (size_t v : neighbours[u]) {
                if (!marked[v]) {
                    marked[v] = true;
                    stack.push_back(v);
                }
            }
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
    InnerOuterSplit split;
    for (size_t i = 0; i < contours.size(); ++i) {
        const bool inner = probes[i] && containment_count(probes, i) % 2 == 1;
        (inner ? split.inner : split.outer).push_back(i);
    }
    return split;
}

}  // namespace vardel
