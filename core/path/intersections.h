// Whether two command arrays cross each other, or one crosses itself. Rows
// are flattened at the measuring resolution 0.1 and their pieces compared
// pairwise in x and y, rows whose bounding boxes lie apart never being
// compared. The rows are found through a sweep of the boxes of runs of
// connected rows, and the pieces of a pair of rows through a sweep of their
// own boxes, so only pieces that lie near each other are compared; the
// result is the same as comparing every pair. Pieces are produced as they
// are compared and held a bounded number at a time (the vertices of a
// list's short curves are kept up to a fixed number, so that such a curve
// is flattened once), so a row of any piece count costs time but no more
// memory. A long curve is drawn and compared by ranges of its pieces whose
// boxes are bounded before the pieces are made, and only the ranges that
// can matter are made: a curve of millions of pieces far from the other
// row costs little more than one of a few.
#pragma once

#include <span>

#include "core/types.h"

namespace vardel {

// Whether a piece of a row of `a` crosses a piece of a row of `b`. In self
// mode `b` is not read: each unordered pair of different rows of `a` is
// compared once, a crossing at the vertex two consecutive rows share is
// allowed, and so is one at a piece's end point (a T-junction) unless
// fail_on_t_junction is set. With the flag clear, two consecutive rows that
// close a loop (the second ends at the first one's start) may also meet at
// that start point.
bool find_any_intersection(std::span<const CommandRow> a, std::span<const CommandRow> b, bool self_mode,
                           bool fail_on_t_junction);

// Any crossing of a row of `a` with a row of `b`; the flag has no effect.
bool check_intersection(const CommandRows& a, const CommandRows& b, bool fail_on_t_junction);

// Each subpath tested by itself (rows before the first Move are not tested);
// the whole list as one when there is no Move.
bool check_self_intersection(const CommandRows& rows, bool fail_on_t_junction);

}  // namespace vardel
