// Which contours contain a point: the candidates are the contours whose box
// holds it, as an index over the boxes reports them, and each candidate's
// outline decides by the library's containment rule (PreparedPolygon). An
// outline is gathered and prepared when a probe first reaches its box: on a
// sheet of separate contours no probe reaches another contour's box, and
// none is ever made.
//
// Whether a contour lies inside another (contour_place) is decided by
// points of its own vertex list, tried in a fixed order: every vertex from
// the first, then the midpoint of every edge from the first (edge k runs
// from vertex k to vertex k + 1, the last edge back to vertex 0). A point
// that lies on the other contour's boundary (where the containment rule's
// on-edge test holds) decides nothing; the first point off it decides. The
// midpoint of an edge that is also one of the other's edges (the same two
// end points, either way round) lies on its boundary, as the on-edge test
// finds in exact arithmetic: it is not tried, since far from the origin its
// rounding can put it a hair off the edge. A
// contour whose every point lies on the other's boundary (a copy of it, or
// one drawn along its edges) is not inside it: its place is the boundary
// (contour_place), which a caller may decide by other outlines of the two.
// So outlines that share an edge are never inside each other, whichever
// vertex they start from, while a hole that touches its outline at its
// first vertex is still inside.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/interrupt.h"
#include "core/path/bounds_index.h"
#include "core/shape/polygon.h"
#include "core/types.h"

namespace vardel {

// A contour's outline prepared for many probes; its vertices are its own or
// held elsewhere. Made in place and never moved: the prepared test refers to
// the vertices.
class Outline {
public:
    explicit Outline(Polygon vertices);
    explicit Outline(std::span<const Point> vertices);
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;

    bool contains(Point p);
    PointPlace locate(Point p);

    std::span<const Point> vertices() const { return vertices_; }

    // Whether a to b, either way round, is one of the edges (the closing one
    // included), end points compared as floats; the edges are sorted on
    // first use.
    bool has_edge(Point a, Point b);

private:
    Polygon own_;
    std::span<const Point> vertices_;
    PreparedPolygon prepared_;
    std::vector<std::pair<Point, Point>> edges_;  // sorted, each lesser end first; none with a NaN
    bool edges_sorted_ = false;
};

// The midpoint of an edge, the same whichever end comes first.
inline Point edge_midpoint(Point a, Point b) { return Point{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

// Where a contour lies against another by the points of its vertex list,
// in the order above: the place of the first point off the other's
// boundary, or Boundary when every point lies on it. place_of(q) tells
// where q lies against the other contour (a routine's own bounds test
// folded in: a point outside them is Outside), edge_of_other(a, b) whether
// a to b is one of its edges; `first` is vertex 0, and vertices_of() gives
// the whole list, asked for only when vertex 0 lies on the other's
// boundary. A step per point tried.
template <class PlaceOf, class EdgeOf, class VerticesOf>
PointPlace contour_place(Point first, PlaceOf&& place_of, EdgeOf&& edge_of_other, VerticesOf&& vertices_of) {
    count_steps();
    const PointPlace p0 = place_of(first);
    if (p0 != PointPlace::Boundary) return p0;
    const std::span<const Point> v = vertices_of();
    const size_t n = v.size();
    for (size_t k = 1; k < n; ++k) {
        count_steps();
        const PointPlace p = place_of(v[k]);
        if (p != PointPlace::Boundary) return p;
    }
    for (size_t k = 0; k < n; ++k) {
        count_steps();
        const Point a = v[k], b = v[k + 1 == n ? 0 : k + 1];
        if (edge_of_other(a, b)) continue;
        const PointPlace p = place_of(edge_midpoint(a, b));
        if (p != PointPlace::Boundary) return p;
    }
    return PointPlace::Boundary;
}

// contour_place of the inner outline's points in the outer outline:
// inner() and outer() give the Outlines, inner() asked for only when `first`
// (vertex 0 of inner's) lies on outer's boundary; place_in_bounds(q, place)
// narrows outer's place of q by a routine's own bounds test.
template <class InnerOf, class OuterOf, class InBounds>
PointPlace outline_place(Point first, InnerOf&& inner, OuterOf&& outer, InBounds&& place_in_bounds) {
    return contour_place(
        first, [&](Point q) { return place_in_bounds(q, outer().locate(q)); },
        [&](Point a, Point b) { return outer().has_edge(a, b); }, [&] { return inner().vertices(); });
}

// Contours given by their boxes and outlines: outline_of(k) returns contour
// k's Outline (as a prvalue), and is called at most once for each k. The
// boxes are not copied: they must outlive the containment, unchanged, and no
// point outside a contour's box may lie inside its outline.
template <class OutlineOf>
class Containment {
public:
    Containment(std::span<const Rect> boxes, OutlineOf outline_of)
        : index_(boxes), outline_of_(std::move(outline_of)) {}

    size_t size() const { return index_.size(); }

    // f(k) for every contour once, in the index's order: probes made in
    // this order find the index's nodes still in the cache.
    template <class F>
    void for_each_entry(F&& f) const {
        index_.for_each_entry(std::forward<F>(f));
    }

    // visit(j) for every contour j other than `self` whose box holds q (a
    // Point or a Rect, inclusive; a NaN bound never excludes), in the
    // index's order, a step each.
    template <class Query, class Visit>
    void for_each_candidate(size_t self, const Query& q, Visit&& visit) const {
        index_.for_each_holding(q, [&](size_t j) {
            count_steps();
            if (j != self) visit(j);
        });
    }

    // The probe of each contour against the others: for every contour i in
    // the index's order, visit(i, j) for each candidate j of query_of(i).
    template <class QueryOf, class Visit>
    void for_each_pair(QueryOf&& query_of, Visit&& visit) const {
        for_each_entry([&](size_t i) { for_each_candidate(i, query_of(i), [&](size_t j) { visit(i, j); }); });
    }

    // Whether contour k's outline contains p, the outline made on first use.
    bool contains(size_t k, Point p) { return outline(k).contains(p); }
    PointPlace locate(size_t k, Point p) { return outline(k).locate(p); }

    // Contour k's outline, made on first use.
    Outline& outline(size_t k) {
        if (outlines_.empty()) outlines_.resize(size());
        // Initialised from the prvalue itself: an Outline is never moved.
        if (!outlines_[k]) outlines_[k] = std::unique_ptr<Outline>(new Outline(outline_of_(k)));
        return *outlines_[k];
    }

    // Where contour `inner` lies against contour `outer` (outline_place),
    // both by their outlines; `first` is vertex 0 of inner's outline.
    template <class InBounds>
    PointPlace place(size_t inner, Point first, size_t outer, InBounds&& place_in_bounds) {
        return outline_place(
            first, [&]() -> Outline& { return outline(inner); }, [&]() -> Outline& { return outline(outer); },
            place_in_bounds);
    }

    // Whether it lies inside: a contour wholly on the other's boundary does not.
    template <class InBounds>
    bool inside(size_t inner, Point first, size_t outer, InBounds&& place_in_bounds) {
        return place(inner, first, outer, place_in_bounds) == PointPlace::Inside;
    }

private:
    const BoundsIndex index_;
    OutlineOf outline_of_;
    std::vector<std::unique_ptr<Outline>> outlines_;  // made on first use
};

}  // namespace vardel
