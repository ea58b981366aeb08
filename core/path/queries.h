// Queries on command arrays: the bounding rect, the distance travelled, the
// point of the path nearest to a given point, and the overcut rows (the path
// continued after its first row up to a length). Each walks the rows with a
// start point that is the previous row's end (the origin for row 0) and
// throws the internal error "invalid command" at a row it cannot decode.
#pragma once

#include <cstdint>
#include <optional>

#include "core/path/geometry.h"
#include "core/types.h"

namespace vardel {

// Bounds of the row end points (not the origin row 0 starts from), widened
// by the exact bounds of every arc and Bezier. (0, 0, 0, 0) for no rows.
Rect get_bounding_rect(const CommandRows& rows);

// The bounds of what the rows draw, for the tests of contours (validity,
// containment, growing, enclosure): get_bounding_rect, except that an Arc
// row the linearizer draws as a full circle (is_full_circle_arc_row) adds
// its whole circle, where get_bounding_rect adds only the directions at its
// one end angle.
Rect get_drawn_bounds(const CommandRows& rows);

// Sum of the row lengths: Moves count as travel, an arc whose end angle
// equals its start angle adds (nearly) nothing, Beziers are flattened.
double get_total_distance(const CommandRows& rows);

struct PathClosestPoint {
    uint64_t row_index = 0;
    double t = 0.0;
    Point point;
};

// The nearest point over the drawing rows; of equally near rows the first
// wins. None when no row draws.
std::optional<PathClosestPoint> find_closest_point(const CommandRows& rows, double x, double y);

// The rows after row 0 up to max_length of travel, the last one cut to fit
// (a Move that does not fit ends the walk instead). None for fewer than 2
// rows, a max_length <= 0, or nothing collected.
std::optional<CommandRows> extract_overcut_rows(const CommandRows& rows, double max_length);

// The record's entries: of its committed rows only.
Rect geometry_rect(const Geometry& g);
// get_drawn_bounds of the committed rows, (0, 0, 0, 0) for none.
Rect geometry_drawn_bounds(const Geometry& g);
double geometry_distance(const Geometry& g);

}  // namespace vardel
