// The path record: committed rows, rows still pending, and the little state
// that building a path needs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/types.h"

namespace vardel {

struct Geometry {
    CommandRows data;  // committed rows: what every measure reads
    CommandRows pending_data;  // pushed by the builders, not yet committed
    Point3D last_move_to{};  // target of close_path
    bool uniform_scalable = true;  // false once an arc was pushed

    void move_to(double x, double y, double z);
    void line_to(double x, double y, double z);
    void arc_to(double x, double y, double i, double j, bool clockwise, double z);
    void bezier_to(double x, double y, double c1x, double c1y, double c2x, double c2y, double z);
    void close_path();
    // Bezier rows (at most quarter turns) in place of the arc, left pending;
    // starts where the last pending row, else the last data row, ends, else
    // at last_move_to. uniform_scalable is kept.
    void arc_to_as_bezier(double x, double y, double i, double j, bool clockwise, double z);

    // Appends the pending rows to the data rows.
    void sync_to_data();
    // Drops every row and marks the path arc-free again; last_move_to stays.
    void clear();
    // Appends other's rows after ours (committing ours first when other has data).
    void extend(const Geometry& other);

    // Whether the first row is a Move and the last row ends within tolerance of it.
    bool is_closed(double tolerance) const;
    // End points of the rows grouped by subpath; curves are not flattened.
    std::vector<Polygon3D> segments() const;
};

// A Move to the first point, a Line to each further one, and with `close`
// a closing Line when there are at least three points; all committed.
Geometry from_points(const Polygon3D& points, bool close);

// A copy of the record with its pending rows committed: what an operation
// reads when the caller's own object must stay as it is.
Geometry synced_copy(const Geometry& g);

// Rows, last_move_to and uniform_scalable compared as floats; pending rows ignored.
bool geometry_eq(const Geometry& a, const Geometry& b) noexcept;

// Rows compared value by value as floats (NaN never equal, -0.0 equals 0.0).
bool rows_eq(std::span<const CommandRow> a, std::span<const CommandRow> b) noexcept;

// SipHash-1-3 (key 0) of the data rows' bit patterns, zeros and NaNs
// canonicalised so that equal records hash equally; -1 is mapped to -2.
int64_t geometry_hash(const Geometry& g) noexcept;

}  // namespace vardel
