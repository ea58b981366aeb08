// The rules that turn an arc's start and end angles into the angles it
// covers. Arcs are measured by several routines whose behaviour differs at
// the edges (equal angles, tiny sweeps), so each routine names the rule it
// uses and all of them come from here.
#pragma once

#include <cmath>

#include "core/tolerance.h"

namespace vardel {

// The angle brought into [0, 2 pi); NaN and infinities give NaN.
inline double normalize_angle(double angle) { return std::fmod(std::fmod(angle, kTwoPi) + kTwoPi, kTwoPi); }

// Linearizer rule: a sweep within 1e-9 of zero is kept as it is, so a tiny
// arc is not turned into a full turn. Full circles are decided by the caller.
inline double linearizer_sweep(double a0, double a1, bool clockwise) {
    double sweep = a1 - a0;
    if (clockwise && sweep > kZero) {
        sweep -= kTwoPi;
    } else if (!clockwise && sweep < -kZero) {
        sweep += kTwoPi;
    }
    return sweep;
}

// Full-turn rule of the arc-length measures: equal start and end angles
// (within 1e-9) make a full turn in the arc's direction; otherwise the
// linearizer rule.
inline double full_turn_sweep(double a0, double a1, bool clockwise) {
    if (std::fabs(a1 - a0) < kZero) return clockwise ? -kTwoPi : kTwoPi;
    return linearizer_sweep(a0, a1, clockwise);
}

// Plain rule: no tolerance; equal start and end angles give a sweep of 0.
inline double plain_sweep(double a0, double a1, bool clockwise) {
    double sweep = a1 - a0;
    if (clockwise && sweep > 0.0) {
        sweep -= kTwoPi;
    } else if (!clockwise && sweep < 0.0) {
        sweep += kTwoPi;
    }
    return sweep;
}

// Interval rule: whether the normalised angle q lies on the arc that runs
// from the normalised angle s to the normalised angle e. Inclusive at both
// ends; s equal to e covers that angle only; a NaN anywhere gives false.
inline bool is_angle_in_arc_interval(double q, double s, double e, bool clockwise) {
    if (clockwise) {
        if (s < e) return q <= s || q >= e;  // passes angle 0
        if (s >= e) return e <= q && q <= s;
        return false;
    }
    if (s > e) return q >= s || q <= e;  // passes angle 0
    if (s <= e) return s <= q && q <= e;
    return false;
}

}  // namespace vardel
