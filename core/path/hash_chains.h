// Entries, numbered 0, 1, 2, ... as they are added, grouped by a 64-bit
// hash that the caller computes (well mixed). Open addressing on the hash's
// high half, which picks the slot and is kept in it; each slot is the head
// of a chain of the entries added under that half, newest first. A chain
// only narrows a search: the caller still compares the entries themselves
// (hashes whose high halves agree share a chain).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/error.h"

namespace vardel {

class HashChains {
public:
    static constexpr size_t kNone = SIZE_MAX;

    // Room for about `expected` hashes before the table grows.
    explicit HashChains(size_t expected = 0) {
        size_t n = 16;
        while (n / 4 * 3 < expected && n < kMaxSlots) n *= 2;
        rehash(n);
    }

    // The newest entry added under the hash, or kNone.
    size_t first(uint64_t hash) const { return widen(slots_[find(hash)].head); }

    // The entry added before `entry` under the same hash (numbered lower, so
    // that a walk can stop at the first entry below a bound), or kNone.
    size_t next(size_t entry) const { return widen(next_[entry]); }

    // Adds entry number size() under the hash.
    void add(uint64_t hash) {
        if (next_.size() >= kMaxSlots / 2) throw TooLarge("too many entries for one hash table");
        if (4 * (used_ + 1) > 3 * slots_.size()) rehash(2 * slots_.size());
        Slot& slot = slots_[find(hash)];
        if (slot.head == kEmpty) {
            slot.tag = tag(hash);
            ++used_;
        }
        next_.push_back(slot.head);
        slot.head = static_cast<uint32_t>(next_.size() - 1);
    }

    size_t size() const { return next_.size(); }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    static constexpr size_t kMaxSlots = size_t{1} << 32;

    // Eight bytes: eight slots to a cache line, so that a probe seldom
    // leaves the line it starts in.
    struct Slot {
        uint32_t tag = 0;  // the high half of the hash
        uint32_t head = kEmpty;
    };

    static uint32_t tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
    static size_t widen(uint32_t entry) { return entry == kEmpty ? kNone : entry; }

    // The slot of the hash's chain, or the empty slot where it would go.
    size_t find(uint64_t hash) const {
        const uint32_t t = tag(hash);
        size_t s = t & mask_;
        while (slots_[s].head != kEmpty && slots_[s].tag != t) s = (s + 1) & mask_;
        return s;
    }

    void rehash(size_t count) {
        std::vector<Slot> old(count);
        old.swap(slots_);
        mask_ = count - 1;
        for (const Slot& slot : old) {
            if (slot.head == kEmpty) continue;
            size_t s = slot.tag & mask_;
            while (slots_[s].head != kEmpty) s = (s + 1) & mask_;
            slots_[s] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::vector<uint32_t> next_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

}  // namespace vardel
