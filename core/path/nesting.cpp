#include "core/path/nesting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/command.h"
#include "core/error.h"
#include "core/interrupt.h"
#include "core/path/analysis.h"
#include "core/path/box_tree.h"
#include "core/path/containment.h"
#include "core/path/contours.h"
#include "core/path/first_equal.h"
#include "core/path/keyed_hash.h"
#include "core/path/queries.h"
#include "core/shape/arc.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

std::span<const CommandRow> rows_between(const CommandRows& rows, size_t begin, size_t end) {
    return std::span<const CommandRow>(rows.data() + begin, end - begin);
}

// The first end point of rows that start with a Move: the probe point.
Point first_end_point(std::span<const CommandRow> rows) { return Point{rows[0][COL_X], rows[0][COL_Y]}; }

// The box of the vertices, open to infinity on an axis where a vertex has a
// NaN coordinate: it holds the containment test's own box, so no point
// outside it is inside the vertices.
template <class Points>
Rect vertex_box(const Points& vertices) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    Rect r{inf, inf, -inf, -inf};
    bool nan_x = false, nan_y = false;
    for (const Point& v : vertices) {
        if (std::isnan(v.x)) {
            nan_x = true;
        } else {
            r.min_x = std::min(r.min_x, v.x);
            r.max_x = std::max(r.max_x, v.x);
        }
        if (std::isnan(v.y)) {
            nan_y = true;
        } else {
            r.min_y = std::min(r.min_y, v.y);
            r.max_y = std::max(r.max_y, v.y);
        }
    }
    if (nan_x) r.min_x = -inf, r.max_x = inf;
    if (nan_y) r.min_y = -inf, r.max_y = inf;
    return r;
}

// The end-point vertices of rows that start with a Move, as a range of
// points: the x and y of the end point of each row from the first up to the
// next Move (the first run of Geometry::segments), curves not flattened,
// except that an Arc row drawn as a full circle (is_full_circle_arc_row)
// gives the vertices of its flattening at 0.1 before its end point, so that
// the circle holds what it draws. Those vertices are a list's, so the arc
// linearizer's cap applies to them.
class EndPointRun {
public:
    explicit EndPointRun(std::span<const CommandRow> rows) : rows_(rows.first(run_length(rows))) {}
    class Iterator {
    public:
        Iterator(const CommandRow* row, const CommandRow* end) : row_(row), end_(end) {}
        Point operator*() const {
            if (k_ == 0) return Point{(*row_)[COL_X], (*row_)[COL_Y]};
            const Point3D v = planned_arc_vertex(circle_, k_);
            return Point{v.x, v.y};
        }
        // Row 0 is the Move, never a circle.
        Iterator& operator++() {
            if (k_ != 0) {
                count_steps();
                k_ = k_ + 1 < circle_.count ? k_ + 1 : 0;
                return *this;
            }
            const Point3D start = row_end(*row_);
            ++row_;
            if (row_ != end_ && command_type(*row_) == CommandType::Arc && is_full_circle_arc_row(*row_, start)) {
                circle_ = plan_arc_row(*row_, start, kMeasureResolution);
                if (circle_.count > kMaxArcSegments) {
                    refuse_arc_row(*row_, start, kMeasureResolution, kMaxArcSegments);
                }
                k_ = 1;
            }
            return *this;
        }
        bool operator!=(const Iterator& other) const { return row_ != other.row_ || k_ != other.k_; }

    private:
        const CommandRow* row_;
        const CommandRow* end_;
        ArcRowPlan circle_;  // of the full circle at row_, while k_ != 0
        uint64_t k_ = 0;  // the circle's vertex, or 0 for the row's end point
    };
    Iterator begin() const { return Iterator(rows_.data(), rows_.data() + rows_.size()); }
    Iterator end() const { return Iterator(rows_.data() + rows_.size(), rows_.data() + rows_.size()); }
    size_t row_count() const { return rows_.size(); }

private:
    static size_t run_length(std::span<const CommandRow> rows) {
        size_t end = rows.empty() ? 0 : 1;
        while (end < rows.size() && command_type(rows[end]) != CommandType::Move) ++end;
        return end;
    }
    std::span<const CommandRow> rows_;
};

// The end-point vertices as a list.
Polygon end_point_run(std::span<const CommandRow> rows) {
    const EndPointRun run(rows);
    Polygon out;
    out.reserve(run.row_count());
    for (const Point p : run) out.push_back(p);
    return out;
}

// Throws the internal error "invalid command" at the first row that does
// not decode, as every row walker does.
void check_rows_decode(std::span<const CommandRow> rows) {
    for (const CommandRow& row : rows) {
        if (!is_known(command_type(row))) throw_invalid_command(row);
    }
}

// A closed contour as the containment counts see it: its first probe point
// (the first end point) and the box of its end-point outline, where alone
// its outline can hold a point or have one on its boundary.
struct Probe {
    Point point;
    Rect box;
};

Probe probe_of(std::span<const CommandRow> rows) { return Probe{first_end_point(rows), vertex_box(EndPointRun(rows))}; }

// For each probed contour, the first of the probed contours whose rows
// equal its own (rows_eq), or itself. Contours with equal rows get the same
// answer from every containment test here, as the inner contour and as the
// outer one: the tests read nothing but the rows. Only contours that share
// a probe, a box and a row count can be equal, and only those have their
// rows hashed (under the process's key, so that no input can make unequal
// ones meet) and compared; a contour with a NaN is equal to none.
template <class RowsOf>
std::vector<size_t> first_equal_contours(const std::vector<Probe>& probes, RowsOf&& rows_of) {
    const size_t n = probes.size();
    const auto same_probe = [&](size_t a, size_t b) {
        const Probe &p = probes[a], &q = probes[b];
        return rows_of(a).size() == rows_of(b).size() && p.point.x == q.point.x && p.point.y == q.point.y &&
               p.box.min_x == q.box.min_x && p.box.min_y == q.box.min_y && p.box.max_x == q.box.max_x &&
               p.box.max_y == q.box.max_y;
    };
    std::vector<HashedItem<size_t>> entries;
    entries.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Probe& p = probes[i];
        KeyedHash h;
        h.add_bits(rows_of(i).size());
        for (double v : {p.point.x, p.point.y, p.box.min_x, p.box.min_y, p.box.max_x, p.box.max_y}) h.add(v);
        entries.push_back(HashedItem<size_t>{h.finish(), i, i});
    }
    count_steps(n);
    std::vector<size_t> first(n, kNoEqual);
    match_first_equal(entries, n, kFirstEqualPartSize, same_probe, first);
    std::vector<uint8_t> shared(n, 0);  // whether another contour has the same probe
    for (size_t i = 0; i < n; ++i) {
        if (first[i] != kNoEqual && first[i] != i) shared[i] = shared[first[i]] = 1;
    }
    entries.clear();
    for (size_t i = 0; i < n; ++i) {
        first[i] = i;
        uint64_t hash = 0;
        if (!shared[i]) continue;
        count_steps(rows_of(i).size());
        if (rows_hash(rows_of(i), hash)) entries.push_back(HashedItem<size_t>{hash, i, i});
    }
    match_first_equal(
        entries, n, kFirstEqualPartSize, [&](size_t a, size_t b) { return rows_eq(rows_of(a), rows_of(b)); }, first);
    return first;
}

// For each probed contour, whether an odd number of the others contain it
// (contour_place on their end-point outlines, its points within their
// bounding rect: inclusive, a comparison with NaN counts as inside). Where
// every end point lies on the other's end-point outline (a circle of two
// half arcs is a chord there, and a smaller one's chord along it), the
// same test on the flattened outlines of both (flat_of) decides; on
// those, too, a contour wholly on the other's boundary is not inside. The
// index over the outlines' boxes only narrows the search to the contours
// whose box holds the first point, outside which no point decides for
// inside (and none lies on the boundary); such a contour has its bounding
// rect (bounds_of) and its outline (outline_of) taken, once, and tested,
// and its flattened outline when first needed. Contours with equal rows
// (and so equal flattened outlines) are tested once, by the first of them,
// each counting as many times as there are of them. Probes are taken in
// the index's order, for its cache.
template <class RowsOf, class BoundsOf, class OutlineOf, class FlatOf>
std::vector<uint8_t> odd_containment(const std::vector<Probe>& probes, RowsOf&& rows_of, BoundsOf&& bounds_of,
                                     OutlineOf&& outline_of, FlatOf&& flat_of) {
    const size_t n = probes.size();
    std::vector<uint8_t> odd(n, 0);
    if (n < 2) return odd;
    const std::vector<size_t> first = first_equal_contours(probes, rows_of);
    std::vector<size_t> tested;  // the first contour of each set of equal ones
    std::vector<uint8_t> odd_count(n, 0);  // whether a first contour has an odd number of equal ones
    for (size_t i = 0; i < n; ++i) {
        if (first[i] == i) tested.push_back(i);
        odd_count[first[i]] ^= 1;
    }
    const size_t m = tested.size();
    std::vector<Rect> boxes(m);
    for (size_t t = 0; t < m; ++t) boxes[t] = probes[tested[t]].box;
    Containment containment(boxes, [&](size_t t) { return Outline(outline_of(tested[t])); });
    std::vector<std::optional<Rect>> bounds;  // made on first use
    std::vector<std::unique_ptr<Outline>> flat;  // made on first use
    const auto flat_outline = [&](size_t t) -> Outline& {
        if (flat.empty()) flat.resize(m);
        // Initialised from the prvalue itself: an Outline is never moved.
        if (!flat[t]) flat[t] = std::unique_ptr<Outline>(new Outline(flat_of(tested[t])));
        return *flat[t];
    };
    const auto inside = [&](size_t t, size_t u) {
        const auto within_bounds = [&](Point q, PointPlace place) {
            if (place != PointPlace::Inside) return place;
            if (bounds.empty()) bounds.resize(m);
            if (!bounds[u]) bounds[u] = bounds_of(tested[u]);
            return outside_rect(*bounds[u], q.x, q.y) ? PointPlace::Outside : place;
        };
        const Point first = probes[tested[t]].point;
        const PointPlace p = containment.place(t, first, u, within_bounds);
        if (p != PointPlace::Boundary) return p == PointPlace::Inside;
        return outline_place(
                   first, [&]() -> Outline& { return flat_outline(t); }, [&]() -> Outline& { return flat_outline(u); },
                   within_bounds) == PointPlace::Inside;
    };
    std::vector<uint8_t> odd_tested(m, 0);
    containment.for_each_pair([&](size_t t) { return probes[tested[t]].point; },
                              [&](size_t t, size_t u) {
                                  if (odd_count[tested[u]] && inside(t, u)) odd_tested[t] ^= 1;
                              });
    // The copies of a contour contain it as the contour contains itself.
    for (size_t t = 0; t < m; ++t) {
        if (!odd_count[tested[t]] && inside(t, t)) odd_tested[t] ^= 1;
    }
    std::vector<size_t> place(n, 0);
    for (size_t t = 0; t < m; ++t) place[tested[t]] = t;
    for (size_t i = 0; i < n; ++i) odd[i] = odd_tested[place[first[i]]];
    return odd;
}

// What normalize_winding_orders does with a list of contours: the non-empty
// open ones are copied, in order; then every closed one, at even depth
// counter-clockwise and at odd depth clockwise, is reversed where it is not.
// The depth counts the other closed contours that contain it (contour_place
// by its end-point outline in theirs, within their bounds).
struct WindingPlan {
    std::vector<size_t> open;  // indexes of the open contours, in order
    std::vector<size_t> closed;  // indexes of the closed contours, in order
    std::vector<double> area;  // the subpath area of each closed contour
    std::vector<uint8_t> reverse;  // whether each closed contour is reversed
};

WindingPlan plan_winding(std::span<const Geometry* const> contours) {
    WindingPlan plan;
    std::vector<Probe> probes;
    for (size_t k = 0; k < contours.size(); ++k) {
        const Geometry& c = *contours[k];
        if (c.data.empty() && c.pending_data.empty()) continue;
        if (!is_path_closed(c.data, kDefaultTolerance)) {
            plan.open.push_back(k);
            continue;
        }
        plan.closed.push_back(k);
        // Every row decoded, as the end-point walk does; the area, which
        // throws for no decoded rows, is taken while the rows are at hand.
        check_rows_decode(c.data);
        probes.push_back(probe_of(c.data));
        plan.area.push_back(get_subpath_area(c.data, 0));
    }
    const std::vector<uint8_t> odd = odd_containment(
        probes, [&](size_t i) { return std::span<const CommandRow>(contours[plan.closed[i]]->data); },
        [&](size_t i) { return get_drawn_bounds(contours[plan.closed[i]]->data); },
        [&](size_t i) { return end_point_run(contours[plan.closed[i]]->data); },
        [&](size_t i) { return get_subpath_vertices(contours[plan.closed[i]]->data, 0); });
    plan.reverse.resize(plan.closed.size());
    for (size_t i = 0; i < plan.closed.size(); ++i) plan.reverse[i] = (odd[i] == 0) != (plan.area[i] > 0.0);
    return plan;
}

std::vector<const Geometry*> pointers_to(const std::vector<Geometry>& contours) {
    std::vector<const Geometry*> out;
    out.reserve(contours.size());
    for (const Geometry& c : contours) out.push_back(&c);
    return out;
}

// Which valid contours contain which, as the two-way links between contours:
// for every ordered pair (i, j), i ascending, then j, the pair is linked when
// j lies inside i (contour_place, flattened vertices); j is then a
// neighbour of i and i of j, each list in the order of the pairs. The pairs
// linking u are (i, u) with i < u, then (u, j), then (i, u) with i > u,
// which is the order of u's list.
//
// The lists are not kept: the walk over the links asks for a contour's list
// once, and wants only the neighbours it has not reached (marked) yet. They
// are found when asked for: the contours whose box holds u's first vertex
// (outside the box of the vertices a first vertex is off the boundary and not
// inside), and the contours whose first vertex u's box holds. So nested
// contours cost no memory per containing pair, and a pair is tested only
// while one of its contours is still to be reached.
//
// Contours with equal rows have equal links, and are linked to each other
// as a contour would be to itself: the search runs over one contour of each
// set of equal ones, and a set's members are found in ascending order,
// skipping the marked ones, so that copies of one contour cost about what
// one does.
template <class OutlineOf>
class ContainmentLinks {
public:
    // `boxes[i]` holds the box of contour i's vertices, `firsts[i]` its first
    // vertex, `equal[i]` the first contour whose rows equal its own (or i);
    // outline_of(i) gives the Outline of its vertices.
    ContainmentLinks(const std::vector<Rect>& boxes, const std::vector<Point>& firsts, const std::vector<size_t>& equal,
                     OutlineOf outline_of)
        : set_of_(equal.size()),
          slot_of_(equal.size()),
          marked_(equal.size(), false),
          next_(equal.size() + 1),
          start_(make_sets(equal)),
          boxes_(gather(boxes)),
          firsts_(gather(firsts)),
          containment_(boxes_, SetOutline{this, std::move(outline_of)}),
          firsts_index_(firsts_),
          links_of_(start_.size() - 1, kNoLinks) {}

    bool marked(size_t v) const { return marked_[v]; }
    void mark(size_t v) {
        marked_[v] = true;
        next_[slot_of_[v]] = slot_of_[v] + 1;
    }

    // f(v) for each unmarked neighbour v of u, in the order of u's list; a
    // contour linked to u both ways comes twice, at each of its places.
    template <class F>
    void for_each_neighbour(size_t u, F&& f) {
        const size_t n = marked_.size();
        const size_t s = set_of_[u];
        // The sets that hold u's set, and those it holds, among the sets
        // that still have an unmarked member; kept for a set of copies, for
        // its other members (a set once without unmarked members never has
        // one again).
        if (links_of_[s] == kNoLinks) {
            holding_.clear(), held_.clear();
            containment_.for_each_candidate(s, firsts_[s], [&](size_t t) {
                if (has_unmarked(t) && inside(s, t)) holding_.push_back(t);
            });
            firsts_index_.for_each_within(boxes_[s], [&](size_t t) {
                count_steps();
                if (t != s && has_unmarked(t) && inside(t, s)) held_.push_back(t);
            });
            if (start_[s + 1] - start_[s] > 1) {
                if (inside(s, s)) holding_.push_back(s), held_.push_back(s);
                links_of_[s] = kept_.size();
                kept_.push_back({holding_, held_});
            }
        }
        const bool kept = links_of_[s] != kNoLinks;
        const std::vector<size_t>& holding = kept ? kept_[links_of_[s]].first : holding_;
        const std::vector<size_t>& held = kept ? kept_[links_of_[s]].second : held_;
        found_.clear();
        for (size_t t : holding) {
            for_each_unmarked(t, [&](size_t i) {
                if (i != u) found_.push_back({i < u ? i : 2 * n + i, i});
            });
        }
        for (size_t t : held) {
            for_each_unmarked(t, [&](size_t j) {
                if (j != u) found_.push_back({n + j, j});
            });
        }
        std::sort(found_.begin(), found_.end());
        count_steps(found_.size());
        for (const auto& [place, v] : found_) f(v);
    }

private:
    static constexpr size_t kNoLinks = SIZE_MAX;

    // The outline of a set: that of its first member.
    struct SetOutline {
        const ContainmentLinks* links;
        OutlineOf of;
        Outline operator()(size_t s) { return of(links->members_[links->start_[s]]); }
    };

    // The sets of contours with equal rows, numbered in the order of their
    // first members: the members of set s, ascending, in the slots
    // start[s] .. start[s + 1] of members_; returns start.
    std::vector<size_t> make_sets(const std::vector<size_t>& equal) {
        const size_t n = equal.size();
        std::vector<size_t> number(n), start(1, 0);
        for (size_t i = 0; i < n; ++i) {
            if (equal[i] == i) {
                number[i] = start.size() - 1;
                start.push_back(0);
            }
            set_of_[i] = number[equal[i]];
            ++start[set_of_[i] + 1];
        }
        for (size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
        members_.resize(n);
        std::vector<size_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            slot_of_[i] = fill[set_of_[i]]++;
            members_[slot_of_[i]] = i;
        }
        for (size_t k = 0; k <= n; ++k) next_[k] = k;
        count_steps(2 * n);
        return start;
    }

    template <class T>
    std::vector<T> gather(const std::vector<T>& per_contour) const {
        std::vector<T> out;
        out.reserve(start_.size() - 1);
        for (size_t s = 0; s + 1 < start_.size(); ++s) out.push_back(per_contour[members_[start_[s]]]);
        return out;
    }

    // The first slot from k on whose member is unmarked (n when none), the
    // slots passed over made to point past the marked ones.
    size_t first_unmarked(size_t k) {
        size_t r = k;
        while (next_[r] != r) r = next_[r], count_steps();
        while (next_[k] != k) {
            const size_t later = next_[k];
            next_[k] = r;
            k = later;
        }
        return r;
    }

    bool has_unmarked(size_t s) { return first_unmarked(start_[s]) < start_[s + 1]; }

    template <class F>
    void for_each_unmarked(size_t s, F&& f) {
        for (size_t k = first_unmarked(start_[s]); k < start_[s + 1]; k = first_unmarked(k + 1)) {
            count_steps();
            f(members_[k]);
        }
    }

    // Whether the contours of set `inner` lie inside those of set `outer`;
    // no bounds test of its own: the place on the outline decides.
    bool inside(size_t inner, size_t outer) {
        return containment_.inside(inner, firsts_[inner], outer, [](Point, PointPlace place) { return place; });
    }

    std::vector<size_t> set_of_;  // per contour
    std::vector<size_t> slot_of_;  // per contour: its slot in members_
    std::vector<bool> marked_;  // per contour
    std::vector<size_t> next_;  // per slot (and one past): itself when unmarked, else a later slot to look at
    std::vector<size_t> members_;  // per slot
    const std::vector<size_t> start_;  // per set, and one past
    const std::vector<Rect> boxes_;  // per set, of its first member
    const std::vector<Point> firsts_;  // per set
    Containment<SetOutline> containment_;  // over the sets
    const PointIndex firsts_index_;  // over the sets
    std::vector<size_t> links_of_;  // per set: its kept links, or kNoLinks
    std::vector<std::pair<std::vector<size_t>, std::vector<size_t>>> kept_;  // (holding, held)
    std::vector<std::pair<size_t, size_t>> found_;  // (place in the list, neighbour)
    std::vector<size_t> holding_, held_;  // the sets of a single contour's links
};

}  // namespace

std::optional<Rect> valid_contour_bounds(const CommandRows& rows) {
    if (rows.size() < 2 || command_type(rows[0]) != CommandType::Move) return std::nullopt;
    const bool closed = is_path_closed(rows, kDefaultTolerance);
    // Taken whether or not the contour is closed: it decodes every row.
    const Rect r = get_drawn_bounds(rows);
    if (!closed || !((r.max_x - r.min_x) * (r.max_y - r.min_y) > kZero)) return std::nullopt;
    return r;
}

std::optional<ValidContour> valid_contour(const Geometry& contour) {
    if (!valid_contour_bounds(contour.data)) return std::nullopt;
    return ValidContour{contour, get_subpath_vertices(contour.data, 0), true};
}

std::vector<ValidContour> get_valid_contours_data(const std::vector<Geometry>& contours) {
    std::vector<ValidContour> out;
    for (const Geometry& c : contours) {
        if (std::optional<ValidContour> v = valid_contour(c)) out.push_back(std::move(*v));
    }
    return out;
}

std::vector<Geometry> normalize_winding_orders(std::span<const Geometry* const> contours) {
    const WindingPlan plan = plan_winding(contours);
    std::vector<Geometry> out;
    out.reserve(plan.open.size() + plan.closed.size());
    for (size_t k : plan.open) out.push_back(*contours[k]);
    for (size_t i = 0; i < plan.closed.size(); ++i) {
        const Geometry& c = *contours[plan.closed[i]];
        out.push_back(plan.reverse[i] ? reverse_contour(c) : c);
    }
    return out;
}

std::vector<Geometry> normalize_winding_orders(const std::vector<Geometry>& contours) {
    return normalize_winding_orders(pointers_to(contours));
}

std::vector<SourcedContour> filter_to_external_contour_sources(std::span<const Geometry* const> contours) {
    std::vector<SourcedContour> out;
    if (contours.empty()) return out;
    const WindingPlan plan = plan_winding(contours);
    // The normalized contours of area above 1e-9, in their order: the open
    // ones first, then the closed ones, as they are or reversed.
    for (size_t k : plan.open) {
        const CommandRows& rows = contours[k]->data;
        if (!rows.empty() && get_subpath_area(rows, 0) > kZero) out.push_back(SourcedContour{k, std::nullopt});
    }
    for (size_t i = 0; i < plan.closed.size(); ++i) {
        const size_t k = plan.closed[i];
        if (!plan.reverse[i]) {
            if (plan.area[i] > kZero) out.push_back(SourcedContour{k, std::nullopt});
            continue;
        }
        Geometry r = reverse_contour(*contours[k]);
        if (!r.data.empty() && get_subpath_area(r.data, 0) > kZero) out.push_back(SourcedContour{k, std::move(r)});
    }
    return out;
}

std::vector<Geometry> filter_to_external_contours(const std::vector<Geometry>& contours) {
    std::vector<Geometry> out;
    std::vector<SourcedContour> sources = filter_to_external_contour_sources(pointers_to(contours));
    out.reserve(sources.size());
    for (SourcedContour& s : sources) out.push_back(s.reversed ? std::move(*s.reversed) : contours[s.source]);
    return out;
}

Geometry remove_inner_edges(const Geometry& geometry) {
    if (geometry.data.empty() && geometry.pending_data.empty()) return Geometry{};
    const CommandRows& rows = geometry.data;
    if (rows.empty()) return Geometry{};

    // One pass over the contours. Every contour is first told closed or
    // open, which throws for the first one whose first or last row does not
    // decode; only then do the closed ones have every row decoded, as the
    // winding step does. So a failure of that decoding waits until every
    // contour has been told. The probe and area of a closed contour are
    // taken while its rows are at hand (the area throws for no decoded
    // rows).
    struct Closed {
        size_t begin, end;
        double area;
    };
    std::vector<std::pair<size_t, size_t>> open;
    std::vector<Closed> closed;
    std::vector<Probe> probes;
    CommandRows contour;  // one contour's rows at a time, for the row walkers
    std::exception_ptr undecodable;
    for_each_contour_range(rows, [&](size_t begin, size_t end) {
        contour.assign(rows.begin() + static_cast<std::ptrdiff_t>(begin),
                       rows.begin() + static_cast<std::ptrdiff_t>(end));
        if (!is_path_closed(contour, kDefaultTolerance)) {
            open.emplace_back(begin, end);
            return;
        }
        if (undecodable) return;
        try {
            check_rows_decode(contour);
        } catch (const InternalError&) {
            undecodable = std::current_exception();
            return;
        }
        probes.push_back(probe_of(contour));
        closed.push_back(Closed{begin, end, get_subpath_area(contour, 0)});
    });
    if (undecodable) std::rethrow_exception(undecodable);

    // The winding of the closed contours, then the external ones among
    // them: of area above 1e-9 as normalized. The row walkers take closed
    // contour i's rows copied into `contour`.
    const auto contour_rows = [&](size_t i) -> const CommandRows& {
        const std::span<const CommandRow> c = rows_between(rows, closed[i].begin, closed[i].end);
        contour.assign(c.begin(), c.end());
        return contour;
    };
    const std::vector<uint8_t> odd = odd_containment(
        probes, [&](size_t i) { return rows_between(rows, closed[i].begin, closed[i].end); },
        [&](size_t i) { return get_drawn_bounds(contour_rows(i)); },
        [&](size_t i) { return end_point_run(rows_between(rows, closed[i].begin, closed[i].end)); },
        [&](size_t i) { return get_subpath_vertices(contour_rows(i), 0); });
    contour = {};
    probes = {};
    std::vector<size_t> kept;  // by position in closed
    std::vector<std::pair<size_t, Geometry>> reversed;  // the kept ones reversed, by position in closed
    size_t total = 0;
    for (size_t i = 0; i < closed.size(); ++i) {
        const Closed& c = closed[i];
        if ((odd[i] == 0) == (c.area > 0.0)) {
            if (c.area > kZero) {
                kept.push_back(i);
                total += c.end - c.begin;
            }
            continue;
        }
        Geometry r = reverse_contour_rows(rows_between(rows, c.begin, c.end));
        if (!r.data.empty() && get_subpath_area(r.data, 0) > kZero) {
            kept.push_back(i);
            total += r.data.size();
            reversed.emplace_back(i, std::move(r));
        }
    }
    for (const auto& [begin, end] : open) total += end - begin;

    Geometry out;
    out.data.reserve(total);
    size_t next_reversed = 0;
    for (size_t i : kept) {
        if (next_reversed < reversed.size() && reversed[next_reversed].first == i) {
            const CommandRows& r = reversed[next_reversed++].second.data;
            out.data.insert(out.data.end(), r.begin(), r.end());
        } else {
            const std::span<const CommandRow> c = rows_between(rows, closed[i].begin, closed[i].end);
            out.data.insert(out.data.end(), c.begin(), c.end());
        }
    }
    for (const auto& [begin, end] : open) {
        const std::span<const CommandRow> c = rows_between(rows, begin, end);
        out.data.insert(out.data.end(), c.begin(), c.end());
    }
    out.last_move_to = geometry.last_move_to;
    out.uniform_scalable = true;
    return out;
}

std::vector<Geometry> split_into_components(const Geometry& geometry) {
    if (geometry.data.empty() && geometry.pending_data.empty()) return {};
    const CommandRows& rows = geometry.data;
    if (rows.empty()) return {geometry};
    // Fewer than 2 contours: none but the first starts after row 0. The rows
    // before a first Move must decode their first row all the same.
    if (command_type(rows[0]) != CommandType::Move) command_from_row_or_throw(rows[0]);
    size_t second = 1;
    while (second < rows.size() && command_type(rows[second]) != CommandType::Move) ++second;
    if (second == rows.size()) return {geometry};

    // The valid contours: their rows, the boxes of their vertices and their
    // first vertices; the flattened vertices of those with curves are kept.
    struct Valid {
        size_t begin, end;
        size_t flat;  // in `flattened`, or kLines
    };
    constexpr size_t kLines = SIZE_MAX;
    std::vector<Valid> valid;
    std::vector<Polygon> flattened;
    std::vector<Rect> boxes;
    std::vector<Point> firsts;
    for_each_valid_contour(rows, [&](size_t begin, size_t end, const Rect&, const Polygon& vertices, bool lines) {
        valid.push_back(Valid{begin, end, lines ? kLines : flattened.size()});
        if (!lines) flattened.push_back(vertices);
        boxes.push_back(vertex_box(vertices));
        firsts.push_back(vertices.front());
    });
    const size_t n = valid.size();
    auto outline_of = [&](size_t i) {
        if (valid[i].flat != kLines) return Outline(std::span<const Point>(flattened[valid[i].flat]));
        Polygon vertices;
        for (const CommandRow& row : rows_between(rows, valid[i].begin, valid[i].end)) {
            vertices.push_back(Point{row[COL_X], row[COL_Y]});
        }
        return Outline(std::move(vertices));
    };
    std::vector<Probe> probes(n);
    for (size_t i = 0; i < n; ++i) probes[i] = Probe{firsts[i], boxes[i]};
    const std::vector<size_t> equal =
        first_equal_contours(probes, [&](size_t i) { return rows_between(rows, valid[i].begin, valid[i].end); });
    probes = {};
    ContainmentLinks links(boxes, firsts, equal, outline_of);

    // Depth-first from each unmarked contour in turn; members in the order
    // they come off the stack.
    std::vector<Geometry> out;
    std::vector<size_t> stack, members;
    for (size_t i = 0; i < n; ++i) {
        if (links.marked(i)) continue;
        links.mark(i);
        stack.assign(1, i);
        members.clear();
        size_t total = 0;
        while (!stack.empty()) {
            const size_t u = stack.back();
            stack.pop_back();
            members.push_back(u);
            total += valid[u].end - valid[u].begin;
            links.for_each_neighbour(u, [&](size_t v) {
                if (!links.marked(v)) {
                    links.mark(v);
                    stack.push_back(v);
                }
            });
        }
        Geometry component;
        component.uniform_scalable = geometry.uniform_scalable;
        component.data.reserve(total);
        for (size_t u : members) {
            const std::span<const CommandRow> c = rows_between(rows, valid[u].begin, valid[u].end);
            component.data.insert(component.data.end(), c.begin(), c.end());
        }
        out.push_back(std::move(component));
    }
    return out;
}

InnerOuterSplit split_inner_and_outer_contours(std::span<const Geometry* const> contours) {
    std::vector<size_t> probed;
    std::vector<Probe> probes;
    for (size_t i = 0; i < contours.size(); ++i) {
        const CommandRows& rows = contours[i]->data;
        if (rows.empty() || !is_path_closed(rows, kDefaultTolerance)) continue;
        // Every row decoded, as the end-point walk does.
        check_rows_decode(rows);
        if (!(std::fabs(get_subpath_area(rows, 0)) > kZero)) continue;
        probed.push_back(i);
        probes.push_back(probe_of(rows));
    }
    const std::vector<uint8_t> odd = odd_containment(
        probes, [&](size_t i) { return std::span<const CommandRow>(contours[probed[i]]->data); },
        [&](size_t i) { return get_drawn_bounds(contours[probed[i]]->data); },
        [&](size_t i) { return end_point_run(contours[probed[i]]->data); },
        [&](size_t i) { return get_subpath_vertices(contours[probed[i]]->data, 0); });
    InnerOuterSplit split;
    size_t next = 0;
    for (size_t i = 0; i < contours.size(); ++i) {
        const bool is_probed = next < probed.size() && probed[next] == i;
        const bool inner = is_probed && odd[next] == 1;
        if (is_probed) ++next;
        (inner ? split.inner : split.outer).push_back(i);
    }
    return split;
}

InnerOuterSplit split_inner_and_outer_contours(const std::vector<Geometry>& contours) {
    return split_inner_and_outer_contours(pointers_to(contours));
}

}  // namespace vardel
