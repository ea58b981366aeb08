// The bits of a double, as the tables and sorts key it: every rule that turns
// a coordinate into an integer key lives here once.
#pragma once

#include <bit>
#include <cstdint>

namespace vardel {

inline constexpr uint64_t kSignBit = uint64_t{1} << 63;

// The bits of a double, with -0.0 read as 0.0: two values that compare
// equal as floats have the same bits (NaN aside, which equals nothing).
constexpr uint64_t equality_bits(double v) noexcept { return v == 0.0 ? 0 : std::bit_cast<uint64_t>(v); }

// A double (not NaN) as an unsigned integer in the same order, -0.0 just
// below 0.0: negative values have all bits flipped, the others the sign bit.
constexpr uint64_t ordered_bits(double v) noexcept {
    const uint64_t u = std::bit_cast<uint64_t>(v);
    return u & kSignBit ? ~u : u | kSignBit;
}

// The double whose ordered_bits are k.
constexpr double from_ordered_bits(uint64_t k) noexcept {
    return std::bit_cast<double>(k & kSignBit ? k & ~kSignBit : ~k);
}

// A sort key for a double (not NaN): ordered_bits with -0.0 read as 0.0, so
// that values that compare equal share a key.
constexpr uint64_t sort_key(double v) noexcept { return ordered_bits(v == 0.0 ? 0.0 : v); }

}  // namespace vardel
