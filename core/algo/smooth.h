// Gaussian smoothing of polylines that keeps their sharp corners: the
// polyline is resampled to a spacing derived from the smoothing amount, its
// corners are found by angle, and the runs between them are convolved with a
// normalised Gaussian kernel while the corners stay fixed. Only x and y are
// smoothed; every output point keeps the z of the input point it stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/types.h"

namespace vardel {

// Largest kernel compute_gaussian_kernel builds (an amount of about 5.6e7);
// a larger one is refused with TooLarge.
inline constexpr uint64_t kMaxKernelWeights = uint64_t{1} << 24;

// Largest number of points resample_polyline returns; a spacing far too small
// for the polyline is refused with TooLarge.
inline constexpr uint64_t kMaxResampledPoints = uint64_t{1} << 24;

struct GaussianKernel {
    std::vector<double> weights;  // 2r + 1 weights summing to 1, centre at r
    double sigma = 0.0;
};

// sigma = 0.05 amount + 0.1, r = ceil(3 sigma). Amount 0 gives [1.0] with
// sigma 0.0. Throws ValueError where no kernel exists: at -2 (sigma 0, a
// weight 0/0) and at -9 or less (a negative width); TooLarge beyond
// kMaxKernelWeights.
GaussianKernel compute_gaussian_kernel(int32_t amount);

// Convolution with clamped ends; the first and the last point stay in place.
// Two points or fewer come back as they are.
Polygon3D smooth_sub_segment(const Polygon3D& points, const std::vector<double>& kernel);

// Convolution around the ring, the first smoothed point repeated at the end
// (n + 1 points). Two points or fewer come back as they are.
Polygon3D smooth_circularly(const Polygon3D& points, const std::vector<double>& kernel);

// Inserts evenly spaced points so that no piece is longer than
// max_segment_length (the closing piece too when closed, without repeating
// point 0); inserted points take the z of their piece's start. Throws
// ValueError for a spacing of 0 and TooLarge beyond kMaxResampledPoints.
Polygon3D resample_polyline(const Polygon3D& points, double max_segment_length, bool is_closed);

// Resampled at max(0.25 sigma, 0.1) and smoothed between the corners, the
// vertices whose angle is below corner_angle_threshold (degrees); the ends of
// an open polyline are corners. A closed polyline repeats its first point as
// its last; is_closed absent means closed when the ends are within 1e-6.
Polygon3D smooth_polyline(const Polygon3D& points, int32_t amount, double corner_angle_threshold,
                          std::optional<bool> is_closed);

}  // namespace vardel
