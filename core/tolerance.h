// The constants the geometry core compares against, named by what they
// decide. Which one a routine compares against is part of that routine's
// own rule; a value written twice with one meaning lives here once.
#pragma once

#include <cfloat>

namespace vardel {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

// Lengths, areas, cross products, sweeps and angles below this are zero.
inline constexpr double kZero = 1e-9;

// Squared lengths below this are zero (a degenerate segment).
inline constexpr double kZeroSq = 1e-12;

// Polynomial coefficients below this are zero (the degree drops), and curve
// parameters closer than this are one parameter.
inline constexpr double kZeroCoefficient = 1e-12;
inline constexpr double kSameParameter = 1e-12;

// The step at which curves are flattened where areas, vertices, Bezier
// lengths, intersections and non-uniform transforms need straight pieces.
inline constexpr double kMeasureResolution = 0.1;

// Contour closedness, and the default tolerance of the cleanup and
// closedness tests.
inline constexpr double kDefaultTolerance = 1e-6;

// The unit roundoff u: a correctly rounded operation on doubles lands
// within u of its exact result, relative to it (away from underflow and
// overflow). The rounding bounds of the core count in it.
inline constexpr double kUnitRoundoff = DBL_EPSILON / 2;
static_assert(kUnitRoundoff == 0x1p-53);

// Magnitudes below this can be squared, multiplied in pairs and such
// products summed a few at a time without overflow: (2^500)^2 = 2^1000
// leaves a factor of 2^23 below the largest double.
inline constexpr double kSafeMagnitude = 0x1p500;
static_assert(kSafeMagnitude * kSafeMagnitude * 0x1p23 < DBL_MAX);

}  // namespace vardel
