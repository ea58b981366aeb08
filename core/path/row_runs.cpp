#include "core/path/row_runs.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/path/pieces.h"
#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

// Whether the pieces of a curve row can reach `near`.
bool can_reach(const CommandRow& row, Point3D start, const Box& near) {
    const std::optional<Rect> reach = rows_vertex_reach(std::span<const CommandRow>(&row, 1), start);
    return !reach || boxes_overlap(box_of(*reach), near);
}

// The bounds and the long flag of a curve of bounded ranges, into c: the
// same as of all its pieces (they are all finite), with only the ranges
// made whose boxes reach beyond the bounds found so far on the side being
// looked for, or may hold a long piece. Each side is looked for from the
// range whose box reaches furthest that way.
template <class Curve>
void draw_by_ranges(const Curve& curve, DrawnCurve& c) {
    const Point3D first = curve.vertex(0), last = curve.vertex(curve.count());
    Box best{{std::min(first.x, last.x), std::min(first.y, last.y)},
             {std::max(first.x, last.x), std::max(first.y, last.y)}};
    const auto leaf = [&](const PieceRange& r) {
        for_each_range_piece(curve, r, [&](const Segment3D& s) {
            best = box_union(best, Box{{std::min(s.x0, s.x1), std::min(s.y0, s.y1)},
                                       {std::max(s.x0, s.x1), std::max(s.y0, s.y1)}});
            if (is_long(s)) c.has_long_piece = true;
        });
    };
    // How far a box reaches beyond the bounds on one side (the larger, the further).
    using Side = double (*)(const Box&);
    static constexpr Side kSides[] = {[](const Box& b) { return -b.min.x; }, [](const Box& b) { return -b.min.y; },
                                      [](const Box& b) { return b.max.x; }, [](const Box& b) { return b.max.y; }};
    for (const Side side : kSides) {
        walk_piece_ranges(
            curve, [&](const Box* box) { return !box || side(*box) > side(best); },
            [&](const std::optional<Box>& left, const std::optional<Box>& right) {
                return left && (!right || side(*right) > side(*left));
            },
            leaf);
    }
    c.min = best.min;
    c.max = best.max;
    if (curve.pieces_within(kLongPiece)) return;
    // Ranges that may hold a long piece, until one is found.
    walk_piece_ranges(
        curve,
        [&](const Box* box) {
            if (c.has_long_piece) return false;
            return !box || !(std::fabs(box->max.x - box->min.x) + std::fabs(box->max.y - box->min.y) <= kLongPiece);
        },
        [](const std::optional<Box>&, const std::optional<Box>&) { return false; }, leaf);
}

}  // namespace

RowPieces plan_row(const CommandRow& row, CommandType type, Point3D start) {
    if (type == CommandType::Line) return Segment3D{start.x, start.y, start.z, row[COL_X], row[COL_Y], row[COL_Z]};
    if (type == CommandType::Arc) {
        const ArcRowPlan plan = plan_arc_row(row, start, kMeasureResolution);
        if (plan.count == UINT64_MAX) refuse_arc_row(row, start, kMeasureResolution, UINT64_MAX - 1);
        return plan;
    }
    const BezierRowPlan plan = plan_bezier_row(row, start, kMeasureResolution);
    if (plan.count == UINT64_MAX) refuse_bezier_row(plan, kMeasureResolution, UINT64_MAX - 1);
    return plan;
}

DrawnCurve draw_curve(RowPieces plan, std::vector<Point>* kept, size_t* room) {
    DrawnCurve c{std::move(plan), {}, {}, false};
    const uint64_t count = piece_count(c.pieces);
    if (with_piece_ranges(c.pieces, [&](const auto& curve) { draw_by_ranges(curve, c); })) return c;
    if (kept && count < *room) {
        *room -= count + 1;
    } else {
        kept = nullptr;
    }
    bool first = true;
    // Each piece starts where the one before ends, so only the first one's
    // start point adds to the bounds.
    for_each_row_piece(c.pieces, [&](const Segment3D& s) {
        if (!has_nan_coordinate(s) && is_long(s)) c.has_long_piece = true;
        if (first) {
            c.min = c.max = Point{s.x0, s.y0};
            if (kept) kept->push_back(Point{s.x0, s.y0});
            first = false;
        }
        c.min = Point{min_ignoring_nan(c.min.x, s.x1), min_ignoring_nan(c.min.y, s.y1)};
        c.max = Point{max_ignoring_nan(c.max.x, s.x1), max_ignoring_nan(c.max.y, s.y1)};
        if (kept) kept->push_back(Point{s.x1, s.y1});
    });
    return c;
}

const Box* OtherBox::get() {
    if (!known_) {
        if (drawn_) {
            box_ = drawn_->bounds();
        } else if (const std::optional<Rect> reach = rows_vertex_reach(rows_)) {
            box_ = box_of(*reach);
        }
        known_ = true;
    }
    return box_ ? &*box_ : nullptr;
}

DrawnRuns::DrawnRuns(std::span<const CommandRow> rows, OtherBox* other) : list(rows) {
    boxes.reserve(rows.size() / kRun + 1);
    runs.reserve(rows.size() / kRun + 1);
    bool open = false;  // whether the row before ended a run that goes on
    Point3D start{};
    for (size_t k = 0; k < rows.size(); ++k) {
        const CommandRow& row = rows[k];
        const CommandType type = command_type(row);
        const Point3D row_start = start;
        start = row_end(row);
        Box box;
        const size_t curve_index = curves.size();
        if (type == CommandType::Line) {  // the common case, its box read off the rows
            if (std::isnan(row_start.x) || std::isnan(row_start.y) || std::isnan(start.x) || std::isnan(start.y)) {
                open = false;
                continue;
            }
            box = Box{{std::min(row_start.x, start.x), std::min(row_start.y, start.y)},
                      {std::max(row_start.x, start.x), std::max(row_start.y, start.y)}};
        } else if (type == CommandType::Arc || type == CommandType::Bezier) {
            // Planned first, so that a row whose plan is refused is refused
            // whether it is drawn or not.
            RowPieces plan = plan_row(row, type, row_start);
            const Box* near = other ? other->get() : nullptr;
            if (near && !can_reach(row, row_start, *near)) {
                open = false;
                continue;
            }
            const size_t first_vertex = kept.size();
            DrawnCurve c = draw_curve(std::move(plan), &kept, &room);
            if (std::isnan(c.min.x) || std::isnan(c.min.y) || std::isnan(c.max.x) || std::isnan(c.max.y)) {
                kept.resize(first_vertex);
                open = false;
                continue;
            }
            box = Box{c.min, c.max};
            curves.push_back(Curve{std::move(c.pieces), box, c.has_long_piece, first_vertex, kept.size() - first_vertex});
        } else {
            open = false;
            continue;
        }
        if (open && runs.back().end - runs.back().begin < kRun) {
            boxes.back() = box_union(boxes.back(), box);
            runs.back().end = k + 1;
        } else {
            runs.push_back(Run{k, k + 1, curve_index});
            boxes.push_back(box);
        }
        open = true;
    }
}

Box DrawnRuns::bounds() const {
    constexpr double inf = std::numeric_limits<double>::infinity();
    Box r{{inf, inf}, {-inf, -inf}};
    for (const Box& b : boxes) r = box_union(r, b);
    return r;
}

size_t DrawnRuns::rows_of(size_t r, const Box* reach, std::array<Row, kRun>& out) const {
    const Run& run = runs[r];
    size_t n = 0, c = run.first_curve;
    for (size_t k = run.begin; k < run.end; ++k) {
        Row row;
        row.row_index = k;
        if (command_type(list[k]) == CommandType::Line) {
            const Point3D start = k == 0 ? Point3D{} : row_end(list[k - 1]);
            const Segment3D s{start.x, start.y, start.z, list[k][COL_X], list[k][COL_Y], list[k][COL_Z]};
            row.line = s;
            row.box = Box{{std::min(s.x0, s.x1), std::min(s.y0, s.y1)}, {std::max(s.x0, s.x1), std::max(s.y0, s.y1)}};
            row.has_long_piece = is_long(s);
        } else {
            row.curve = &curves[c++];
            row.box = row.curve->box;
            row.has_long_piece = row.curve->has_long_piece;
        }
        if (!reach || boxes_overlap(row.box, *reach)) out[n++] = row;
    }
    return n;
}

}  // namespace vardel
