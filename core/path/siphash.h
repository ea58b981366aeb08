// SipHash-1-3: one compression round per 8-byte block, three finalisation
// rounds, 64-bit output. Fed in whole little-endian 64-bit words only.
#pragma once

#include <cstdint>

namespace vardel {

class SipHash13 {
public:
    SipHash13(uint64_t k0, uint64_t k1) noexcept
        : v0_(k0 ^ 0x736f6d6570736575ull),
          v1_(k1 ^ 0x646f72616e646f6dull),
          v2_(k0 ^ 0x6c7967656e657261ull),
          v3_(k1 ^ 0x7465646279746573ull) {}

    void write_u64_le(uint64_t m) noexcept {
        v3_ ^= m;
        round();
        v0_ ^= m;
        length_ += 8;
    }

    uint64_t finish() noexcept {
        // The final block holds no tail bytes here, only the length byte.
        const uint64_t b = static_cast<uint64_t>(length_ & 0xff) << 56;
        v3_ ^= b;
        round();
        v0_ ^= b;
        v2_ ^= 0xff;
        round();
        round();
        round();
        return v0_ ^ v1_ ^ v2_ ^ v3_;
    }

private:
    static uint64_t rotl(uint64_t x, int b) noexcept { return (x << b) | (x >> (64 - b)); }
    void round() noexcept {
        v0_ += v1_;
        v1_ = rotl(v1_, 13);
        v1_ ^= v0_;
        v0_ = rotl(v0_, 32);
        v2_ += v3_;
        v3_ = rotl(v3_, 16);
        v3_ ^= v2_;
        v0_ += v3_;
        v3_ = rotl(v3_, 21);
        v3_ ^= v0_;
        v2_ += v1_;
        v1_ = rotl(v1_, 17);
        v1_ ^= v2_;
        v2_ = rotl(v2_, 32);
    }

    uint64_t v0_, v1_, v2_, v3_;
    uint64_t length_ = 0;
};

}  // namespace vardel
