// The test hook is declared for this file, which defines it.
#define VARDEL_TEST_HOOKS
#include "core/path/keyed_hash.h"

#include <chrono>
#include <random>

namespace vardel {

namespace {

HashKey draw_key() noexcept {
    try {
        std::random_device source;
        const auto word = [&] { return uint64_t{source()} << 32 | source(); };
        return {word(), word()};
    } catch (...) {
        // No random source: the clock and where this process's stack lies
        // still differ from one process to the next.
        const int here = 0;
        const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return {now * 0x9e3779b97f4a7c15ull, reinterpret_cast<uintptr_t>(&here) ^ now};
    }
}

HashKey& the_key() noexcept {
    static HashKey key = draw_key();
    return key;
}

}  // namespace

HashKey process_hash_key() noexcept { return the_key(); }

void set_process_hash_key(HashKey key) noexcept { the_key() = key; }

bool rows_hash(std::span<const CommandRow> rows, uint64_t& out, HashKey key) noexcept {
    KeyedHash h(key);
    h.add_bits(rows.size());
    bool nan = false;
    for (const CommandRow& row : rows) {
        for (double v : row) {
            nan |= v != v;
            h.add(v);
        }
    }
    if (nan) return false;
    out = h.finish();
    return true;
}

}  // namespace vardel
