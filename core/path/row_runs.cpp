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
bool can_reach(const CommandRow& row, Point3D start, const Rect& near) {
    const std::optional<Rect> reach = rows_vertex_reach(std::span<const CommandRow>(&row, 1), start);
    return !reach || rects_overlap(*reach, near);
}

// The bounds and the long flag of a curve of bounded ranges, into c: the
// same as of all its pieces (they are all finite), with only the ranges
// made whose boxes reach beyond the bounds found so far on the side being
// looked for, or may hold a long piece. Each side is looked for from the
// range whose box reaches furthest that way.
template <class Curve>
void draw_by_ranges(const Curve& curve, DrawnCurve& c) {
    const Point3D first = curve.vertex(0), last = curve.vertex(curve.count());
    Rect best = rect_between(first.x, first.y, last.x, last.y);
    const auto leaf = [&](const PieceRange& r) {
        for_each_range_piece(curve, r, [&](const Segment3D& s) {
            best = rect_union(best, piece_box(s));
            if (is_long(s)) c.has_long_piece = true;
        });
    };
    // How far a box reaches beyond the bounds on one side (the larger, the further).
    using Side = double (*)(const Rect&);
    static constexpr Side kSides[] = {[](const Rect& b) { return -b.min_x; }, [](const Rect& b) { return -b.min_y; },
                                      [](const Rect& b) { return b.max_x; }, [](const Rect& b) { return b.max_y; }};
    for (const Side side : kSides) {
        walk_piece_ranges(
            curve, [&](const Rect* box) { return !box || side(*box) > side(best); },
            [&](const std::optional<Rect>& left, const std::optional<Rect>& right) {
                return left && (!right || side(*right) > side(*left));
            },
            leaf);
    }
    c.bounds = best;
    if (curve.pieces_within(kLongPiece)) return;
    // Ranges that may hold a long piece, until one is found.
    walk_piece_ranges(
        curve,
        [&](const Rect* box) {
            if (c.has_long_piece) return false;
            return !box || !(std::fabs(box->max_x - box->min_x) + std::fabs(box->max_y - box->min_y) <= kLongPiece);
        },
        [](const std::optional<Rect>&, const std::optional<Rect>&) { return false; }, leaf);
}

}  // namespace

RowPieces plan_row(const CommandRow& row, CommandType type, Point3D start) {
    if (type == CommandType::Line) return Segment3D{start.x, start.y, start.z, row[COL_X], row[COL_Y], row[COL_Z]};
    if (type == CommandType::Arc) return plan_walked_arc_row(row, start, kMeasureResolution);
    const BezierRowPlan plan = plan_bezier_row(row, start, kMeasureResolution);
    if (plan.count == UINT64_MAX) refuse_bezier_row(plan, kMeasureResolution, UINT64_MAX - 1);
    return plan;
}

DrawnCurve draw_curve(RowPieces plan, std::vector<Point>* kept, size_t* room) {
    DrawnCurve c{std::move(plan), {}, false};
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
            c.bounds = Rect{s.x0, s.y0, s.x0, s.y0};
            if (kept) kept->push_back(Point{s.x0, s.y0});
            first = false;
        }
        widen_to_skipping_nan(c.bounds, s.x1, s.y1);
        if (kept) kept->push_back(Point{s.x1, s.y1});
    });
    return c;
}

const Rect* OtherBox::get() {
    if (!known_) {
        if (drawn_) {
            box_ = drawn_->bounds();
        } else if (const std::optional<Rect> reach = rows_vertex_reach(rows_)) {
            box_ = *reach;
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
        Rect box;
        const size_t curve_index = curves.size();
        if (type == CommandType::Line) {  // the common case, its box read off the rows
            if (std::isnan(row_start.x) || std::isnan(row_start.y) || std::isnan(start.x) || std::isnan(start.y)) {
                open = false;
                continue;
            }
            box = rect_between(row_start.x, row_start.y, start.x, start.y);
        } else if (type == CommandType::Arc || type == CommandType::Bezier) {
            // Planned first, so that a row whose plan is refused is refused
            // whether it is drawn or not.
            RowPieces plan = plan_row(row, type, row_start);
            const Rect* near = other ? other->get() : nullptr;
            if (near && !can_reach(row, row_start, *near)) {
                open = false;
                continue;
            }
            const size_t first_vertex = kept.size();
            DrawnCurve c = draw_curve(std::move(plan), &kept, &room);
            if (std::isnan(c.bounds.min_x) || std::isnan(c.bounds.min_y) || std::isnan(c.bounds.max_x) ||
                std::isnan(c.bounds.max_y)) {
                kept.resize(first_vertex);
                open = false;
                continue;
            }
            box = c.bounds;
            curves.push_back(
                Curve{std::move(c.pieces), box, c.has_long_piece, first_vertex, kept.size() - first_vertex});
        } else {
            open = false;
            continue;
        }
        if (open && runs.back().end - runs.back().begin < kRun) {
            boxes.back() = rect_union(boxes.back(), box);
            runs.back().end = k + 1;
        } else {
            runs.push_back(Run{k, k + 1, curve_index});
            boxes.push_back(box);
        }
        open = true;
    }
}

Rect DrawnRuns::bounds() const {
    constexpr double inf = std::numeric_limits<double>::infinity();
    Rect r{inf, inf, -inf, -inf};
    for (const Rect& b : boxes) r = rect_union(r, b);
    return r;
}

size_t DrawnRuns::rows_of(size_t r, const Rect* reach, std::array<Row, kRun>& out) const {
    const Run& run = runs[r];
    size_t n = 0, c = run.first_curve;
    for (size_t k = run.begin; k < run.end; ++k) {
        Row row;
        row.row_index = k;
        if (command_type(list[k]) == CommandType::Line) {
            const Point3D start = k == 0 ? Point3D{} : row_end(list[k - 1]);
            const Segment3D s{start.x, start.y, start.z, list[k][COL_X], list[k][COL_Y], list[k][COL_Z]};
            row.line = s;
            row.box = piece_box(s);
            row.has_long_piece = is_long(s);
        } else {
            row.curve = &curves[c++];
            row.box = row.curve->box;
            row.has_long_piece = row.curve->has_long_piece;
        }
        if (!reach || rects_overlap(row.box, *reach)) out[n++] = row;
    }
    return n;
}

}  // namespace vardel
