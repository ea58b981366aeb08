#include "core/path/cleanup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <variant>

#include "core/bits.h"
#include "core/command.h"
#include "core/interrupt.h"
#include "core/path/hash_chains.h"
#include "core/path/keyed_hash.h"
#include "core/path/points.h"
#include "core/shape/arc.h"
#include "core/shape/bezier.h"

namespace vardel {

namespace {

SegmentKey key_of(const Command& c) {
    if (const auto* arc = std::get_if<Arc>(&c)) {
        return {
            arc->end, CommandType::Arc, {arc->center_offset.x, arc->center_offset.y, arc->clockwise ? 1.0 : 0.0, 0.0}};
    }
    if (const auto* bez = std::get_if<Bezier>(&c)) {
        return {bez->end, CommandType::Bezier, {bez->control1.x, bez->control1.y, bez->control2.x, bez->control2.y}};
    }
    return {command_end(c), CommandType::Line, {0.0, 0.0, 0.0, 0.0}};
}

// Each coordinate within the tolerance; a NaN difference is not within it.
bool within(Point3D a, Point3D b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// The parameters of two keys of one kind: all but the last within the
// tolerance, the last strictly within it (Lines have none to compare).
bool same_params(const SegmentKey& a, const SegmentKey& b, double tolerance) {
    const auto d = [&](int k) { return std::fabs(a.params[k] - b.params[k]); };
    if (a.kind == CommandType::Arc) return d(0) <= tolerance && d(1) <= tolerance && d(2) < tolerance;
    if (a.kind == CommandType::Bezier) {
        return d(0) <= tolerance && d(1) <= tolerance && d(2) <= tolerance && d(3) < tolerance;
    }
    return true;
}

// A drawing row of a subpath, as remove_duplicate_segments remembers it.
struct DrawnRow {
    Point3D start;
    SegmentKey key;
};

bool retraces(const DrawnRow& earlier, const DrawnRow& row, double tolerance) {
    return earlier.key.kind == row.key.kind && within(earlier.key.end, row.key.end, tolerance) &&
           within(earlier.start, row.start, tolerance) && same_params(earlier.key, row.key, tolerance);
}

// The kept drawing rows of the current subpath, found by the cells of a grid
// over their six end and start coordinates, so that a row is compared only
// with rows that lie near it in all six (a straight edge of many rows that
// share one coordinate, or many rows that end at one point, stay cheap).
// One table serves every subpath: a cell's chain lists its entries newest
// first, so the walk of a chain ends at its first entry of an earlier
// subpath, and a path that draws one contour once per subpath (as repeated
// cutting passes do) finds each row's earlier copies at once without ever
// comparing them. Chains only narrow the search (cells whose hashes share
// their high half share a chain), so every entry walked is compared.
//
// Cells are 2^e > 64 * tolerance wide and a cell index is a monotone
// function of its value, so every value b that matches a (|a - b| <=
// tolerance as computed, which puts b less than 2 * tolerance from a) has
// its cell between those of two values that bound the matches: a -/+ r, r
// wider than 2 * tolerance by more than the rounding of a -/+ r, or, where
// that margin outgrows the cells (a vast beside the tolerance), the last
// doubles either side of a that match. Those lie within one cell's width,
// so each axis has one or two cells to look in. Only a vast tolerance
// spreads them wider; the row is then compared with every kept row of its
// subpath. At tolerance 0 only Lines with equal points can match, and the
// cells are the values themselves.
//
// At a finite tolerance a row holding a non-finite value matches nothing
// (its differences are NaN or infinite) and is not kept here; at an infinite
// one every row is compared with every kept row, as the rule says. Below 0,
// or with a NaN tolerance, nothing matches. The result never depends on the
// order in which candidates are tried, only on whether one matches.
class DrawnRowIndex {
public:
    // Entries are rows of `rows`, which must outlive the index.
    DrawnRowIndex(const CommandRows& rows, double tolerance) : all_(rows), tolerance_(tolerance) {
        if (!(tolerance >= 0.0)) {
            mode_ = Mode::none;
        } else if (std::isinf(tolerance)) {
            mode_ = Mode::scan;
        } else if (tolerance == 0.0) {
            mode_ = Mode::exact;
        } else {
            mode_ = Mode::grid;
            int e = 0;
            std::frexp(tolerance, &e);  // tolerance < 2^e, so 64 * tolerance < 2^(e + 6)
            inverse_width_ = std::ldexp(1.0, -std::clamp(e + 6, -1000, 1000));
        }
        if (mode_ == Mode::grid || mode_ == Mode::exact) cells_ = HashChains(rows.size());
    }

    void new_subpath() { first_ = rows_.size(); }

    bool retraced(const DrawnRow& row) {
        if (mode_ == Mode::none) return false;
        if (mode_ == Mode::scan) return scan(row);
        if (!finite(row)) return false;
        std::array<std::array<uint64_t, 2>, 6> cells{};
        std::array<int, 6> counts{};
        const auto coords = coordinates(row);
        for (int axis = 0; axis < 6; ++axis) {
            if (!cell_range(coords[axis], cells[axis], counts[axis])) return scan(row);
        }
        Cell pick{};
        std::array<int, 6> at{};
        // Every combination of the axes' one or two cells, as an odometer.
        while (true) {
            for (int axis = 0; axis < 6; ++axis) pick[axis] = cells[axis][at[axis]];
            // Entries are numbered in the order they were kept: those of the
            // subpath are first_ and up, and a chain lists them first.
            for (size_t i = cells_.first(cell_hash(pick)); i != HashChains::kNone && i >= first_; i = cells_.next(i)) {
                count_steps();
                if (retraces(entry(i), row, tolerance_)) return true;
            }
            int axis = 0;
            while (axis < 6 && ++at[axis] == counts[axis]) at[axis++] = 0;
            if (axis == 6) return false;
        }
    }

    // Keeps row k of the rows, drawn as `row`.
    void add(size_t k, const DrawnRow& row) {
        if (mode_ == Mode::none) return;
        if (mode_ != Mode::scan) {
            if (!finite(row)) return;
            const auto coords = coordinates(row);
            Cell own{};
            for (int axis = 0; axis < 6; ++axis) own[axis] = cell_of(coords[axis]);
            cells_.add(cell_hash(own));
        }
        rows_.push_back(k);
    }

private:
    enum class Mode { none, scan, exact, grid };
    using Cell = std::array<uint64_t, 6>;

    static std::array<double, 6> coordinates(const DrawnRow& r) {
        return {r.key.end.x, r.key.end.y, r.key.end.z, r.start.x, r.start.y, r.start.z};
    }

    static bool finite(const DrawnRow& r) {
        for (double v : coordinates(r)) {
            if (!std::isfinite(v)) return false;
        }
        for (double v : r.key.params) {
            if (!std::isfinite(v)) return false;
        }
        return true;
    }

    // floor(v / width + 1/2): cells centred on the multiples of the width,
    // where round values sit. Monotone in v, as the cell range needs.
    double grid_cell(double v) const { return std::floor(v * inverse_width_ + 0.5); }

    uint64_t cell_of(double v) const { return equality_bits(mode_ == Mode::exact ? v : grid_cell(v)); }

    // The one or two cells in which a value within the tolerance of a lies;
    // false when there would be more.
    bool cell_range(double a, std::array<uint64_t, 2>& cells, int& count) const {
        if (mode_ == Mode::exact) {
            cells[0] = equality_bits(a);
            count = 1;
            return true;
        }
        const auto adjacent = [](double lo, double hi) { return lo == hi || hi - lo == 1.0; };
        const double r = 4.0 * tolerance_ + std::fabs(a) * 0x1p-50 + DBL_MIN;
        double lo = grid_cell(a - r), hi = grid_cell(a + r);
        if (!adjacent(lo, hi)) {
            // The margin for rounding outgrows the cells where a is vast
            // beside the tolerance: bound the values that match exactly.
            lo = grid_cell(nearest_within(a, -HUGE_VAL));
            hi = grid_cell(nearest_within(a, HUGE_VAL));
            if (!adjacent(lo, hi)) return false;
        }
        cells = {equality_bits(lo), equality_bits(hi)};
        count = lo == hi ? 1 : 2;
        return true;
    }

    // The double farthest from a toward `way` (below or above it) that still
    // lies within the tolerance of it as |a - b| <= tolerance computes it
    // (the rounding of a vast |a - b| can carry it far past a -/+ tolerance).
    // Moving away from a, |a - b| only grows, so the test holds up to that
    // double and fails after it: bisect on the doubles in their order.
    double nearest_within(double a, double way) const {
        const auto within = [&](uint64_t b) { return std::fabs(a - from_ordered_bits(b)) <= tolerance_; };
        uint64_t in = ordered_bits(a), out = ordered_bits(way);  // `way` is infinite: never within
        while (in != out) {
            const uint64_t step = (in < out ? out - in : in - out) / 2;
            if (step == 0) break;
            const uint64_t mid = in < out ? in + step : in - step;
            (within(mid) ? in : out) = mid;
        }
        return from_ordered_bits(in);
    }

    uint64_t cell_hash(const Cell& cell) const {
        KeyedHash h(key_);
        for (uint64_t c : cell) h.add_bits(c);
        return h.finish();
    }

    // Every kept row of the subpath in turn.
    bool scan(const DrawnRow& row) const {
        for (size_t i = first_; i < rows_.size(); ++i) {
            count_steps();
            if (retraces(entry(i), row, tolerance_)) return true;
        }
        return false;
    }

    // An entry drawn again from its row (kept, so decoded before) and the
    // end of the row before it: far less to hold than the drawn rows.
    DrawnRow entry(size_t i) const {
        const size_t k = rows_[i];
        return {k ? row_end(all_[k - 1]) : Point3D{}, key_of(command_from_row_or_throw(all_[k]))};
    }

    const CommandRows& all_;
    double tolerance_;
    Mode mode_ = Mode::none;
    double inverse_width_ = 1.0;
    HashKey key_ = process_hash_key();
    size_t first_ = 0;  // the current subpath's first entry
    std::vector<size_t> rows_;  // entry -> row: the kept rows of every subpath so far
    HashChains cells_;  // the entries by the hash of their cell
};

double squared_distance(Point3D a, Point3D b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Whether the rows [begin + 1, end) draw a point whose squared distance from
// p is not below the squared tolerance (a NaN counts as not below: the
// complement of the strict gap test), p being the end of row begin and the
// rows drawn on from it. The farthest point of a straight piece from p is
// one of its ends, and a piece starts where the row before it ends, so the
// rows' end points stand for the Lines (and for a Move, whose end the next
// row starts from); an Arc adds its point farthest from p in x and y, a
// Bezier is judged on its curve. A rising Arc or a spiral may pass a little
// farther than the points seen: that leaves a gap open, never shrinks a
// stroke.
bool reaches_beyond(const CommandRows& rows, const std::vector<Command>& commands, size_t begin, size_t end, Point3D p,
                    double tolerance_sq) {
    const auto beyond = [&](Point3D q) { return !(tolerance_sq > squared_distance(p, q)); };
    for (size_t k = begin + 1; k < end; ++k) {
        const Point3D start = command_end(commands[k - 1]);
        if (beyond(command_end(commands[k]))) return true;
        if (std::holds_alternative<Arc>(commands[k])) {
            const auto away = arc_row_point_away_from(rows[k], start, p);
            if (away && beyond(*away)) return true;
        } else if (std::holds_alternative<Bezier>(commands[k])) {
            if (bezier_row_reaches(rows[k], start, p, tolerance_sq)) return true;
        }
    }
    return false;
}

// The decoded command as a row again, ending at `end` instead.
CommandRow with_end(const Command& c, Point3D end) {
    if (const auto* arc = std::get_if<Arc>(&c)) {
        return {
            CMD_TYPE_ARC, end.x, end.y, end.z, arc->center_offset.x, arc->center_offset.y, arc->clockwise ? 1.0 : 0.0,
            0.0};
    }
    if (const auto* bez = std::get_if<Bezier>(&c)) {
        return {CMD_TYPE_BEZIER, end.x,           end.y,           end.z,
                bez->control1.x, bez->control1.y, bez->control2.x, bez->control2.y};
    }
    return point_row(std::holds_alternative<Move>(c) ? CMD_TYPE_MOVE : CMD_TYPE_LINE, end);
}

}  // namespace

std::optional<SegmentKey> get_segment_key(const CommandRow& row) {
    const DecodedCommand d = command_from_row(row);
    if (!d.ok() || std::holds_alternative<Move>(d.command)) return std::nullopt;
    return key_of(d.command);
}

CommandRows remove_duplicate_segments(const CommandRows& rows, double tolerance) {
    CommandRows out;
    out.reserve(rows.size());
    DrawnRowIndex drawn(rows, tolerance);
    Point3D current{};
    // While dropped rows wait for the next drawing row: where it must start.
    bool resume = false;
    Point3D resume_at{};
    for_each_step(0, rows.size(), [&](uint64_t k) {
        const CommandRow& row = rows[k];
        const Command c = command_from_row_or_throw(row);
        const Point3D start = current;
        current = command_end(c);
        if (std::holds_alternative<Move>(c)) {
            drawn.new_subpath();
            resume = false;
            out.push_back(row);
            return;
        }
        const DrawnRow here{start, key_of(c)};
        if (drawn.retraced(here)) {
            resume = true;
            resume_at = current;
            return;
        }
        if (resume) {
            out.push_back(move_row(resume_at));
            resume = false;
        }
        drawn.add(k, here);
        out.push_back(row);
    });
    return out;
}

CommandRows close_gaps(const CommandRows& rows, double tolerance) {
    if (rows.size() < 2) return rows;
    std::vector<Command> commands;
    commands.reserve(rows.size());
    std::vector<size_t> starts{0};  // row 0, then every Move but the first
    bool first_move = true;
    for (size_t k = 0; k < rows.size(); ++k) {
        commands.push_back(command_from_row_or_throw(rows[k]));
        if (std::holds_alternative<Move>(commands.back())) {
            if (!first_move) starts.push_back(k);
            first_move = false;
        }
    }
    const double tolerance_sq = tolerance * tolerance;
    CommandRows copy = rows;
    // The Moves that follow a closed range: joining one would turn two closed
    // contours into one open one and draw the next from the wrong point.
    std::vector<bool> after_closed(rows.size(), false);
    for (size_t r = 0; r < starts.size(); ++r) {
        const size_t begin = starts[r];
        const size_t end = r + 1 < starts.size() ? starts[r + 1] : rows.size();
        if (end - begin < 2) continue;
        const Point3D p = command_end(commands[begin]);
        const Command& last = commands[end - 1];
        const double gap_sq = squared_distance(p, command_end(last));
        // Snapping the end of a subpath that stays within the tolerance of
        // its start would shrink a stroke (or a short chain of them), not
        // close a gap: it is closed only when it reaches farther, or when
        // its end already lies on its start.
        if (tolerance_sq > gap_sq && (gap_sq == 0.0 || reaches_beyond(rows, commands, begin, end, p, tolerance_sq))) {
            copy[end - 1] = with_end(last, p);
            if (end < rows.size()) after_closed[end] = true;
        }
    }
    CommandRows out;
    out.reserve(copy.size());
    out.push_back(copy[0]);
    for (size_t k = 1; k < copy.size(); ++k) {
        const Point3D prev = row_end(copy[k - 1]);
        if (std::holds_alternative<Move>(commands[k]) && !after_closed[k] &&
            tolerance_sq > squared_distance(row_end(copy[k]), prev)) {
            out.push_back(line_row(prev));
        } else {
            out.push_back(copy[k]);
        }
    }
    return out;
}

bool are_segments_equal(const SegmentKeyValues& a, const SegmentKeyValues& b, double tolerance) {
    if (a.points.size() != b.points.size() || a.offsets.size() != b.offsets.size() ||
        a.flag.has_value() != b.flag.has_value()) {
        return false;
    }
    for (size_t k = 0; k < a.points.size(); ++k) {
        if (!are_points_equal(a.points[k], b.points[k], tolerance)) return false;
    }
    for (size_t k = 0; k < a.offsets.size(); ++k) {
        if (!(std::fabs(a.offsets[k].x - b.offsets[k].x) < tolerance &&
              std::fabs(a.offsets[k].y - b.offsets[k].y) < tolerance)) {
            return false;
        }
    }
    return a.flag == b.flag;
}

}  // namespace vardel
