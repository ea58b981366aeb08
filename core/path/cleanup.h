// Clean-up passes over a command array: drawing rows that retrace an
// earlier row of their subpath, and small gaps at the ends of subpaths and
// between them. Both give new rows and leave their input alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/command.h"
#include "core/types.h"

namespace vardel {

// The identity of one drawing row, without its start point.
struct SegmentKey {
    Point3D end;
    CommandType kind = CommandType::Line;  // Line, Arc or Bezier
    std::array<double, 4> params{};  // Line 0s; Arc (i, j, flag 1.0/0.0, 0); Bezier (c1x, c1y, c2x, c2y)
};

// None for a Move and for a row with an invalid type code.
std::optional<SegmentKey> get_segment_key(const CommandRow& row);

// Drops every drawing row that retraces an earlier row of its subpath: the
// same start and end point (each coordinate within the tolerance) and the
// same parameters (the last one of an Arc or Bezier strictly within it, so
// curves never match at tolerance 0). A dropped row that a drawing row of
// its subpath follows leaves a Move to its end point, so the rows after it
// still start where they did. Throws "invalid command" for an invalid row.
CommandRows remove_duplicate_segments(const CommandRows& rows, double tolerance);

// Snaps the last point of each subpath onto its first and turns a Move that
// barely moves, after a subpath left open, into a zero-length Line; as many
// rows as the input. A subpath whose points all stay within the tolerance of
// its first is a stroke, not a gap, and is left open (unless its end lies on
// its first already). Fewer than 2 rows are copied without decoding.
CommandRows close_gaps(const CommandRows& rows, double tolerance);

// A segment key as callers hand it back: its points, its offsets (the arc
// offset, the Bezier controls) and its flag, read in key order.
struct SegmentKeyValues {
    std::vector<Point3D> points;
    std::vector<Point> offsets;
    std::optional<bool> flag;
};

// Points equal by are_points_equal, offsets strictly within the tolerance,
// flags equal. Keys of different shapes are unequal.
bool are_segments_equal(const SegmentKeyValues& a, const SegmentKeyValues& b, double tolerance);

}  // namespace vardel
