#include "core/path/intersections.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/command.h"
#include "core/interrupt.h"
#include "core/path/box_pairs.h"
#include "core/path/pieces.h"
#include "core/path/row_pieces.h"
#include "core/path/row_runs.h"
#include "core/shape/line.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

constexpr double kSameVertexSq = kZeroSq;

// Pieces of a row gathered for comparison at one time; a row with more is
// compared in parts, so that no row's pieces are all held at once.
constexpr size_t kChunk = size_t{1} << 16;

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
// has a computed |den| >= kParallelEps = 1e-9 (core/shape/line.h), so with
// both pieces at most kLongPiece long the exact den is at least 0.998e-9,
// and the exact parameters lie within [-a, 1 + a] and [-b, 1 + b]: the
// exact crossing of the two lines lies
// within a |d1| of the first piece and b |d2| of the second. Bounding |w| by
// |d1| + |d2| plus those distances, their sum is at most
// 6.0002 * 4u (|d1|^3 + |d2|^3) / 0.998e-9 + 2.0002 u (|d1| + |d2|), which
// the shares below exceed; a piece's length is taken as |dx| + |dy|, not
// below the true length, and rounding (monotone) only moves widened bounds
// outward of what the comparison needs.
double crossing_share(double length) { return 3e-6 * length * length * length + 4e-16 * length; }
// The argument's steps on the parallel threshold and the long-piece
// length: the exact den (4u kLongPiece^2 from the computed one) and the two
// coefficients of the share.
static_assert(kParallelEps - 4.0 * kUnitRoundoff * kLongPiece * kLongPiece >= 0.998e-9);
static_assert(6.0002 * 4.0 * kUnitRoundoff / 0.998e-9 < 3e-6 && 2.0002 * kUnitRoundoff < 4e-16);

// What a crossing of a piece of row P with a piece of a later row Q means.
struct CrossingRule {
    bool self_mode = false;
    bool fail_on_t_junction = false;
    bool consecutive = false;  // Q is the row right after P
    Point shared_vertex;  // P's end point, which consecutive rows share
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
    std::vector<Rect> boxes;
    std::vector<Segment3D> long_pieces;

    size_t size() const { return pieces.size() + long_pieces.size(); }
    void clear() {
        pieces.clear();
        boxes.clear();
        long_pieces.clear();
    }
};

// Gathers the pieces of a row that can cross a piece of the other row,
// `reach` being the other row's box widened by its largest share (or none
// when the other row has long pieces, which can cross anything). Calls
// flush() whenever kChunk pieces are held; returns early once `stop` is set.
//
// A curve of more than kRangedPieces (not kept) is walked by ranges of its
// pieces when it has a reach to meet: a range whose box holds no long piece
// and, widened by the share of a piece as long as the box is wide and high,
// misses the reach holds only pieces that would be passed over, and is not
// made. A piece's share grows with its length, which is at most that of
// the box.
template <class Flush>
void gather_pieces(const RowView& row, const Rect* reach, PieceSet& set, const bool& stop, Flush&& flush) {
    const auto take = [&](const Segment3D& s) {
        if (stop || has_nan_coordinate(s)) return;
        if (is_long(s)) {
            set.long_pieces.push_back(s);
        } else {
            const Rect box = widened(piece_box(s), crossing_share(piece_length(s)));
            if (reach && !rects_overlap(box, *reach)) return;
            set.pieces.push_back(s);
            set.boxes.push_back(box);
        }
        if (set.size() == kChunk) {
            flush();
            set.clear();
        }
    };
    const bool ranged =
        reach && row.pieces && row.vertices.empty() && with_piece_ranges(*row.pieces, [&](const auto& curve) {
            const auto may_reach = [&](const Rect* box) {
                if (stop) return false;
                if (!box) return true;
                double length = std::fabs(box->max_x - box->min_x) + std::fabs(box->max_y - box->min_y);
                if (!(length <= kLongPiece)) {
                    if (row.has_long_piece) return true;
                    length = kLongPiece;  // no piece is longer
                }
                return rects_overlap(widened(*box, crossing_share(length)), *reach);
            };
            walk_piece_ranges(
                curve, may_reach, [](const std::optional<Rect>&, const std::optional<Rect>&) { return false; },
                [&](const PieceRange& r) { for_each_range_piece(curve, r, take); });
        });
    if (!ranged) for_each_view_piece(row, take);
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
    return any_overlapping_box_pair_between(std::span<const Rect>(p.boxes), std::span<const Rect>(q.boxes),
                                            [&](size_t i, size_t j) { return rule.is_hit(p.pieces[i], q.pieces[j]); });
}

// The other row's box widened by the largest share, or none when it has
// long pieces.
std::optional<Rect> reach_of(const RowView& other) {
    if (other.has_long_piece) return std::nullopt;
    return widened(other.box, crossing_share(kLongPiece));
}

// The box of a part's widened piece boxes, or none when it holds a long
// piece: a piece of the other row whose widened box misses it is compared
// with no piece of the part.
std::optional<Rect> reach_of(const PieceSet& part) {
    if (!part.long_pieces.empty()) return std::nullopt;
    Rect r = part.boxes.front();
    for (const Rect& b : part.boxes) r = rect_union(r, b);
    return r;
}

// Whether any piece of P crosses any piece of Q under the rule. The pieces
// are compared a part of P at a time against a part of Q at a time, only
// the pieces of Q being gathered that can meet the part of P.
bool pair_hits(const RowView& p, const RowView& q, const CrossingRule& rule, PieceSet& part_p, PieceSet& part_q) {
    const std::optional<Rect> reach_p = reach_of(q);
    bool hit = false;
    gather_pieces(p, reach_p ? &*reach_p : nullptr, part_p, hit, [&] {
        const std::optional<Rect> reach_q = reach_of(part_p);
        gather_pieces(q, reach_q ? &*reach_q : nullptr, part_q, hit, [&] { hit = sets_hit(part_p, part_q, rule); });
    });
    return hit;
}

}  // namespace

bool find_any_intersection(std::span<const CommandRow> a, std::span<const CommandRow> b, bool self_mode,
                           bool fail_on_t_junction) {
    // In two-path mode a curve of `a` is drawn only when it can reach the
    // rows of `b`, and one of `b` only when it can reach the rows of `a`
    // drawn; `a` is drawn first, so a refused row of `a` is refused first.
    OtherBox reach_b(b);
    const DrawnRuns runs_a(a, self_mode ? nullptr : &reach_b);
    PieceSet part_p, part_q;
    RunRows room;
    CrossingRule rule{self_mode, fail_on_t_junction, false, {}, false, {}};
    // Two Lines are compared here, the common case; pieces of curves through
    // their sets.
    const auto compare = [&](const DrawnRuns& runs_p, const DrawnRuns::Row& p, const DrawnRuns& runs_q,
                             const DrawnRuns::Row& q) {
        if (p.curve == nullptr && q.curve == nullptr) return rule.is_hit(p.line, q.line);
        return pair_hits(runs_p.view(p), runs_q.view(q), rule, part_p, part_q);
    };
    if (!self_mode) {
        OtherBox bounds_a(runs_a);
        const DrawnRuns runs_b(b, &bounds_a);
        const auto pair = [&](const DrawnRuns::Row& p, const DrawnRuns::Row& q) {
            return compare(runs_a, p, runs_b, q);
        };
        return any_overlapping_box_pair_between(
            std::span<const Rect>(runs_a.boxes), std::span<const Rect>(runs_b.boxes),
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
        rule.closes_loop =
            rule.consecutive && !fail_on_t_junction && squared_distance(q_end, rule.loop_vertex) < kSameVertexSq;
        return compare(runs_a, p, runs_a, q);
    };
    for (size_t i = 0; i < runs_a.runs.size(); ++i) {
        if (any_overlapping_row_pair(runs_a, i, runs_a, i, true, room, self_pair)) return true;
    }
    return any_overlapping_box_pair(std::span<const Rect>(runs_a.boxes), [&](size_t i, size_t j) {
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
