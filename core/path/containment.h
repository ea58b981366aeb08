// Which contours contain a point: the candidates are the contours whose box
// holds it, as an index over the boxes reports them, and each candidate's
// outline decides by the library's containment rule (PreparedPolygon). An
// outline is gathered and prepared when a probe first reaches its box: on a
// sheet of separate contours no probe reaches another contour's box, and
// none is ever made.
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

private:
    Polygon own_;
    PreparedPolygon prepared_;
};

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
    bool contains(size_t k, Point p) {
        if (outlines_.empty()) outlines_.resize(size());
        // Initialised from the prvalue itself: an Outline is never moved.
        if (!outlines_[k]) outlines_[k] = std::unique_ptr<Outline>(new Outline(outline_of_(k)));
        return outlines_[k]->contains(p);
    }

private:
    const BoundsIndex index_;
    OutlineOf outline_of_;
    std::vector<std::unique_ptr<Outline>> outlines_;  // made on first use
};

}  // namespace vardel
