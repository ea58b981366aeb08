// Measures of command arrays: areas, subpath vertex lists and winding
// orders, the length of one command, a command cut at a parameter, the point,
// tangent and outward normal at a parameter and closedness of bare rows.
//
// Curves are flattened at the measuring resolution (core/path/pieces.h).
// Routines that decode rows throw the internal error "invalid command" at a
// row with an invalid type code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/command.h"
#include "core/path/geometry.h"
#include "core/types.h"

namespace vardel {

// An arc row's centre (start + offset) and the angles of its start and end
// about it, as every arc measure here takes them.
struct ArcFrame {
    double cx = 0.0, cy = 0.0;
    double a0 = 0.0, a1 = 0.0;
};
ArcFrame arc_frame(Point3D start, Point3D end, Point offset);

// The subpath that starts at row s: the end of row s, then the end points of
// the rows up to the next Move, curves flattened (each curve starting from
// the last vertex). Empty when s is beyond the rows.
Polygon get_subpath_vertices(const CommandRows& rows, uint64_t s);

// Signed area of a vertex list that returns to its start (first and last
// vertex within 1e-9 in x and y, at least 3 vertices): half the sum of the
// cross products of consecutive vertices, with no extra closing term. Any
// other list gives 0.0. Positive is counter-clockwise.
double closed_list_signed_area(std::span<const Point> vertices);

// The same area of the subpath vertices, computed without storing them.
double get_subpath_area(const CommandRows& rows, uint64_t s);

// "ccw", "cw", or "unknown" for an area below 1e-9 (an open subpath).
std::string get_path_winding_order(const CommandRows& rows, uint64_t s);

// |sum of the subpath areas| when row 0 is a Move, else 0.0: open subpaths
// add nothing and holes of opposite orientation subtract.
double get_area(const CommandRows& rows);

// Length of one command from `start`: straight distance in x and y for Move
// and Line, r times the full-turn sweep for an Arc (0.0 below radius 1e-9),
// the flattened length for a Bezier.
double segment_length(const CommandRow& row, Point3D start);
// The same for a row already decoded into cmd.
double command_length(const Command& cmd, const CommandRow& row, Point3D start);
double segment_length_from_row(const CommandRow& row, Point3D start);

// The command from its start to parameter t (not clamped), as a row with
// the same start; none for a Move.
std::optional<CommandRow> partial_segment_from_row(const CommandRow& row, Point3D start, double t);

struct PointTangent {
    Point point;
    Point tangent;  // unit length; (1, 0) where the derivative vanishes
};

// Point and unit tangent of row k at t (not clamped); none for a Move or an
// index beyond the rows.
std::optional<PointTangent> get_point_and_tangent_at(const CommandRows& rows, uint64_t k, double t);

// The tangent at (k, t) turned away from the inside of the enclosing
// subpath; none for a subpath of (near) zero area. Throws the internal
// index-out-of-bounds error for k beyond the rows.
std::optional<Point> get_outward_normal_at(const CommandRows& rows, uint64_t k, double t);

// Row 0 is a Move and the last row ends strictly within tolerance of it (3-D).
bool is_path_closed(const CommandRows& rows, double tolerance);

// The record's area: of its committed rows only.
double geometry_area(const Geometry& g);

}  // namespace vardel
