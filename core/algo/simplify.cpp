#include "core/algo/simplify.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/interrupt.h"
#include "core/path/command.h"

namespace vardel {
namespace {

using Span = std::pair<size_t, size_t>;

// A running first maximum: an index replaces it only with a strictly greater
// value (a NaN never does). Written without a branch: in a scan where the
// distances climb unevenly a branch here would be mispredicted often.
struct Lane {
    size_t index;
    double d;
    void offer(size_t i, double value) {
        const size_t better = -size_t(value > d);
        index ^= (index ^ i) & better;
        d = std::max(d, value);
    }
};

// The first of the farthest points strictly between s and e, or (s, 0.0).
// Four interleaved lanes each keep their own first maximum, so the scan is
// not one long chain of comparisons; the merge takes the largest value and,
// among equal ones, the lowest index: the first of equal maxima over the
// whole span.
template <class Distance>
Lane farthest(size_t s, size_t e, Distance&& distance) {
    Lane lanes[4] = {{s, 0.0}, {s, 0.0}, {s, 0.0}, {s, 0.0}};
    size_t i = s + 1;
    for (; i + 3 < e; i += 4) {
        lanes[0].offer(i, distance(i));
        lanes[1].offer(i + 1, distance(i + 1));
        lanes[2].offer(i + 2, distance(i + 2));
        lanes[3].offer(i + 3, distance(i + 3));
    }
    for (; i < e; ++i) lanes[0].offer(i, distance(i));
    Lane best = lanes[0];
    for (size_t k = 1; k < 4; ++k) {
        const Lane& l = lanes[k];
        if (l.d > best.d || (l.d == best.d && best.d > 0.0 && l.index < best.index)) best = l;
    }
    return best;
}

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
        count_steps(e - s);  // the scan below
        const Chord chord(at(s), at(e));
        // The coincident-ends test is made once per span, not per point.
        const Lane best = chord.coincident()
            ? farthest(s, e, [&](size_t i) { return Chord::squared_distance(at(i), chord.a); })
            : farthest(s, e, [&](size_t i) { return chord.segment_distance_sq(at(i)); });
        if (tolerance_sq < best.d) {
            keep[best.index] = 1;
            stack.push_back({s, best.index});
            stack.push_back({best.index, e});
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
