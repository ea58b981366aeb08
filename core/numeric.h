// Conversions between doubles and integers. Casting an out-of-range or NaN
// double to an integer is undefined behaviour in C++, so every such cast in
// the library goes through these, which test the range first.
#pragma once

#include <cmath>
#include <cstdint>

namespace vardel {

// Truncate toward zero into int64, saturating at the limits; NaN gives 0.
inline int64_t saturating_trunc_i64(double v) noexcept {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775808.0) return INT64_MAX;  // 2^63
    if (v < -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Round half away from zero into int64, saturating at the limits; NaN gives 0.
inline int64_t saturating_round_i64(double v) noexcept {
    if (std::isnan(v)) return 0;
    return saturating_trunc_i64(std::round(v));
}

// Truncate toward zero into int32, saturating at the limits; NaN gives 0.
inline int32_t saturating_trunc_i32(double v) noexcept {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Scaled user coordinate to integer units, truncating (v * scale toward zero).
inline int64_t to_scaled_trunc(double v, double scale) noexcept { return saturating_trunc_i64(v * scale); }

// Scaled user coordinate to integer units, rounding (the polygon-operation rule).
inline int64_t to_scaled_round(double v, double scale) noexcept { return saturating_round_i64(v * scale); }

// Saturating 64-bit integer arithmetic for integer polygon work.
inline int64_t sat_add(int64_t a, int64_t b) noexcept {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}
inline int64_t sat_neg(int64_t a) noexcept { return a == INT64_MIN ? INT64_MAX : -a; }

// Saturating unsigned addition, for sums of counts.
inline uint64_t sat_add_u64(uint64_t a, uint64_t b) noexcept {
    uint64_t r;
    return __builtin_add_overflow(a, b, &r) ? UINT64_MAX : r;
}

}  // namespace vardel
