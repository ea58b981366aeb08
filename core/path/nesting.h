// How contours nest: which are usable closed outlines, which lie inside
// which, and what follows from that: consistent winding (outlines at even
// depth counter-clockwise, holes at odd depth clockwise), the outermost
// material, groups of contours that belong together, and the split into
// inner and outer contours.
//
// Two kinds of vertex list serve for containment. The flattened vertices
// (get_subpath_vertices from row 0) decide valid contours and components and
// every orientation test; the end-point vertices (the first run of
// Geometry::segments, curves not flattened but an Arc row drawn as a full
// circle given as its flattened vertices) decide the containment counts of
// the winding and inner/outer routines, behind an inclusive bounds test;
// where all of a contour's end points lie on the other's end-point boundary
// (concentric circles of two half arcs), the flattened vertices decide.
// Bounds are those of what the rows draw (get_drawn_bounds), in which an Arc
// row drawn as a full circle counts as its circle.
// Either way a contour lies inside another by contour_place
// (core/path/containment.h): the first of its vertices, then of its edge
// midpoints, that is off the other's boundary decides, so outlines that
// share edges and copies of one outline are not inside each other.
//
// Containment candidates come from an index over boxes, so separate contours
// cost near-linear time; contours nested inside each other still cost a test
// per containing pair, which is what the answer is made of; copies of one
// contour (equal rows) are tested once for them all. A contour's
// outline is only gathered once another contour's probe falls within its
// bounds, and the routines on one whole record work on its rows in place,
// cutting no contour into a record of its own.
//
// Routines that decode rows throw the internal error "invalid command" at a
// row with an invalid type code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/command.h"
#include "core/path/analysis.h"
#include "core/path/geometry.h"
#include "core/types.h"

namespace vardel {

struct ValidContour {
    Geometry geo;  // a copy of the contour
    Polygon vertices;  // its flattened vertices
    bool is_closed = true;
};

// The contour as a valid closed outline, or none: it needs at least 2 data
// rows, a Move first (a row that does not decode is not one), closure within
// 1e-6 and drawn bounds (get_drawn_bounds) of area above 1e-9. Once row 0 is
// a Move every row is decoded.
std::optional<ValidContour> valid_contour(const Geometry& contour);

// The drawn bounds of a contour's rows when they make a valid contour (at
// least 2 rows, a Move first, closed within 1e-6, bounds of area above
// 1e-9), or none; the bounds are taken, decoding every row, whether or not
// the rows are closed.
std::optional<Rect> valid_contour_bounds(const CommandRows& rows);

// valid_contour of each contour, in order, the invalid ones skipped.
std::vector<ValidContour> get_valid_contours_data(const std::vector<Geometry>& contours);

// The contours of a whole record's rows as split_into_contours cuts them,
// walked in one pass over the rows: f(begin, end) for the rows [begin, end)
// of each contour in order. Throws where split_into_contours does, before
// any call.
template <class F>
void for_each_contour_range(const CommandRows& rows, F&& f) {
    if (rows.empty()) return;
    // Rows before the first Move form a contour whose first row must decode.
    if (command_type(rows[0]) != CommandType::Move) command_from_row_or_throw(rows[0]);
    for (size_t begin = 0; begin < rows.size();) {
        size_t end = begin + 1;
        while (end < rows.size() && command_type(rows[end]) != CommandType::Move) ++end;
        f(begin, end);
        begin = end;
    }
}

// The valid contours among those, in one pass, as valid_contour finds them
// and with its errors: f(begin, end, bounds, vertices, lines) for each in
// order, with the drawn bounds of its rows and its flattened vertices (in a
// buffer that the next call reuses); `lines` tells that every row after its
// Move is a Line, the vertices then being the rows' end points.
template <class F>
void for_each_valid_contour(const CommandRows& rows, F&& f) {
    CommandRows contour;  // one contour's rows at a time, for the row walkers
    Polygon vertices;
    for_each_contour_range(rows, [&](size_t begin, size_t end) {
        if (end - begin < 2 || command_type(rows[begin]) != CommandType::Move) return;  // not worth the copy
        contour.assign(rows.begin() + static_cast<std::ptrdiff_t>(begin),
                       rows.begin() + static_cast<std::ptrdiff_t>(end));
        const std::optional<Rect> r = valid_contour_bounds(contour);
        if (!r) return;
        // Every row decodes, and only the first is a Move: Lines give their
        // end points as vertices, curves are flattened.
        bool lines = true;
        for (size_t i = 1; i < contour.size() && lines; ++i) lines = command_type(contour[i]) == CommandType::Line;
        if (lines) {
            vertices.clear();
            for (const CommandRow& row : contour) vertices.push_back(Point{row[COL_X], row[COL_Y]});
        } else {
            vertices = get_subpath_vertices(contour, 0);
        }
        f(begin, end, *r, static_cast<const Polygon&>(vertices), lines);
    });
}

// Open contours first (copies, in order; empty ones dropped), then the closed
// ones in order: at even depth counter-clockwise, at odd depth clockwise,
// reversed where they are not (a closed contour of zero area at even depth
// is reversed).
std::vector<Geometry> normalize_winding_orders(const std::vector<Geometry>& contours);
// The same for records held elsewhere.
std::vector<Geometry> normalize_winding_orders(std::span<const Geometry* const> contours);

// The normalized closed contours at even depth: outer outlines and islands
// inside holes. Open contours and holes drop out.
std::vector<Geometry> filter_to_external_contours(const std::vector<Geometry>& contours);

// A result of filter_to_external_contours told by where it comes from: the
// input contour `source` as it is (a copy of it), or that contour reversed.
struct SourcedContour {
    size_t source = 0;
    std::optional<Geometry> reversed;
};
std::vector<SourcedContour> filter_to_external_contour_sources(std::span<const Geometry* const> contours);

// The external closed contours, then the open ones, in one new record with
// the input's last_move_to; an input without contours gives a new empty one.
Geometry remove_inner_edges(const Geometry& geometry);

// Groups of valid contours linked by containment (contour_place), each in
// one new record (last_move_to the origin, the input's uniform_scalable).
// Fewer than 2 contours give one copy of the whole input; invalid contours
// belong to no group.
std::vector<Geometry> split_into_components(const Geometry& geometry);

struct InnerOuterSplit {
    std::vector<size_t> inner;  // ascending
    std::vector<size_t> outer;  // ascending: every other index
};

// A closed contour of area above 1e-9 is inner when an odd number of the
// other such contours contain it (contour_place); every other contour
// (empty, open, degenerate) is outer.
InnerOuterSplit split_inner_and_outer_contours(const std::vector<Geometry>& contours);
InnerOuterSplit split_inner_and_outer_contours(std::span<const Geometry* const> contours);

}  // namespace vardel
