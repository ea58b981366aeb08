// Flattening at the measuring resolution: an Arc row by the arc linearizer at
// 0.1, a Bezier row into max(2, ceil(L / 0.1)) pieces (L its control-polygon
// length in x and y). Every path measure that flattens a curve goes through
// here, so that they all see the same pieces.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/command.h"
#include "core/interrupt.h"
#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/tolerance.h"
#include "core/types.h"

namespace vardel {

// The pieces of an Arc or Bezier row that starts at `start`, as a list: for
// results made of the pieces, so the linearizers' piece caps apply. Other
// row types give no pieces.
inline std::vector<Segment3D> measure_pieces(const CommandRow& row, Point3D start) {
    switch (command_type(row)) {
        case CommandType::Arc:
            return linearize_arc_row(row, start, kMeasureResolution);
        case CommandType::Bezier:
            return linearize_bezier_row(row, start, kMeasureResolution);
        default:
            return {};
    }
}

// fn(const Segment3D&) for each piece of an Arc or Bezier row, in order and
// without a list or a piece cap: for measures that only reduce over the
// pieces. Other row types give no pieces.
template <class F>
void for_each_measure_piece(const CommandRow& row, Point3D start, F&& fn) {
    switch (command_type(row)) {
        case CommandType::Arc:
            for_each_arc_row_piece(row, start, kMeasureResolution, fn);
            return;
        case CommandType::Bezier:
            for_each_bezier_row_piece(row, start, kMeasureResolution, fn);
            return;
        default:
            return;
    }
}

// Where the pieces of a row can lie, at any resolution and before rounding:
// the box of a Line's two ends, of an Arc's circle of the larger of its
// start and end radii around its centre (its pieces stay within it,
// whatever its sweep), of a Bezier's control points, its start included
// (its pieces stay within their hull), or of a Move's end point.
Rect row_vertex_hull(const CommandRow& row, Point3D start);

// A box that holds every vertex of the rows' pieces as the flattening
// computes them, the first row drawn from `start`: the union of their
// row_vertex_hull boxes, widened by 2^-30 of its magnitude. Every vertex is
// computed within a few units in the last place of that magnitude, from
// starts that differ from the row ends by as little, which the slack covers
// many times over (the count is in pieces.cpp). None when a bound is not
// finite or not below kSafeMagnitude, where the arithmetic may overflow or
// lose its relative error bound.
std::optional<Rect> rows_vertex_reach(std::span<const CommandRow> rows, Point3D start = {});

// A curve's pieces by ranges of their indices, each with a box that holds
// its vertices as they are computed, known before they are made: so that a
// routine that looks for pieces near something makes only those of the
// ranges that can hold some. Piece i of a range runs from vertex i to
// vertex i + 1, every vertex computed by the curve's own formula at its own
// index, so the pieces are exactly those of the whole flattening.
struct PieceRange {
    uint64_t first = 0, last = 0;  // pieces [first, last)
    Point3D from, to;  // vertex first and vertex last
};

// The planned pieces of an Arc row that is not straight, by ranges. Its
// boxes: the computed angles and radii of a range's vertices lie between
// those of its two end vertices (each is monotone in the index), so its
// vertices lie in the box of that sector of an annulus (its corners and the
// extreme points of the directions it spans), widened for the rounding of
// the vertex formula.
class ArcPieceRanges {
public:
    explicit ArcPieceRanges(const ArcRowPlan& plan);
    uint64_t count() const { return plan_.count; }
    Point3D vertex(uint64_t k) const { return k == 0 ? plan_.start : planned_arc_vertex(plan_, k); }
    // None when the plan's values are not finite or too large for the
    // rounding bound.
    std::optional<Rect> box(const PieceRange& r) const;
    // Whether every piece is surely no longer than `length` in |dx| + |dy|
    // (false when that is not known): a step of the angle moves a vertex
    // along its circle by at most the largest radius times the step, and a
    // step of the radius moves it by as much as the step.
    bool pieces_within(double length) const;

private:
    const ArcRowPlan& plan_;
    double magnitude_ = 0.0;  // of the centre and the radii
    double slack_ = 0.0;
    bool bounded_ = false;
};

// The pieces of a Bezier row's plan, by ranges. Its boxes: the hull of the
// control points of the curve between a range's end parameters (found by de
// Casteljau's construction), widened for rounding; the computed parameters
// are monotone in the index.
class BezierPieceRanges {
public:
    explicit BezierPieceRanges(const BezierRowPlan& plan);
    uint64_t count() const { return plan_.count; }
    Point3D vertex(uint64_t k) const;
    std::optional<Rect> box(const PieceRange& r) const;
    // As for arcs: a coordinate of the curve moves by at most three times
    // the largest step of that coordinate between its control points for
    // each unit of t.
    bool pieces_within(double length) const;

private:
    const BezierRowPlan& plan_;
    double magnitude_ = 0.0;  // of the control points
    double slack_ = 0.0;
    bool bounded_ = false;
};

// Calls fn(const Segment3D&) for the pieces of range r in order, a step each.
template <class Curve, class F>
void for_each_range_piece(const Curve& curve, const PieceRange& r, F&& fn) {
    Point3D a = r.from;
    for_each_step(r.first + 1, r.last + 1, [&](uint64_t k) {
        const Point3D b = k == r.last ? r.to : curve.vertex(k);
        fn(Segment3D{a.x, a.y, a.z, b.x, b.y, b.z});
        a = b;
    });
}

// Ranges of at most this many pieces are not split further.
inline constexpr uint64_t kLeafPieces = 32;

// Walks a curve's ranges from the whole of it down, halving them, in depth
// first order: want(const Rect*) says whether a range (its box, or null when
// it has none) is to be looked into, leaf(const PieceRange&) is called for a
// wanted range of at most kLeafPieces, and right_first(const
// std::optional<Rect>& left, const std::optional<Rect>& right) whether the
// right half of a range is walked before its left half. A range's box is
// asked of want when the walk comes to it, after the ranges before it.
template <class Curve, class Want, class Order, class Leaf>
void walk_piece_ranges(const Curve& curve, Want&& want, Order&& right_first, Leaf&& leaf) {
    struct Node {
        PieceRange range;
        std::optional<Rect> box;
    };
    // Each split replaces a range by two of half its size: a count below
    // 2^64 leaves at most two ranges for each of 64 levels on the stack.
    std::array<Node, 130> stack;
    size_t n = 0;
    const PieceRange whole{0, curve.count(), curve.vertex(0), curve.vertex(curve.count())};
    stack[n++] = Node{whole, curve.box(whole)};
    while (n > 0) {
        const Node node = stack[--n];
        count_steps(1);
        if (!want(node.box ? &*node.box : nullptr)) continue;
        const PieceRange& r = node.range;
        if (r.last - r.first <= kLeafPieces) {
            leaf(r);
            continue;
        }
        const uint64_t mid = r.first + (r.last - r.first) / 2;
        const Point3D v = curve.vertex(mid);
        const PieceRange left{r.first, mid, r.from, v}, right{mid, r.last, v, r.to};
        Node a{left, curve.box(left)}, b{right, curve.box(right)};
        if (right_first(a.box, b.box)) std::swap(a, b);
        stack[n++] = b;  // the one walked second
        stack[n++] = a;
    }
}

}  // namespace vardel
