// A path as plain polygons, one per run of its flattened rows.
#pragma once

#include "core/path/geometry.h"
#include "core/types.h"

namespace vardel {

// The record's pending rows committed, its curves flattened at `tolerance`,
// and every run of three or more points (z dropped) cleaned at tolerance *
// 0.01; a run that cleaning empties is kept uncleaned. Runs need not be
// closed: polygons close implicitly.
PolygonList to_polygons(const Geometry& geometry, double tolerance);

}  // namespace vardel
