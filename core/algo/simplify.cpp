#include "core/algo/simplify.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "core/path/command.h"

namespace vardel {
namespace {

using Span = std::pair<size_t, size_t>;

// Splits every span on the stack until no point between its ends lies
// farther than the tolerance from its chord, flagging the split points.
// `at(i)` gives the (x, y) of element i.
template <class At>
void mark_kept(std::vector<Span>& stack, std::vector<uint8_t>& keep, double tolerance, At&& at) {
    const double tolerance_sq = tolerance * tolerance;
    while (!stack.empty()) {
        const auto [s, e] = stack.back();
        stack.pop_back();
        if (e - s <= 1) continue;
        const Point a = at(s);
        const Point b = at(e);
        const double chx = b.x - a.x;
        const double chy = b.y - a.y;
        const double l2 = chx * chx + chy * chy;
        size_t best = s;
        double best_d = 0.0;
        for (size_t i = s + 1; i < e; ++i) {
            const Point p = at(i);
            const double dx = p.x - a.x;
            const double dy = p.y - a.y;
            double d;
            if (l2 < 1e-12) {
                d = dx * dx + dy * dy;
            } else {
                const double cross = dx * chy - dy * chx;
                d = cross * cross / l2;
            }
            if (d > best_d) {
                best = i;
                best_d = d;
            }
        }
        if (tolerance_sq < best_d) {
            keep[best] = 1;
            stack.push_back({s, best});
            stack.push_back({best, e});
        }
    }
}

template <class T>
std::vector<T> collect_kept(const std::vector<T>& values, const std::vector<uint8_t>& keep) {
    std::vector<T> out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (keep[i]) out.push_back(values[i]);
    }
    return out;
}

}  // namespace

Polygon3D simplify_polyline(const Polygon3D& points, double tolerance) {
    const size_t n = points.size();
    if (n <= 2) return points;
    std::vector<uint8_t> keep(n, 0);
    keep[0] = keep[n - 1] = 1;
    std::vector<Span> stack{{0, n - 1}};
    mark_kept(stack, keep, tolerance, [&](size_t i) { return Point{points[i].x, points[i].y}; });
    return collect_kept(points, keep);
}

CommandRows simplify_rows(const CommandRows& rows, double tolerance) {
    const size_t n = rows.size();
    if (n <= 2) return rows;
    std::vector<uint8_t> keep(n, 0);
    keep[0] = keep[n - 1] = 1;
    // A row that is not a Line is a fixed break: it stays, and so does the
    // row before it, whose end is where the break row starts.
    for (size_t i = 1; i < n; ++i) {
        if (command_type_code(rows[i]) != 2) keep[i - 1] = keep[i] = 1;
    }
    std::vector<Span> stack;
    size_t previous = 0;
    for (size_t i = 1; i < n; ++i) {
        if (!keep[i]) continue;
        stack.push_back({previous, i});
        previous = i;
    }
    mark_kept(stack, keep, tolerance, [&](size_t i) { return Point{rows[i][COL_X], rows[i][COL_Y]}; });
    return collect_kept(rows, keep);
}

}  // namespace vardel
