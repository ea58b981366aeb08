// Flattening at the measuring resolution: an Arc row by the arc linearizer at
// 0.1, a Bezier row into max(2, ceil(L / 0.1)) pieces (L its control-polygon
// length in x and y). Every path measure that flattens a curve goes through
// here, so that they all see the same pieces.
#pragma once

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

}  // namespace vardel
