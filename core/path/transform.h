// Affine transforms of command arrays and paths, mirroring, and mapping a
// path into a frame given by an origin and two corner points.
//
// A matrix is 4x4, row-major: (x, y, z) maps to
//   x' = m00 x + m01 y + m02 z + m03, y' = m10 x + ..., z' = m20 x + ...
// The bottom row is never read: there is no projective divide.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/path/geometry.h"
#include "core/types.h"

namespace vardel {

using Mat4 = std::array<double, 16>;

// The matrix of the first four values of the first four rows. A short input
// is the internal error "index out of bounds: the len is L but the index is
// L", L being the first count below 4: with `MatrixCheck::count_first` the
// row count is checked before the row lengths, with `row_by_row` each row is
// checked as it is reached.
enum class MatrixCheck { count_first, row_by_row };
Mat4 mat4_from_rows(const std::vector<std::vector<double>>& rows, MatrixCheck check);

// The product a b (applied to a column vector, b acts first).
Mat4 multiply_mat4(const Mat4& a, const Mat4& b);

// Whether the matrix maps circles in x and y onto circles: its 2x2 part is a
// similarity (columns of equal length and orthogonal, both within 1e-9), a
// mirror included. Column lengths alone would let a shear keep arcs whose
// ends no longer lie on the mapped circle.
bool is_uniform_mat4(const Mat4& m);

Point3D apply_mat4(const Mat4& m, Point3D p);

// New rows: every end point mapped in full; Bezier controls mapped in x and
// y as points at z 0. Under a uniform matrix an Arc row stays an Arc (its
// offset mapped by the 2x2 part, its direction toggled by a mirror); under
// any other it becomes Line rows to the mapped ends of its pieces at 0.1.
CommandRows apply_affine_transform(const CommandRows& rows, const Mat4& m);

// The data rows and last_move_to mapped in place; nothing changes when there
// are no data rows. Pending rows and uniform_scalable are left as they are.
void transform(Geometry& geometry, const Mat4& m);

// Mirrors the data rows in x (flip_y: in y) by flipping sign bits: the end
// point, an arc's centre offset and direction, a Bezier's controls. Rows of
// any other type code have only their end point mirrored.
void flip_x(Geometry& geometry);
void flip_y(Geometry& geometry);

// The path (taken as a copy) with the source box [ax, ax + w] x [ay, ay + h]
// (by default the bounds of the data rows) mapped onto the parallelogram
// with corners origin, p_width and p_height. No rows, or a box thinner than
// 1e-9, give a new empty path; pending rows stay unmapped.
Geometry map_to_frame(Geometry geometry, Point origin, Point p_width, Point p_height, std::optional<double> anchor_y,
                      std::optional<double> stable_src_height, std::optional<double> anchor_x,
                      std::optional<double> stable_src_width);

}  // namespace vardel
