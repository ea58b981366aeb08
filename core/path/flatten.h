// Turning the curves of a command array into straight pieces, or arcs into
// cubic Beziers.
//
// The walks decode every row and stop with the internal error "invalid
// command" at the first row whose type code is not 1 to 4. A step length that
// would cut a curve into unboundedly many pieces (zero) is refused with
// ValueError; a count beyond the linearizers' caps with TooLarge (MemoryError),
// and so are the pieces of all curves together beyond kMaxFlattenedPieces
// where they are held at once, before anything is built.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/types.h"

namespace vardel {

// The most pieces that the curves of one flattened result hold together:
// the cap of one curve's list, so that a path of a single curve keeps every
// count its row is allowed.
inline constexpr uint64_t kMaxFlattenedPieces = std::max(kMaxArcSegments, kMaxBezierSegments);

// The number of rows linearize(rows, step) returns, which is the number of
// points of flatten_to_points(rows, step), counted without cutting anything.
// Throws what they throw, at the same row, and then TooLarge when the pieces
// of the curves exceed kMaxFlattenedPieces together.
uint64_t count_flattened_points(const CommandRows& rows, double step);

// Move and Line rows copied as they are (all eight values); every Arc and
// Bezier row replaced by Line rows to the ends of its pieces at `tolerance`.
CommandRows linearize(const CommandRows& rows, double tolerance);

// The runs of linearize(rows, tolerance) as Geometry::segments cuts them
// (a run before the first Move starts at the origin), z dropped: fn(run) is
// called for each run as soon as it is complete, so that a caller converting
// them holds one run at a time. Everything linearize throws is thrown before
// the first call, except that the cap is on each run's pieces, not on the
// whole path's. The buffer is reused.
void for_each_linearized_run(const CommandRows& rows, double tolerance, const std::function<void(const Polygon&)>& fn);

// One point list per subpath, curves cut into pieces of about `tolerance`.
// Rows before the first Move start their list with their own points, not
// with the origin. Every list is kept, so the cap is on the whole path.
std::vector<Polygon3D> flatten_to_points(const CommandRows& rows, double tolerance);

// Flattened at a quarter of the tolerance, then thinned with Douglas-Peucker
// at the tolerance: a Move and Line rows per subpath. Only one subpath's
// points are held at a time, so the cap is on each subpath.
CommandRows linearize_geometry(const CommandRows& rows, double tolerance);

// The points of linearize_geometry's rows, in a third of their size: the
// kept points of every subpath that keeps any, in order.
std::vector<Polygon3D> linearize_geometry_points(const CommandRows& rows, double tolerance);

// Calls fn(is_move, point) for each row of linearize_geometry, in order:
// a Move to each subpath's first point, a Line to each later one.
template <class F>
void for_each_kept_row(const std::vector<Polygon3D>& kept, F&& fn) {
    for (const Polygon3D& polyline : kept) {
        for (size_t k = 0; k < polyline.size(); ++k) fn(k == 0, polyline[k]);
    }
}

// The number of rows for_each_kept_row passes on.
size_t kept_row_count(const std::vector<Polygon3D>& kept) noexcept;

// The arc from `start` to `end` about start + center_offset as Bezier rows of
// at most a quarter turn each. None for a start radius below 1e-9 or a sweep
// below 1e-8; start and end count as one point (a full circle) only within
// 1e-12.
CommandRows convert_arc_to_beziers(Point3D start, Point3D end, Point center_offset, bool clockwise);

// For building rows: appends the Bezier rows of the arc, with end-near-start
// (within 1e-9, as the arc linearizer decides) taken as a full circle, and a
// Line row to `end` where no Bezier results, so the next row still starts at
// the arc's end.
void append_arc_as_beziers(Point3D start, Point3D end, Point center_offset, bool clockwise, CommandRows& out);

// Every Arc row replaced by its Bezier rows (append_arc_as_beziers); other
// rows copied as they are.
CommandRows upgrade_to_scalable(const CommandRows& rows);

}  // namespace vardel
