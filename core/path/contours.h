// Contours: the subpaths of a command array, each held in a Geometry record
// of its own. Cutting a path into them, reversing a path's direction and
// closing every open contour.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/path/geometry.h"

namespace vardel {

// Indexes of the rows that decode to a Move, ascending; rows that do not
// decode are not Moves.
std::vector<size_t> move_row_indices(const CommandRows& rows);

// Where split_into_contours cuts the rows: contour k is rows [starts[k],
// starts[k + 1]), the last entry being rows.size(); empty for no rows.
// Throws as split_into_contours does.
std::vector<size_t> contour_starts(const CommandRows& rows);

// One contour per Move-opened range of the data rows, the rows before the
// first Move forming the first; each holds a copy of its rows, no pending
// rows, last_move_to = its first row's end point and uniform_scalable true.
// Pending rows are not looked at. Throws "invalid command" when a
// contour's first row does not decode.
std::vector<Geometry> split_into_contours(const Geometry& geometry);

// The path drawn the other way: its subpaths in reverse order, each begun
// by a Move to its last point and drawn backwards (arcs about the same
// centre with the flag inverted, Bezier controls swapped). last_move_to is
// the end point of row 0. A path that does not begin with a Move comes back
// as a copy. Throws "invalid command" for a row that does not decode.
Geometry reverse_contour(const Geometry& contour);

// reverse_contour of a record holding these rows, the first a Move.
Geometry reverse_contour_rows(std::span<const CommandRow> rows);

// The contours in order, each one that is not closed within 1e-6 given a
// Line back to its first point; last_move_to is the input's, pending rows
// are dropped.
Geometry close_all_contours(const Geometry& geometry);

}  // namespace vardel
