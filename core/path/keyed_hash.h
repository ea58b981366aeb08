// The hash behind every table that groups equal rows, cells or points:
// SipHash-1-3 under a key drawn once per process, so that no input can
// choose where its items land. An unkeyed hash of rows can be solved for:
// rows built to share one hash fall into one part of a table and are
// compared pairwise. Values are fed by float equality (-0.0 as 0.0), so
// that values that compare equal hash equal.
#pragma once

#include <cstdint>
#include <span>

#include "core/bits.h"
#include "core/path/siphash.h"
#include "core/types.h"

namespace vardel {

struct HashKey {
    uint64_t k0 = 0;
    uint64_t k1 = 0;
};

// The process's key, drawn from the system's random source on first use.
HashKey process_hash_key() noexcept;

#ifdef VARDEL_TEST_HOOKS
// For the C++ test drivers only (the module never defines the macro): fixes
// the process's key, so that a test can build items that collide under it.
void set_process_hash_key(HashKey key) noexcept;
#endif

class KeyedHash {
public:
    explicit KeyedHash(HashKey key = process_hash_key()) noexcept : h_(key.k0, key.k1) {}
    void add_bits(uint64_t bits) noexcept { h_.write_u64_le(bits); }
    void add(double v) noexcept { add_bits(equality_bits(v)); }
    uint64_t finish() noexcept { return h_.finish(); }

private:
    SipHash13 h_;
};

// The hash of rows for a table keyed by rows_eq: the row count, then every
// value in order. False for rows holding a NaN, which equal nothing.
bool rows_hash(std::span<const CommandRow> rows, uint64_t& out, HashKey key = process_hash_key()) noexcept;

}  // namespace vardel
