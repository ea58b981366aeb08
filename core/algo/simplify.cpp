#include "core/algo/simplify.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/command.h"
#include "core/interrupt.h"

namespace vardel {
namespace {

using Span = std::pair<size_t, size_t>;

struct Farthest {
    size_t index;
    double d;
};

// The first of the farthest points strictly between s and e, or (s, 0.0):
// an index replaces the candidate only with a strictly greater distance (a
// NaN never does). The distances of a block of points are kept, and four
// interleaved running maxima (std::max, no branch) give the block's
// largest; only a block that beats the candidate is searched for the first
// index holding that value. A branch per point on "is this a new maximum"
// would be mispredicted wherever the distances climb unevenly, and blocks
// in order with a strict comparison between them keep the first of equal
// maxima over the whole span.
template <class Distance>
Farthest farthest(size_t s, size_t e, Distance&& distance) {
    constexpr size_t kBlock = 64;
    double block[kBlock];
    Farthest best{s, 0.0};
    for (size_t start = s + 1; start < e; start += kBlock) {
        const size_t n = std::min(kBlock, e - start);
        double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0;
        size_t k = 0;
        for (; k + 3 < n; k += 4) {
            block[k] = distance(start + k);
            block[k + 1] = distance(start + k + 1);
            block[k + 2] = distance(start + k + 2);
            block[k + 3] = distance(start + k + 3);
            m0 = std::max(m0, block[k]);
            m1 = std::max(m1, block[k + 1]);
            m2 = std::max(m2, block[k + 2]);
            m3 = std::max(m3, block[k + 3]);
        }
        for (; k < n; ++k) {
            block[k] = distance(start + k);
            m0 = std::max(m0, block[k]);
        }
        const double m = std::max(std::max(m0, m1), std::max(m2, m3));
        if (m > best.d) {  // m is then one of the block's values
            k = 0;
            while (k + 1 < n && !(block[k] == m)) ++k;
            best = {start + k, m};
        }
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
        const Farthest best = chord.coincident()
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
        if (command_type(rows[i]) != CommandType::Line) keep[i - 1] = keep[i] = 1;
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
