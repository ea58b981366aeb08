// Mapping a path into a frame, shared by path.map_geometry_to_frame and
// Geometry.map_to_frame.
#pragma once

#include "core/path/geometry.h"
#include "module/bind/args.h"
#include "module/bind/ref.h"

namespace vardel::py {

// Converts the seven frame arguments from index `first` on (origin, p_width,
// p_height, anchor_y, stable_src_height, anchor_x, stable_src_width) and maps
// a synced copy of `record`, which the caller keeps borrowed for reading, so
// pending rows are mapped with the rest and the caller's object stays as it is.
Ref map_borrowed_to_frame(const Geometry& record, Args& a, int first);

}  // namespace vardel::py
