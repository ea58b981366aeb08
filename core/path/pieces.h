// Flattening at the measuring resolution: an Arc row by the arc linearizer at
// 0.1, a Bezier row into max(2, ceil(L / 0.1)) pieces (L its control-polygon
// length in x and y). Every path measure that flattens a curve goes through
// here, so that they all see the same pieces.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/command.h"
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
// many times over. None when a bound is not
// finite or beyond 2^500, where the arithmetic may overflow or lose its
// relative error bound.
std::optional<Rect> rows_vertex_reach(std::span<const CommandRow> rows, Point3D start = {});

}  // namespace vardel
