// How a drawing row is held between its plan and its pieces: the shared
// vocabulary of the crossing tests' row runs and of the tests themselves.
#pragma once

#include <variant>

#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/types.h"

namespace vardel {

// How one drawing row is flattened: a Line's one piece, or the plan of an
// Arc or a Bezier whose pieces are produced on demand.
using RowPieces = std::variant<Segment3D, ArcRowPlan, BezierRowPlan>;

// Calls fn(const Segment3D&) for each piece of the row, in order.
template <class F>
void for_each_row_piece(const RowPieces& pieces, F&& fn) {
    if (const auto* line = std::get_if<Segment3D>(&pieces)) {
        fn(*line);
    } else if (const auto* arc = std::get_if<ArcRowPlan>(&pieces)) {
        for_each_planned_arc_piece(*arc, fn);
    } else {
        const auto& b = std::get<BezierRowPlan>(pieces);
        for_each_bezier_piece(b.p0, b.p1, b.p2, b.p3, b.count, [&](uint64_t, const Segment3D& s) { fn(s); });
    }
}

}  // namespace vardel
