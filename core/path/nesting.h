// How contours nest: which are usable closed outlines, which lie inside
// which, and what follows from that: consistent winding (outlines at even
// depth counter-clockwise, holes at odd depth clockwise), the outermost
// material, groups of contours that belong together, and the split into
// inner and outer contours.
//
// Two kinds of vertex list serve for containment. The flattened vertices
// (get_subpath_vertices from row 0) decide valid contours and components and
// every orientation test; the end-point vertices (the first run of
// Geometry::segments, curves not flattened) decide the containment counts of
// the winding and inner/outer routines, behind an inclusive bounds test.
//
// Containment candidates come from an index over boxes, so separate contours
// cost near-linear time; contours nested inside each other still cost a test
// per containing pair, which is what the answer is made of.
//
// Routines that decode rows throw the internal error "invalid command" at a
// row with an invalid type code.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/path/geometry.h"
#include "core/types.h"

namespace vardel {

struct ValidContour {
    Geometry geo;      // a copy of the contour
    Polygon vertices;  // its flattened vertices
    bool is_closed = true;
};

// The contour as a valid closed outline, or none: it needs at least 2 data
// rows, a Move first (a row that does not decode is not one), closure within
// 1e-6 and a bounding box of area above 1e-9. Once row 0 is a Move every row
// is decoded.
std::optional<ValidContour> valid_contour(const Geometry& contour);

// valid_contour of each contour, in order, the invalid ones skipped.
std::vector<ValidContour> get_valid_contours_data(const std::vector<Geometry>& contours);

// Open contours first (copies, in order; empty ones dropped), then the closed
// ones in order: at even depth counter-clockwise, at odd depth clockwise,
// reversed where they are not (a closed contour of zero area at even depth
// is reversed).
std::vector<Geometry> normalize_winding_orders(const std::vector<Geometry>& contours);

// The normalized closed contours at even depth: outer outlines and islands
// inside holes. Open contours and holes drop out.
std::vector<Geometry> filter_to_external_contours(const std::vector<Geometry>& contours);

// The external closed contours, then the open ones, in one new record with
// the input's last_move_to; an input without contours gives a new empty one.
Geometry remove_inner_edges(const Geometry& geometry);

// Groups of valid contours linked by containment of a first vertex, each in
// one new record (last_move_to the origin, the input's uniform_scalable).
// Fewer than 2 contours give one copy of the whole input; invalid contours
// belong to no group.
std::vector<Geometry> split_into_components(const Geometry& geometry);

struct InnerOuterSplit {
    std::vector<size_t> inner;  // ascending
    std::vector<size_t> outer;  // ascending: every other index
};

// A closed contour of area above 1e-9 is inner when an odd number of the
// other such contours contain its first end point; every other contour
// (empty, open, degenerate) is outer.
InnerOuterSplit split_inner_and_outer_contours(const std::vector<Geometry>& contours);

}  // namespace vardel
