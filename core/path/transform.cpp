/*
 * Maps command rows and paths through 4x4 affine matrices, mirrors paths by flipping sign bits,
 * and fits a path into a frame. apply_affine_transform maps each row by its type: moves, lines and
 * Bezier rows point by point, and arcs either kept (under a similarity) or flattened into line
 * rows by the arc planner. transform runs it on a Geometry's data and also maps last_move_to.
 * map_to_frame builds three matrices, multiplies them and hands the product to transform.
 */
#include "core/path/transform.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <variant>

#include "core/bits.h"
#include "core/command.h"
#include "core/error.h"
#include "core/path/queries.h"
#include "core/shape/arc.h"
#include "core/tolerance.h"

namespace vardel {
namespace {

// map_to_frame starts each of its three matrices from this one and sets only the entries it needs.
constexpr Mat4 kIdentity = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};

// (x, y) of a Bezier control, mapped as the point (x, y, 0).
Point apply_mat4_xy(const Mat4& m, double x, double y) {
    // The z column and z row are skipped, so the controls stay two-dimensional.
    return {m[0] * x + m[1] * y + m[3], m[4] * x + m[5] * y + m[7]};
}

// The sign bit flipped, so 0.0 becomes -0.0 and a NaN keeps its payload.
double flip_sign(double v) { return std::bit_cast<double>(std::bit_cast<uint64_t>(v) ^ kSignBit); }

// Mirrors column `axis` (1 for x, 2 for y): the end point, and for an arc
// its offset (column axis + 3) and direction, for a Bezier both controls
// (columns axis + 3 and axis + 5).
void flip_rows(Geometry& geometry, int axis) {
    for (CommandRow& row : geometry.data) {
        row[axis] = flip_sign(row[axis]);
        switch (command_type(row)) {
            case CommandType::Arc:
                row[axis + 3] = flip_sign(row[axis + 3]);
                // A mirror reverses the turning direction. Any nonzero cw, NaN included, becomes
                // 0.0.
                row[COL_CW] = row[COL_CW] == 0.0 ? 1.0 : 0.0;
                break;
            case CommandType::Bezier:
                row[axis + 3] = flip_sign(row[axis + 3]);
                row[axis + 5] = flip_sign(row[axis + 5]);
                break;
            default:
                break;
        }
    }
}

}  // namespace

Mat4 mat4_from_rows(const std::vector<std::vector<double>>& rows, MatrixCheck check) {
    const auto need = [](size_t len) {
        // Only called with len < 4, so the reported index equals the length.
        if (len < 4) throw_index_out_of_bounds(len, len);
    };
    // Rows of lengths [4, 2, 4] give L = 3 here (the row count), but L = 2 under row_by_row.
    if (check == MatrixCheck::count_first) {
        need(rows.size());
        for (size_t r = 0; r < 4; ++r) need(rows[r].size());
    } else {
        for (size_t r = 0; r < 4; ++r) {
            if (r >= rows.size()) throw_index_out_of_bounds(rows.size(), r);
            need(rows[r].size());
        }
    }
    Mat4 m;
    for (size_t r = 0; r < 4; ++r) {
        for (size_t c = 0; c < 4; ++c) m[r * 4 + c] = rows[r][c];
    }
    return m;
}

Mat4 multiply_mat4(const Mat4& a, const Mat4& b) {
    Mat4 out;
    for (size_t r = 0; r < 4; ++r) {
        for (size_t c = 0; c < 4; ++c) {
            double sum = a[r * 4] * b[c];
            for (size_t k = 1; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
    }
    return out;
}

bool is_uniform_mat4(const Mat4& m) {
    const double x_len_sq = m[0] * m[0] + m[4] * m[4];
    const double y_len_sq = m[1] * m[1] + m[5] * m[5];
    const double dot = m[0] * m[1] + m[4] * m[5];
    // A 90° rotation scaled by 2 (m0 0, m1 -2, m4 2, m5 0) gives 4, 4 and dot 0, so it is uniform.
    // A shear with m1 = 1 gives 1 against 2, so it is not.
    return std::fabs(x_len_sq - y_len_sq) <= kZero && std::fabs(dot) <= kZero;
}

Point3D apply_mat4(const Mat4& m, Point3D p) {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

CommandRows apply_affine_transform(const CommandRows& rows, const Mat4& m) {
    CommandRows out;
    if (rows.empty()) return out;
    const bool uniform = is_uniform_mat4(m);
    // A negative 2x2 determinant. For example, m0 = -1 and m5 = 1 give -1 < 0.
    const bool mirror = m[0] * m[5] < m[4] * m[1];
    out.reserve(rows.size());
    // Holds the previous row's end in source coordinates, because arc offsets and plan_arc_row
    // work before the mapping. The first row starts from the origin.
    Point3D start{};
    for (const CommandRow& row : rows) {
        const Command command = command_from_row_or_throw(row);
        const Point3D end = apply_mat4(m, row_end(row));
        if (std::holds_alternative<Move>(command)) {
            out.push_back(move_row(end));
        } else if (std::holds_alternative<Line>(command)) {
            out.push_back(line_row(end));
        } else if (const Bezier* b = std::get_if<Bezier>(&command)) {
            const Point c1 = apply_mat4_xy(m, b->control1.x, b->control1.y);
            const Point c2 = apply_mat4_xy(m, b->control2.x, b->control2.y);
            out.push_back(CommandRow{CMD_TYPE_BEZIER, end.x, end.y, end.z, c1.x, c1.y, c2.x, c2.y});
        } else if (uniform) {
            const Arc& arc = std::get<Arc>(command);
            // The offset is a vector, so the translation column is not added.
            const double i = m[0] * arc.center_offset.x + m[1] * arc.center_offset.y;
            const double j = m[4] * arc.center_offset.x + m[5] * arc.center_offset.y;
            const bool clockwise = arc.clockwise != mirror;
            out.push_back(CommandRow{CMD_TYPE_ARC, end.x, end.y, end.z, i, j, clockwise ? 1.0 : 0.0, 0.0});
        } else {
            // The pieces become rows, so their count is capped as the arc
            // linearizer's list is.
            const ArcRowPlan plan = plan_arc_row(row, start, kMeasureResolution);
            if (plan.count > kMaxArcSegments) refuse_arc_row(row, start, kMeasureResolution, kMaxArcSegments);
            for_each_planned_arc_piece(
                plan, [&](const Segment3D& s) { out.push_back(line_row(apply_mat4(m, Point3D{s.x1, s.y1, s.z1}))); });
        }
        // This is the unmapped end, so the next arc is planned in source space.
        start = row_end(row);
    }
    return out;
}

void transform(Geometry& geometry, const Mat4& m) {
    // With no data rows, last_move_to is left unmapped too.
    if (geometry.data.empty()) return;
    geometry.data = apply_affine_transform(geometry.data, m);
    geometry.last_move_to = apply_mat4(m, geometry.last_move_to);
}

void flip_x(Geometry& geometry) { flip_rows(geometry, COL_X); }
void flip_y(Geometry& geometry) { flip_rows(geometry, COL_Y); }

Geometry map_to_frame(Geometry geometry, Point origin, Point p_width, Point p_height, std::optional<double> anchor_y,
                      std::optional<double> stable_src_height, std::optional<double> anchor_x,
                      std::optional<double> stable_src_width) {
    if (geometry.data.empty() && geometry.pending_data.empty()) return Geometry{};
    const Rect src = geometry.data.empty() ? Rect{} : get_bounding_rect(geometry.data);
    const double w = stable_src_width ? *stable_src_width : src.max_x - src.min_x;
    const double h = stable_src_height ? *stable_src_height : src.max_y - src.min_y;
    // Negative sizes from the stable arguments are rejected here as well.
    if (w < kZero || h < kZero) return Geometry{};
    const double ax = anchor_x ? *anchor_x : src.min_x;
    const double ay = anchor_y ? *anchor_y : src.min_y;

    Mat4 t = kIdentity;
    t[3] = -ax;
    t[7] = -ay;
    Mat4 s = kIdentity;
    s[0] = 1.0 / w;
    s[5] = 1.0 / h;
    Mat4 f = kIdentity;
    f[0] = p_width.x - origin.x;
    f[1] = p_height.x - origin.x;
    f[3] = origin.x;
    f[4] = p_width.y - origin.y;
    f[5] = p_height.y - origin.y;
    f[7] = origin.y;
    // t moves the anchor to the origin, s scales the box to the unit square, and f maps that
    // square onto the frame. For the box [2,4]x[1,3], origin (0,0), p_width (10,0) and p_height
    // (0,5), the point (4,3) goes to (2,2), then (1,1), then (10,5).
    const Mat4 m = multiply_mat4(f, multiply_mat4(s, t));

    transform(geometry, m);
    return geometry;
}

}  // namespace vardel
