// Nesting aids: the convex Minkowski sum of integer polygons, the no-fit and
// inner-fit polygons built on it, and the edge convolutions from which a
// caller assembles the Minkowski sum of non-convex shapes by union.
// All are pure functions of their inputs; only a count of pairwise points
// beyond the cap is refused.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace vardel {

// Largest number of points the pairwise routines form: the n * m sums of the
// convex sum where it forms them all, the 4 * n * m corners of a
// convolution. The same 2^24 as the linearizers' piece caps; a count beyond
// it is refused with TooLarge before anything is built.
inline constexpr uint64_t kMaxPairwisePoints = uint64_t{1} << 24;

// Convex hull of every pairwise sum a + b (summed in float64): zero or one
// polygon, empty when the sums span no area. Where the hull's turn tests on
// the sums are exact, only the sums along the merge of the two hulls' edges
// are formed: O((n + m) log(n + m)) instead of O(n m log(n m)); elsewhere
// all n * m are, up to kMaxPairwisePoints.
IntPolygonList get_polygon_minkowski_sum_convex(const IntPolygon& poly_a, const IntPolygon& poly_b);

// Locus of the tool's first vertex as the tool slides around the subject,
// taken on convex hulls, in integer units of 1/CLIPPER_SCALE: zero or one polygon.
PolygonList get_no_fit_polygon(const Polygon& subject, const Polygon& tool);

// The rectangle of translations keeping inner's bounding box inside outer's:
// zero or one polygon of four points, counter-clockwise from the low corner.
PolygonList get_inner_fit_polygon(const Polygon& outer, const Polygon& inner);

// The quadrilateral [a1 + b2, a1 + b1, a2 + b1, a2 + b2].
IntPolygon convolve_two_segments(IntPoint a1, IntPoint a2, IntPoint b1, IntPoint b2);

// One quadrilateral per pair of closed-ring edges, seq_a's edge index varying
// slowest; empty when either sequence has fewer than 2 points. At most
// kMaxPairwisePoints / 4 quadrilaterals.
IntPolygonList convolve_point_sequences(const IntPolygon& seq_a, const IntPolygon& seq_b);

// Scale that keeps every coordinate of the polygons within a tenth of max_int:
// (max_int * 0.1) / max(1, largest |x| or |y|), NaN coordinates passed over.
double calculate_input_scale(const PolygonList& polygons, int64_t max_int);

}  // namespace vardel
