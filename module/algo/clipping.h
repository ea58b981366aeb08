// The segment-in-polygons clip, shared by vardel.algo.clipping and the
// top-level vardel module: one body registered under both names.
#pragma once

#include "module/bind/args.h"
#include "module/bind/ref.h"

namespace vardel::py {

// clip_line_segment_with_polygons(p1, p2, regions)
Ref clip_line_segment_with_polygons(Args& a);

}  // namespace vardel::py
