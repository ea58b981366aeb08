#include "core/path/intersections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/interrupt.h"
#include "core/path/box_pairs.h"
#include "core/path/pieces.h"
#include "core/command.h"
#include "core/shape/line.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

constexpr double kSameVertexSq = kZeroSq;

// Pieces of a row gathered for comparison at one time; a row with more is
// compared in parts, so that no row's pieces are all held at once.
constexpr size_t kChunk = size_t{1} << 16;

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

std::optional<Box> box_of(const std::optional<Rect>& r) {
    if (!r) return std::nullopt;
    return Box{{r->min_x, r->min_y}, {r->max_x, r->max_y}};
}

double squared_distance(Point a, Point b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// How far apart two pieces' boxes may lie while the crossing test still
// accepts them, as a share for each piece: two pieces whose boxes, each
// widened by its piece's share, do not overlap never cross. Pieces longer
// than kLongPiece get no share: they are compared with every piece.
//
// Why the share is safe: for pieces d1 = a2 - a1 and d2 = b2 - b1 (w = b1 -
// a1) the determinant and the two numerators are each within 4u (u = 2^-53)
// of |d1||d2|, |w||d2| and |w||d1| of their exact values. An accepted pair
// has a computed |den| >= 1e-9, so with both pieces at most kLongPiece long
// the exact den is at least 0.998e-9, and the exact parameters lie within
// [-a, 1 + a] and [-b, 1 + b]: the exact crossing of the two lines lies
// within a |d1| of the first piece and b |d2| of the second. Bounding |w| by
// |d1| + |d2| plus those distances, their sum is at most
// 6.0002 * 4u (|d1|^3 + |d2|^3) / 0.998e-9 + 2.0002 u (|d1| + |d2|), which
// the shares below exceed; a piece's length is taken as |dx| + |dy|, not
// below the true length, and rounding (monotone) only moves widened bounds
// outward of what the comparison needs.
constexpr double kLongPiece = 64.0;

double piece_length(const Segment3D& s) { return std::fabs(s.x1 - s.x0) + std::fabs(s.y1 - s.y0); }

double crossing_share(double length) { return 3e-6 * length * length * length + 4e-16 * length; }

// A piece with a NaN coordinate never crosses: every coordinate enters the
// determinant, which then fails the parallel test and makes s and u NaN.
bool has_nan_coordinate(const Segment3D& s) {
    return std::isnan(s.x0) || std::isnan(s.y0) || std::isnan(s.x1) || std::isnan(s.y1);
}

bool is_long(const Segment3D& s) { return !(piece_length(s) <= kLongPiece); }

Box widened_box(const Segment3D& s, double share) {
    return Box{{std::min(s.x0, s.x1) - share, std::min(s.y0, s.y1) - share},
               {std::max(s.x0, s.x1) + share, std::max(s.y0, s.y1) + share}};
}

// What a crossing of a piece of row P with a piece of a later row Q means.
struct CrossingRule {
    bool self_mode = false;
    bool fail_on_t_junction = false;
    bool consecutive = false;  // Q is the row right after P
    Point shared_vertex;       // P's end point, which consecutive rows share
    // Consecutive rows that also meet at P's start point (Q ends there, so
    // the two close a loop), with the flag clear: a crossing at that point
    // is their second shared vertex, not a self-intersection.
    bool closes_loop = false;
    Point loop_vertex;  // P's start point

    bool is_hit(const Segment3D& a, const Segment3D& b) const {
        const Point a1{a.x0, a.y0}, a2{a.x1, a.y1}, b1{b.x0, b.y0}, b2{b.x1, b.y1};
        const SegmentCrossing c = segment_crossing(a1, a2, b1, b2);
        if (!c.crosses()) return false;
        if (!self_mode) return true;
        const Point e{a1.x + c.t * (a2.x - a1.x), a1.y + c.t * (a2.y - a1.y)};
        if (consecutive) {
            if (squared_distance(e, shared_vertex) < kSameVertexSq) return false;
            return !(closes_loop && squared_distance(e, loop_vertex) < kSameVertexSq);
        }
        if (fail_on_t_junction) return true;
        return !(squared_distance(e, b1) < kSameVertexSq || squared_distance(e, a1) < kSameVertexSq ||
                 squared_distance(e, a2) < kSameVertexSq || squared_distance(e, b2) < kSameVertexSq);
    }
};

// Some pieces of one row: those of at most kLongPiece with their widened
// boxes, and the longer ones.
struct PieceSet {
    std::vector<Segment3D> pieces;
    std::vector<Box> boxes;
    std::vector<Segment3D> long_pieces;

    size_t size() const { return pieces.size() + long_pieces.size(); }
    void clear() {
        pieces.clear();
        boxes.clear();
        long_pieces.clear();
    }
};

// A row as a pair of rows compares it: its pieces (a Line's one, or a
// curve's plan) or the vertices kept of them, its box, and whether one of
// its pieces is long.
struct RowView {
    const Segment3D* line = nullptr;
    const RowPieces* pieces = nullptr;
    std::span<const Point> vertices;  // vertex k - 1 to vertex k is piece k
    Box box;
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

// Gathers the pieces of a row that can cross a piece of the other row,
// `reach` being the other row's box widened by its largest share (or none
// when the other row has long pieces, which can cross anything). Calls
// flush() whenever kChunk pieces are held; returns early once `stop` is set.
template <class Flush>
void gather_pieces(const RowView& row, const Box* reach, PieceSet& set, const bool& stop, Flush&& flush) {
    for_each_view_piece(row, [&](const Segment3D& s) {
        if (stop || has_nan_coordinate(s)) return;
        if (is_long(s)) {
            set.long_pieces.push_back(s);
        } else {
            const Box box = widened_box(s, crossing_share(piece_length(s)));
            if (reach && !boxes_overlap(box, *reach)) return;
            set.pieces.push_back(s);
            set.boxes.push_back(box);
        }
        if (set.size() == kChunk) {
            flush();
            set.clear();
        }
    });
    if (!stop && set.size() > 0) flush();
    set.clear();
}

// Whether a piece of `p` (from row P) crosses a piece of `q` (from row Q):
// the short pieces through their widened boxes, a long piece against all.
bool sets_hit(const PieceSet& p, const PieceSet& q, const CrossingRule& rule) {
    const auto all_of_q = [&](const Segment3D& a) {
        count_steps(q.size());
        for (const Segment3D& b : q.pieces) {
            if (rule.is_hit(a, b)) return true;
        }
        for (const Segment3D& b : q.long_pieces) {
            if (rule.is_hit(a, b)) return true;
        }
        return false;
    };
    for (const Segment3D& a : p.long_pieces) {
        if (all_of_q(a)) return true;
    }
    for (const Segment3D& b : q.long_pieces) {
        count_steps(p.pieces.size());
        for (const Segment3D& a : p.pieces) {
            if (rule.is_hit(a, b)) return true;
        }
    }
    return any_overlapping_box_pair_between(std::span<const Box>(p.boxes), std::span<const Box>(q.boxes),
                                            [&](size_t i, size_t j) { return rule.is_hit(p.pieces[i], q.pieces[j]); });
}

// The other row's box widened by the largest share, or none when it has
// long pieces.
std::optional<Box> reach_of(const RowView& other) {
    if (other.has_long_piece) return std::nullopt;
    const double share = crossing_share(kLongPiece);
    return Box{{other.box.min.x - share, other.box.min.y - share}, {other.box.max.x + share, other.box.max.y + share}};
}

// Whether any piece of P crosses any piece of Q under the rule. The pieces
// are compared a part of P at a time against a part of Q at a time.
bool pair_hits(const RowView& p, const RowView& q, const CrossingRule& rule, PieceSet& part_p, PieceSet& part_q) {
    const std::optional<Box> reach_p = reach_of(q), reach_q = reach_of(p);
    bool hit = false;
    gather_pieces(p, reach_p ? &*reach_p : nullptr, part_p, hit, [&] {
        gather_pieces(q, reach_q ? &*reach_q : nullptr, part_q, hit, [&] {
            hit = sets_hit(part_p, part_q, rule);
        });
    });
    return hit;
}

// fmin and fmax, inline: a NaN operand gives the other one.
double lower(double a, double b) { return b < a || std::isnan(a) ? b : a; }
double upper(double a, double b) { return b > a || std::isnan(a) ? b : a; }

// A curve row flattened: its plan, the bounds of its pieces' end points and
// whether one of them is long.
struct DrawnCurve {
    RowPieces pieces;
    Point min, max;
    bool has_long_piece = false;
};

uint64_t piece_count(const RowPieces& pieces) {
    if (const auto* arc = std::get_if<ArcRowPlan>(&pieces)) return arc->straight ? 1 : arc->count;
    if (const auto* bezier = std::get_if<BezierRowPlan>(&pieces)) return bezier->count;
    return 1;
}

// Flattens a curve row for its bounds. With `kept`, the vertices of its
// pieces are appended to it when they fit in `room` more (which shrinks by
// as many); returns whether they were.
DrawnCurve draw_curve(const CommandRow& row, CommandType type, Point3D start, std::vector<Point>* kept = nullptr,
                      size_t* room = nullptr) {
    DrawnCurve c{plan_row(row, type, start), {}, {}, false};
    const uint64_t count = piece_count(c.pieces);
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
        c.min = Point{lower(c.min.x, s.x1), lower(c.min.y, s.y1)};
        c.max = Point{upper(c.max.x, s.x1), upper(c.max.y, s.y1)};
        if (kept) kept->push_back(Point{s.x1, s.y1});
    });
    return c;
}

// Calls fn(k, pieces, min, max, has_long_piece) for each drawn row k, in
// order: its pieces, the bounds of their end points and whether one of them
// is long.
template <class F>
void for_each_drawn_row(std::span<const CommandRow> rows, F&& fn) {
    for (size_t k = 0; k < rows.size(); ++k) {
        const CommandType type = command_type(rows[k]);
        if (!is_known(type) || type == CommandType::Move) continue;
        const Point3D start = k == 0 ? Point3D{} : row_end(rows[k - 1]);
        if (type == CommandType::Line) {  // the common case, without the pieces' loop
            const Segment3D s{start.x, start.y, start.z, rows[k][COL_X], rows[k][COL_Y], rows[k][COL_Z]};
            fn(k, RowPieces{s}, Point{lower(s.x0, s.x1), lower(s.y0, s.y1)},
               Point{upper(s.x0, s.x1), upper(s.y0, s.y1)}, !has_nan_coordinate(s) && is_long(s));
            continue;
        }
        DrawnCurve c = draw_curve(rows[k], type, start);
        fn(k, std::move(c.pieces), c.min, c.max, c.has_long_piece);
    }
}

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
    static constexpr size_t kKeptVertices = size_t{1} << 20;

    struct Curve {
        RowPieces pieces;
        Box box;
        bool has_long_piece = false;
        size_t first_vertex = 0, vertex_count = 0;  // in kept; none when not kept
    };
    struct Run {
        size_t begin = 0, end = 0;  // rows [begin, end) of the list, all drawn
        size_t first_curve = 0;     // index into curves of its first curve
    };
    // One drawn row of a run, as a pair of runs compares them.
    struct Row {
        size_t row_index = 0;
        Box box;
        Segment3D line;                // a Line's piece
        const Curve* curve = nullptr;  // or the curve's plan
        bool has_long_piece = false;
    };

    std::span<const CommandRow> list;
    std::vector<Box> boxes;  // one per run
    std::vector<Run> runs;
    std::vector<Curve> curves;
    std::vector<Point> kept;
    size_t room = kKeptVertices;

    // `near`: a box that holds every row box of the other list, or none.
    DrawnRuns(std::span<const CommandRow> rows, const Box* near) : list(rows) {
        boxes.reserve(rows.size() / kRun + 1);
        runs.reserve(rows.size() / kRun + 1);
        bool open = false;  // whether the row before ended a run that goes on
        Point3D start{};
        for (size_t k = 0; k < rows.size(); ++k) {
            const CommandRow& row = rows[k];
            const CommandType type = command_type(row);
            const Point3D row_start = start;
            start = row_end(row);
            Point min, max;
            const size_t curve_index = curves.size();
            if (type == CommandType::Line) {  // the common case, its box read off the rows
                if (std::isnan(row_start.x) || std::isnan(row_start.y) || std::isnan(start.x) || std::isnan(start.y)) {
                    open = false;
                    continue;
                }
                min = Point{std::min(row_start.x, start.x), std::min(row_start.y, start.y)};
                max = Point{std::max(row_start.x, start.x), std::max(row_start.y, start.y)};
            } else if (type == CommandType::Arc || type == CommandType::Bezier) {
                if (near && !can_reach(row, type, row_start, *near)) {
                    open = false;
                    continue;
                }
                const size_t first_vertex = kept.size();
                DrawnCurve c = draw_curve(row, type, row_start, &kept, &room);
                if (std::isnan(c.min.x) || std::isnan(c.min.y) || std::isnan(c.max.x) || std::isnan(c.max.y)) {
                    kept.resize(first_vertex);
                    open = false;
                    continue;
                }
                min = c.min;
                max = c.max;
                curves.push_back(Curve{std::move(c.pieces), {min, max}, c.has_long_piece, first_vertex,
                                       kept.size() - first_vertex});
            } else {
                open = false;
                continue;
            }
            if (open && runs.back().end - runs.back().begin < kRun) {
                Box& box = boxes.back();
                box = Box{{std::min(box.min.x, min.x), std::min(box.min.y, min.y)},
                          {std::max(box.max.x, max.x), std::max(box.max.y, max.y)}};
                runs.back().end = k + 1;
            } else {
                runs.push_back(Run{k, k + 1, curve_index});
                boxes.push_back(Box{min, max});
            }
            open = true;
        }
    }

    // Whether the pieces of a curve row can reach `near`; a row whose plan
    // is refused is refused here, as it would be when drawn.
    static bool can_reach(const CommandRow& row, CommandType type, Point3D start, const Box& near) {
        plan_row(row, type, start);
        const std::optional<Box> reach = box_of(rows_vertex_reach(std::span<const CommandRow>(&row, 1), start));
        return !reach || boxes_overlap(*reach, near);
    }

    // The box of all the runs, for the other list's `near`.
    Box bounds() const {
        constexpr double inf = std::numeric_limits<double>::infinity();
        Box r{{inf, inf}, {-inf, -inf}};
        for (const Box& b : boxes) {
            r = Box{{std::min(r.min.x, b.min.x), std::min(r.min.y, b.min.y)},
                    {std::max(r.max.x, b.max.x), std::max(r.max.y, b.max.y)}};
        }
        return r;
    }

    // The rows of run r whose boxes overlap `reach` (all of them without),
    // into out; returns how many.
    size_t rows_of(size_t r, const Box* reach, std::array<Row, kRun>& out) const {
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
            if (boxes_overlap(rows_p[x].box, qs[y].box) && fn(rows_p[x], qs[y])) return true;
        }
    }
    return false;
}

// A row of a run of `runs`, for pair_hits.
RowView view_of(const DrawnRuns::Row& row, const DrawnRuns& runs) {
    if (!row.curve) return RowView{&row.line, nullptr, {}, row.box, row.has_long_piece};
    const std::span<const Point> vertices(runs.kept.data() + row.curve->first_vertex, row.curve->vertex_count);
    return RowView{nullptr, &row.curve->pieces, vertices, row.box, row.has_long_piece};
}

}  // namespace

std::vector<RowSegments> build_row_segments(std::span<const CommandRow> rows) {
    std::vector<RowSegments> out;
    for_each_drawn_row(rows, [&](size_t k, RowPieces&& pieces, Point min, Point max, bool has_long) {
        out.push_back(RowSegments{std::move(pieces), k, min, max, has_long});
    });
    return out;
}

bool find_any_intersection(std::span<const CommandRow> a, std::span<const CommandRow> b, bool self_mode,
                           bool fail_on_t_junction) {
    // In two-path mode a curve of `a` is drawn only when it can reach the
    // rows of `b`, and one of `b` only when it can reach the rows of `a`
    // drawn; `a` is drawn first, so a refused row of `a` is refused first.
    std::optional<Box> reach_b;
    if (!self_mode) reach_b = box_of(rows_vertex_reach(b));
    const DrawnRuns runs_a(a, reach_b ? &*reach_b : nullptr);
    PieceSet part_p, part_q;
    RunRows room;
    CrossingRule rule{self_mode, fail_on_t_junction, false, {}, false, {}};
    if (!self_mode) {
        const Box bounds_a = runs_a.bounds();
        const DrawnRuns runs_b(b, &bounds_a);
        const auto pair = [&](const DrawnRuns::Row& p, const DrawnRuns::Row& q) {
            if (p.curve == nullptr && q.curve == nullptr) return rule.is_hit(p.line, q.line);
            return pair_hits(view_of(p, runs_a), view_of(q, runs_b), rule, part_p, part_q);
        };
        return any_overlapping_box_pair_between(
            std::span<const Box>(runs_a.boxes), std::span<const Box>(runs_b.boxes),
            [&](size_t i, size_t j) { return any_overlapping_row_pair(runs_a, i, runs_b, j, false, room, pair); });
    }
    // Runs come in row order, so the rows of the first of two runs come
    // before those of the second.
    const auto self_pair = [&](const DrawnRuns::Row& p, const DrawnRuns::Row& q) {
        rule.consecutive = q.row_index == p.row_index + 1;
        const CommandRow& end_row = a[p.row_index];
        rule.shared_vertex = Point{end_row[COL_X], end_row[COL_Y]};
        const Point3D start = p.row_index == 0 ? Point3D{} : row_end(a[p.row_index - 1]);
        rule.loop_vertex = Point{start.x, start.y};
        const Point q_end{a[q.row_index][COL_X], a[q.row_index][COL_Y]};
        rule.closes_loop = rule.consecutive && !fail_on_t_junction &&
                           squared_distance(q_end, rule.loop_vertex) < kSameVertexSq;
        if (p.curve == nullptr && q.curve == nullptr) return rule.is_hit(p.line, q.line);
        return pair_hits(view_of(p, runs_a), view_of(q, runs_a), rule, part_p, part_q);
    };
    for (size_t i = 0; i < runs_a.runs.size(); ++i) {
        if (any_overlapping_row_pair(runs_a, i, runs_a, i, true, room, self_pair)) return true;
    }
    return any_overlapping_box_pair(std::span<const Box>(runs_a.boxes), [&](size_t i, size_t j) {
        return any_overlapping_row_pair(runs_a, i, runs_a, j, false, room, self_pair);
    });
}

bool check_intersection(const CommandRows& a, const CommandRows& b, bool fail_on_t_junction) {
    return find_any_intersection(a, b, false, fail_on_t_junction);
}

bool check_self_intersection(const CommandRows& rows, bool fail_on_t_junction) {
    std::vector<size_t> moves;
    for (size_t k = 0; k < rows.size(); ++k) {
        if (command_type(rows[k]) == CommandType::Move) moves.push_back(k);
    }
    const std::span<const CommandRow> all(rows);
    if (moves.empty()) return find_any_intersection(all, all, true, fail_on_t_junction);
    for (size_t m = 0; m < moves.size(); ++m) {
        const size_t end = m + 1 < moves.size() ? moves[m + 1] : rows.size();
        if (end - moves[m] < 2) continue;
        const auto subpath = all.subspan(moves[m], end - moves[m]);
        if (find_any_intersection(subpath, subpath, true, fail_on_t_junction)) return true;
    }
    return false;
}

}  // namespace vardel
