// A path as plain polygons, one per run of its flattened rows.
#pragma once

#include "core/path/geometry.h"
#include "core/types.h"

namespace vardel {

// The record's rows, its pending rows after its data rows (the record is
// not changed), its curves flattened at `tolerance`, and every run of three
// or more points (z dropped) cleaned at tolerance * 0.01; a run that
// cleaning empties is kept uncleaned. Runs need not be closed: polygons
// close implicitly. The runs are cut and cleaned one at a time.
PolygonList to_polygons(const Geometry& geometry, double tolerance);

}  // namespace vardel
