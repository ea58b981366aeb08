// The drawn rows of a command array as the crossing tests compare them: the
// curves flattened once for their bounds, and the rows grouped in runs of
// connected rows with a box each, so that a sweep over the runs finds every
// pair of rows whose boxes overlap.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/command.h"
#include "core/interrupt.h"
#include "core/path/box_pairs.h"
#include "core/path/pieces.h"
#include "core/path/row_pieces.h"
#include "core/types.h"

namespace vardel {

// A piece longer than this in |dx| + |dy| (or not finite) is compared with
// every piece of the other row: rounding alone cannot bound where it may be
// found to cross (the crossing share, core/path/intersections.cpp).
inline constexpr double kLongPiece = 64.0;

inline double piece_length(const Segment3D& s) { return std::fabs(s.x1 - s.x0) + std::fabs(s.y1 - s.y0); }

// The box of a piece in x and y.
inline Rect piece_box(const Segment3D& s) { return rect_between(s.x0, s.y0, s.x1, s.y1); }

inline bool is_long(const Segment3D& s) { return !(piece_length(s) <= kLongPiece); }

// A piece with a NaN coordinate never crosses: every coordinate enters the
// determinant, which then fails the parallel test and makes s and u NaN.
inline bool has_nan_coordinate(const Segment3D& s) {
    return std::isnan(s.x0) || std::isnan(s.y0) || std::isnan(s.x1) || std::isnan(s.y1);
}

// How a drawing row (Line, Arc or Bezier) that starts at `start` is
// flattened at the measuring resolution. A piece count that does not fit in
// 64 bits is refused with TooLarge.
RowPieces plan_row(const CommandRow& row, CommandType type, Point3D start);

// A curve of more pieces than this is drawn, and compared, by ranges of its
// pieces (core/path/pieces.h) when its ranges have boxes: only ranges that
// can matter are made. Fewer are made in full, which costs less than the
// ranges' boxes.
inline constexpr uint64_t kRangedPieces = 4096;

// How many pieces a row's plan makes.
inline uint64_t piece_count(const RowPieces& pieces) {
    if (const auto* arc = std::get_if<ArcRowPlan>(&pieces)) return arc->straight ? 1 : arc->count;
    if (const auto* bezier = std::get_if<BezierRowPlan>(&pieces)) return bezier->count;
    return 1;
}

// Calls fn(ranges) with the piece ranges of a curve's plan (ArcPieceRanges
// or BezierPieceRanges) and returns true when the curve has more than
// kRangedPieces pieces and its ranges have boxes; false otherwise, fn not
// called.
template <class F>
bool with_piece_ranges(const RowPieces& pieces, F&& fn) {
    if (piece_count(pieces) <= kRangedPieces) return false;
    const auto bounded = [&](const auto& curve) {
        const PieceRange whole{0, curve.count(), curve.vertex(0), curve.vertex(curve.count())};
        if (!curve.box(whole)) return false;
        fn(curve);
        return true;
    };
    if (const auto* arc = std::get_if<ArcRowPlan>(&pieces)) return bounded(ArcPieceRanges(*arc));
    if (const auto* bezier = std::get_if<BezierRowPlan>(&pieces)) return bounded(BezierPieceRanges(*bezier));
    return false;
}

// A curve row flattened: its plan, the bounds of its pieces' end points and
// whether one of them is long.
struct DrawnCurve {
    RowPieces pieces;
    Rect bounds;
    bool has_long_piece = false;
};

// Flattens a curve row by its plan (plan_row) for its bounds. With `kept`,
// the vertices of its pieces are appended to it when they fit in `room`
// more, which then shrinks by as many. A curve of more than kRangedPieces
// whose ranges have boxes is not kept: only the ranges that can widen the
// bounds found so far or hold a long piece are made.
DrawnCurve draw_curve(RowPieces plan, std::vector<Point>* kept = nullptr, size_t* room = nullptr);

// A row as a pair of rows compares it: its pieces (a Line's one, or a
// curve's plan) or the vertices kept of them, its box, and whether one of
// its pieces is long.
struct RowView {
    const Segment3D* line = nullptr;
    const RowPieces* pieces = nullptr;
    std::span<const Point> vertices;  // vertex k - 1 to vertex k is piece k
    Rect box;
    bool has_long_piece = false;
};

// Calls fn(const Segment3D&) for each piece of the row, in order, a step
// each. The pieces made from kept vertices carry z = 0: only x and y take
// part in the tests.
template <class F>
void for_each_view_piece(const RowView& row, F&& fn) {
    if (row.line) {
        fn(*row.line);
        return;
    }
    if (row.vertices.empty()) {
        for_each_row_piece(*row.pieces, fn);
        return;
    }
    const std::span<const Point> v = row.vertices;
    for_each_step(1, v.size(), [&](uint64_t k) { fn(Segment3D{v[k - 1].x, v[k - 1].y, 0.0, v[k].x, v[k].y, 0.0}); });
}

struct DrawnRuns;

// A box that holds every row box of the other list of a two-path test,
// found when a curve first asks for it (a list of Lines never does): the
// vertex reach of that list's rows, or the bounds of its drawn runs.
class OtherBox {
public:
    explicit OtherBox(std::span<const CommandRow> rows) : rows_(rows) {}
    explicit OtherBox(const DrawnRuns& drawn) : drawn_(&drawn) {}

    // None when the rows give no finite reach.
    const Rect* get();

private:
    std::span<const CommandRow> rows_;
    const DrawnRuns* drawn_ = nullptr;
    bool known_ = false;
    std::optional<Rect> box_;
};

// The drawn rows of a list that can cross anything, in runs of at most kRun
// consecutive rows, each drawn from the end of the one before (a Move or a
// row left out ends a run): a box for each run, and the plans and boxes of
// the curves. Connected rows lie about as close together as each of them
// does, so the runs are swept in place of the rows; a Line's box is found
// again from the rows when its run meets another, so that a list of many
// Lines costs one pass over its rows and a box for each kRun of them. Left
// out are the rows that cannot cross anything: a Line with a NaN coordinate
// and a curve with a NaN bound (every piece of which has a NaN coordinate),
// and, when the rows are to meet those of another list only, the curves
// whose pieces cannot reach that list's box: their pieces are never made.
struct DrawnRuns {
    static constexpr size_t kRun = 8;

    // Vertices kept of the curves' pieces, so that a curve that meets many
    // rows is flattened once: a bounded number per list, 16 MiB of them.
    // Curves compared by ranges (draw_curve) are not kept.
    static constexpr size_t kKeptVertices = size_t{1} << 20;

    struct Curve {
        RowPieces pieces;
        Rect box;
        bool has_long_piece = false;
        size_t first_vertex = 0, vertex_count = 0;  // in kept; none when not kept
    };
    struct Run {
        size_t begin = 0, end = 0;  // rows [begin, end) of the list, all drawn
        size_t first_curve = 0;  // index into curves of its first curve
    };
    // One drawn row of a run, as a pair of runs compares them.
    struct Row {
        size_t row_index = 0;
        Rect box;
        Segment3D line;  // a Line's piece
        const Curve* curve = nullptr;  // or the curve's plan
        bool has_long_piece = false;
    };

    std::span<const CommandRow> list;
    std::vector<Rect> boxes;  // one per run
    std::vector<Run> runs;
    std::vector<Curve> curves;
    std::vector<Point> kept;
    size_t room = kKeptVertices;

    // `other`: the other list's box in a two-path test, or none.
    DrawnRuns(std::span<const CommandRow> rows, OtherBox* other);

    // The box of all the runs.
    Rect bounds() const;

    // The rows of run r whose boxes overlap `reach` (all of them without),
    // into out; returns how many.
    size_t rows_of(size_t r, const Rect* reach, std::array<Row, kRun>& out) const;

    // Row `row` of a run, for comparing its pieces (inline: it is made for
    // every pair of rows that meet).
    RowView view(const Row& row) const {
        if (!row.curve) return RowView{&row.line, nullptr, {}, row.box, row.has_long_piece};
        const std::span<const Point> vertices(kept.data() + row.curve->first_vertex, row.curve->vertex_count);
        return RowView{nullptr, &row.curve->pieces, vertices, row.box, row.has_long_piece};
    }
};

// Room for the rows of two runs that meet.
struct RunRows {
    std::array<DrawnRuns::Row, DrawnRuns::kRun> p, q;
};

// Calls fn(p, q) for every pair of rows, p of run i of `a` and q of run j of
// `b`, whose boxes overlap, until fn returns true; returns whether it did.
// With `same` (i is j of one list) each pair of its rows comes once, p first.
template <class F>
bool any_overlapping_row_pair(const DrawnRuns& a, size_t i, const DrawnRuns& b, size_t j, bool same, RunRows& room,
                              F&& fn) {
    auto& rows_p = room.p;
    auto& rows_q = room.q;
    const size_t np = a.rows_of(i, same ? nullptr : &b.boxes[j], rows_p);
    if (np == 0) return false;
    const size_t nq = same ? 0 : b.rows_of(j, &a.boxes[i], rows_q);
    const auto& qs = same ? rows_p : rows_q;
    const size_t count_q = same ? np : nq;
    for (size_t x = 0; x < np; ++x) {
        count_steps(count_q);
        for (size_t y = same ? x + 1 : 0; y < count_q; ++y) {
            if (rects_overlap(rows_p[x].box, qs[y].box) && fn(rows_p[x], qs[y])) return true;
        }
    }
    return false;
}

}  // namespace vardel
