// Holds the crossing tests' piece ranges to the whole flattening, on curves
// too long for a reference in Python.
//
//   ranges_tool curves      rows: every Arc and Bezier row of more than
//                           kRangedPieces pieces, drawn from the end of the
//                           row before, its ranges walked down to single
//                           pieces: each range's box holds every vertex of
//                           the whole flattening in it, the vertices made in
//                           ranges are those of the whole flattening, bit
//                           for bit, and the bounds and long flag drawn by
//                           ranges are those of all the pieces. Prints one
//                           line "row <k> <pieces> long|short ok" (whether
//                           a piece is long), or a fault in place of "ok".
//   ranges_tool cross       rows of A, a line "--", rows of B: the two-path
//                           test of A with B and of B with A by the library,
//                           then by a literal pairwise method over the whole
//                           flattening of every pair of rows whose bounds
//                           overlap: a line of two results each.
//   ranges_tool self        rows: the self test of the whole list (no split
//                           at Moves), flag clear and set, likewise.
//
// Input: one row per line, up to eight numbers (missing ones are 0).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/path/intersections.h"
#include "core/path/pieces.h"
#include "core/path/row_runs.h"

namespace {

using namespace vardel;

std::vector<CommandRows> read_lists() {
    std::vector<CommandRows> lists(1);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "--") {
            lists.emplace_back();
            continue;
        }
        std::istringstream in(line);
        CommandRow row{};
        std::string word;
        for (size_t k = 0; k < row.size() && in >> word; ++k) row[k] = std::stod(word);
        lists.back().push_back(row);
    }
    return lists;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Bounds {
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    void take(double x, double y) {
        min_x = std::fmin(min_x, x);
        min_y = std::fmin(min_y, y);
        max_x = std::fmax(max_x, x);
        max_y = std::fmax(max_y, y);
    }
    void take(const Bounds& b) {
        take(b.min_x, b.min_y);
        take(b.max_x, b.max_y);
    }
};

// Walks range r down to ranges of single pieces, checking that its box
// holds the vertices `all` gives for it; returns their bounds.
template <class Curve>
Bounds check_range(const Curve& curve, const PieceRange& r, const std::vector<Point>& all, std::string& fault) {
    Bounds b;
    if (r.last - r.first <= 64) {
        for (uint64_t k = r.first; k <= r.last; ++k) b.take(all[k].x, all[k].y);
    } else {
        const uint64_t mid = r.first + (r.last - r.first) / 2;
        const Point3D v = curve.vertex(mid);
        if (!same_bits(v.x, all[mid].x) || !same_bits(v.y, all[mid].y)) fault = "vertex " + std::to_string(mid);
        b.take(check_range(curve, PieceRange{r.first, mid, r.from, v}, all, fault));
        b.take(check_range(curve, PieceRange{mid, r.last, v, r.to}, all, fault));
    }
    if (const std::optional<Rect> box = curve.box(r)) {
        if (b.min_x < box->min_x || b.min_y < box->min_y || b.max_x > box->max_x || b.max_y > box->max_y) {
            fault = "range " + std::to_string(r.first) + ".." + std::to_string(r.last) + " beyond its box";
        }
    }
    // The pieces made in the range, from its first vertex.
    if (r.last - r.first <= 64) {
        uint64_t k = r.first;
        for_each_range_piece(curve, r, [&](const Segment3D& s) {
            ++k;
            if (!same_bits(s.x0, all[k - 1].x) || !same_bits(s.y0, all[k - 1].y) || !same_bits(s.x1, all[k].x) ||
                !same_bits(s.y1, all[k].y)) {
                fault = "piece " + std::to_string(k - 1);
            }
        });
    }
    return b;
}

int curves(const CommandRows& rows) {
    Point3D start{};
    for (size_t k = 0; k < rows.size(); ++k) {
        const CommandType type = command_type(rows[k]);
        const Point3D row_start = start;
        start = row_end(rows[k]);
        if (type != CommandType::Arc && type != CommandType::Bezier) continue;
        const RowPieces plan = plan_row(rows[k], type, row_start);
        if (piece_count(plan) <= kRangedPieces) continue;
        std::vector<Point> all;
        bool has_long = false;
        for_each_row_piece(plan, [&](const Segment3D& s) {
            if (all.empty()) all.push_back(Point{s.x0, s.y0});
            all.push_back(Point{s.x1, s.y1});
            if (!has_nan_coordinate(s) && is_long(s)) has_long = true;
        });
        std::string fault;
        const bool ranged = with_piece_ranges(plan, [&](const auto& curve) {
            const PieceRange whole{0, curve.count(), curve.vertex(0), curve.vertex(curve.count())};
            const Bounds b = check_range(curve, whole, all, fault);
            if (curve.pieces_within(kLongPiece) && has_long) fault = "a long piece where none can be";
            const DrawnCurve drawn = draw_curve(plan);
            if (drawn.bounds.min_x != b.min_x || drawn.bounds.min_y != b.min_y || drawn.bounds.max_x != b.max_x ||
                drawn.bounds.max_y != b.max_y || drawn.has_long_piece != has_long) {
                fault = "drawn bounds or long flag";
            }
        });
        std::printf("row %zu %zu %s %s\n", k, all.size() - 1, has_long ? "long" : "short",
                    !ranged         ? "unbounded"
                    : fault.empty() ? "ok"
                                    : fault.c_str());
    }
    return 0;
}

// The literal method: every pair of rows whose bounds overlap, every pair
// of their pieces, the crossing rules as they stand. Only the pieces of the
// second row of a pair are held, and not when there are millions of them:
// long rows cost time rather than memory.
struct Drawn {
    size_t row_index;
    RowPieces pieces;
    Bounds bounds;
};

std::vector<Drawn> draw_all(const CommandRows& rows) {
    std::vector<Drawn> out;
    Point3D start{};
    for (size_t k = 0; k < rows.size(); ++k) {
        const CommandType type = command_type(rows[k]);
        const Point3D row_start = start;
        start = row_end(rows[k]);
        if (type != CommandType::Line && type != CommandType::Arc && type != CommandType::Bezier) continue;
        Drawn d{k, plan_row(rows[k], type, row_start), {}};
        bool first = true;
        for_each_row_piece(d.pieces, [&](const Segment3D& s) {
            if (first) {
                d.bounds.min_x = d.bounds.max_x = s.x0;
                d.bounds.min_y = d.bounds.max_y = s.y0;
                first = false;
            }
            d.bounds.take(s.x0, s.y0);
            d.bounds.take(s.x1, s.y1);
        });
        out.push_back(std::move(d));
    }
    return out;
}

bool near(double ex, double ey, double px, double py) { return (ex - px) * (ex - px) + (ey - py) * (ey - py) < 1e-12; }

struct Found {};

bool literal(const CommandRows& a, const CommandRows& b, bool self_mode, bool flag) {
    const std::vector<Drawn> ra = draw_all(a), rb = self_mode ? ra : draw_all(b);
    const auto test = [&](const Drawn& p, const Drawn& q, const Segment3D& s, const Segment3D& t) {
        const double d1x = s.x1 - s.x0, d1y = s.y1 - s.y0, d2x = t.x1 - t.x0, d2y = t.y1 - t.y0;
        const double den = d1x * d2y - d1y * d2x;
        if (!(std::fabs(den) >= 1e-9)) return;
        const double wx = t.x0 - s.x0, wy = t.y0 - s.y0;
        const double sp = (wx * d2y - wy * d2x) / den, up = (wx * d1y - wy * d1x) / den;
        if (!(0 <= sp && sp <= 1 && 0 <= up && up <= 1)) return;
        const double ex = s.x0 + sp * d1x, ey = s.y0 + sp * d1y;
        if (!self_mode) throw Found{};
        if (q.row_index == p.row_index + 1) {
            const Point3D w = p.row_index == 0 ? Point3D{} : row_end(a[p.row_index - 1]);
            const bool closes = !flag && near(a[q.row_index][COL_X], a[q.row_index][COL_Y], w.x, w.y);
            if (!near(ex, ey, a[p.row_index][COL_X], a[p.row_index][COL_Y]) && !(closes && near(ex, ey, w.x, w.y))) {
                throw Found{};
            }
        } else if (flag || !(near(ex, ey, t.x0, t.y0) || near(ex, ey, s.x0, s.y0) || near(ex, ey, s.x1, s.y1) ||
                             near(ex, ey, t.x1, t.y1))) {
            throw Found{};
        }
    };
    try {
        for (const Drawn& p : ra) {
            for (const Drawn& q : rb) {
                if (self_mode && q.row_index <= p.row_index) continue;
                const Bounds &bp = p.bounds, &bq = q.bounds;
                if (bq.min_x > bp.max_x || bp.min_x > bq.max_x || bq.min_y > bp.max_y || bp.min_y > bq.max_y) continue;
                // Q's pieces are held for the pair when they are not too many.
                std::vector<Segment3D> held;
                if (piece_count(q.pieces) <= (uint64_t{1} << 22)) {
                    for_each_row_piece(q.pieces, [&](const Segment3D& t) { held.push_back(t); });
                }
                for_each_row_piece(p.pieces, [&](const Segment3D& s) {
                    if (held.empty()) {
                        for_each_row_piece(q.pieces, [&](const Segment3D& t) { test(p, q, s, t); });
                    }
                    for (const Segment3D& t : held) test(p, q, s, t);
                });
            }
        }
    } catch (const Found&) {
        return true;
    }
    return false;
}

int cross(const CommandRows& a, const CommandRows& b) {
    std::printf("%d %d\n", find_any_intersection(a, b, false, false), find_any_intersection(b, a, false, false));
    std::printf("%d %d\n", literal(a, b, false, false), literal(b, a, false, false));
    return 0;
}

int self(const CommandRows& a) {
    std::printf("%d %d\n", find_any_intersection(a, a, true, false), find_any_intersection(a, a, true, true));
    std::printf("%d %d\n", literal(a, a, true, false), literal(a, a, true, true));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string op = argv[1];
    const std::vector<CommandRows> lists = read_lists();
    if (op == "curves") return curves(lists[0]);
    if (op == "cross" && lists.size() == 2) return cross(lists[0], lists[1]);
    if (op == "self") return self(lists[0]);
    return 2;
}
