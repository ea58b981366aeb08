#include "core/path/intersections.h"

#include <algorithm>
#include <cmath>

#include "core/interrupt.h"
#include "core/path/box_pairs.h"
#include "core/path/command.h"
#include "core/shape/line.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

constexpr double kSameVertexSq = kZeroSq;

// Pieces of the second row of a pair are compared in batches of this many,
// the first row's pieces being produced again for each batch.
constexpr size_t kBatch = 4096;

RowPieces plan_row(const CommandRow& row, int32_t code, Point3D start) {
    if (code == 2) return Segment3D{start.x, start.y, start.z, row[COL_X], row[COL_Y], row[COL_Z]};
    if (code == 3) {
        const ArcRowPlan plan = plan_arc_row(row, start, kMeasureResolution);
        if (plan.count == UINT64_MAX) refuse_arc_row(row, start, kMeasureResolution, UINT64_MAX - 1);
        return plan;
    }
    const BezierRowPlan plan = plan_bezier_row(row, start, kMeasureResolution);
    if (plan.count == UINT64_MAX) refuse_bezier_row(plan, kMeasureResolution, UINT64_MAX - 1);
    return plan;
}

bool has_nan(const RowSegments& r) {
    return std::isnan(r.min.x) || std::isnan(r.min.y) || std::isnan(r.max.x) || std::isnan(r.max.y);
}

double squared_distance(Point a, Point b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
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

// Whether any piece of P crosses any piece of Q under the rule. `batch` is
// scratch space kept between pairs.
bool pair_hits(const RowSegments& p, const RowSegments& q, const CrossingRule& rule,
               std::vector<Segment3D>& batch) {
    const auto* line_p = std::get_if<Segment3D>(&p.pieces);
    const auto* line_q = std::get_if<Segment3D>(&q.pieces);
    if (line_p && line_q) return rule.is_hit(*line_p, *line_q);

    bool hit = false;
    const auto compare_batch = [&] {
        for_each_row_piece(p.pieces, [&](const Segment3D& a) {
            if (hit) return;
            for (const Segment3D& b : batch) {
                if (rule.is_hit(a, b)) {
                    hit = true;
                    return;
                }
            }
            count_steps(batch.size());
        });
        batch.clear();
    };
    batch.clear();
    for_each_row_piece(q.pieces, [&](const Segment3D& b) {
        if (hit) return;
        batch.push_back(b);
        if (batch.size() == kBatch) compare_batch();
    });
    if (!hit && !batch.empty()) compare_batch();
    batch.clear();
    return hit;
}

}  // namespace

std::vector<RowSegments> build_row_segments(std::span<const CommandRow> rows) {
    std::vector<RowSegments> out;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int32_t code = command_type_code(rows[k]);
        if (code < 2 || code > 4) continue;
        const Point3D start = k == 0 ? Point3D{} : row_end(rows[k - 1]);
        RowSegments rec{plan_row(rows[k], code, start), k, {}, {}};
        bool first = true;
        for_each_row_piece(rec.pieces, [&](const Segment3D& s) {
            if (first) {
                rec.min = rec.max = Point{s.x0, s.y0};
                first = false;
            }
            for (const Point pt : {Point{s.x0, s.y0}, Point{s.x1, s.y1}}) {
                rec.min = Point{std::fmin(rec.min.x, pt.x), std::fmin(rec.min.y, pt.y)};
                rec.max = Point{std::fmax(rec.max.x, pt.x), std::fmax(rec.max.y, pt.y)};
            }
        });
        out.push_back(rec);
    }
    return out;
}

bool find_any_intersection(std::span<const CommandRow> a, std::span<const CommandRow> b, bool self_mode,
                           bool fail_on_t_junction) {
    const std::vector<RowSegments> recs_a = build_row_segments(a);
    const std::vector<RowSegments> recs_b = self_mode ? std::vector<RowSegments>{} : build_row_segments(b);
    if (recs_a.empty() || (!self_mode && recs_b.empty())) return false;

    // The records whose boxes can meet, with the list each comes from; in
    // two-path mode a pair counts only across the lists, with P from `a`.
    std::vector<const RowSegments*> recs;
    std::vector<Box> boxes;
    recs.reserve(recs_a.size() + recs_b.size());
    boxes.reserve(recs_a.size() + recs_b.size());
    size_t first_b = 0;  // recs[first_b..] come from `b`
    for (const auto* list : {&recs_a, &recs_b}) {
        for (const RowSegments& r : *list) {
            if (has_nan(r)) continue;
            recs.push_back(&r);
            boxes.push_back(Box{r.min, r.max});
        }
        if (list == &recs_a) first_b = recs.size();
    }

    std::vector<Segment3D> batch;
    CrossingRule rule{self_mode, fail_on_t_junction, false, {}};
    return any_overlapping_box_pair(std::span<const Box>(boxes), [&](size_t i, size_t j) {
        const RowSegments *p = recs[i], *q = recs[j];
        if (self_mode) {
            if (q->row_index < p->row_index) std::swap(p, q);
            rule.consecutive = q->row_index == p->row_index + 1;
            const CommandRow& end_row = a[p->row_index];
            rule.shared_vertex = Point{end_row[COL_X], end_row[COL_Y]};
            const Point3D start = p->row_index == 0 ? Point3D{} : row_end(a[p->row_index - 1]);
            rule.loop_vertex = Point{start.x, start.y};
            const Point q_end{a[q->row_index][COL_X], a[q->row_index][COL_Y]};
            rule.closes_loop = rule.consecutive && !fail_on_t_junction &&
                               squared_distance(q_end, rule.loop_vertex) < kSameVertexSq;
        } else if (!(i < first_b && j >= first_b)) {
            return false;  // i < j, so a pair across the lists has i in `a`
        }
        return pair_hits(*p, *q, rule, batch);
    });
}

bool check_intersection(const CommandRows& a, const CommandRows& b, bool fail_on_t_junction) {
    return find_any_intersection(a, b, false, fail_on_t_junction);
}

bool check_self_intersection(const CommandRows& rows, bool fail_on_t_junction) {
    std::vector<size_t> moves;
    for (size_t k = 0; k < rows.size(); ++k) {
        if (command_type_code(rows[k]) == 1) moves.push_back(k);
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
