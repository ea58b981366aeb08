// For items with hashes, the first earlier item equal to each: the items are
// dealt by the top bits of their hashes into parts of about a given size,
// each part keeping item order, so that equal items meet in one part; each
// part is then matched through a small open-addressing table of its own,
// which the cache holds. The items carry their values, so that a part is
// read from its own entries alone. The work is linear only while the hashes
// spread (keyed ones, keyed_hash.h): items that share a hash meet in one
// part and one probe sequence, so every probe counts a step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/bucket_sort.h"
#include "core/error.h"
#include "core/interrupt.h"
#include "core/types.h"

namespace vardel {

inline constexpr size_t kNoEqual = SIZE_MAX;

// Items per part, on average: a part's table then has about 4096 four-byte
// slots (16 kB), which the first-level cache holds, and its entries (32
// bytes each for points) the second. Timed on a million points and on a
// million five-row records, 1024 to 8192 run within the noise of each other
// and 512 is slower; the matches do not depend on it.
inline constexpr size_t kFirstEqualPartSize = 2048;

template <class Value>
struct HashedItem {
    uint64_t hash;  // well mixed
    size_t item;
    Value value;
};

// first[e.item] for each entry e (entries in ascending item order): the item
// of the first entry before it that equal(value, value) matches, or its own
// item when there is none. An entry whose item is `first_count` or more only
// looks: it matches earlier ones but is never matched itself (kNoEqual when
// it finds none). `first` is sized by the caller; items without an entry
// are left as they are.
template <class Value, class Equal>
void match_first_equal(const std::vector<HashedItem<Value>>& entries, size_t first_count, size_t part_size,
                       Equal&& equal, std::vector<size_t>& first) {
    const size_t n = entries.size();
    // A part's table numbers its entries in 32 bits.
    if (n >= UINT32_MAX) throw TooLarge("too many entries for one hash table");
    unsigned bits = 0;
    while (bits < 32 && (n >> bits) > part_size) ++bits;
    const auto part_of = [&](uint64_t hash) {
        return bits == 0 ? size_t{0} : static_cast<size_t>(hash >> (64 - bits));
    };
    const Buckets<HashedItem<Value>> parts = sort_into_buckets<HashedItem<Value>>(size_t{1} << bits, [&](auto&& put) {
        for (const HashedItem<Value>& e : entries) put(part_of(e.hash), e);
    });
    const std::vector<HashedItem<Value>>& dealt = parts.items;
    std::vector<uint32_t> table;
    constexpr uint32_t kEmpty = UINT32_MAX;
    for (size_t q = 0; q < parts.size(); ++q) {
        const size_t begin = parts.start[q], end = parts.start[q + 1];
        size_t slots = 16;
        while (slots < 2 * (end - begin)) slots *= 2;
        table.assign(slots, kEmpty);
        const size_t mask = slots - 1;
        for (size_t e = begin; e < end; ++e) {
            const HashedItem<Value>& key = dealt[e];
            size_t s = static_cast<size_t>(key.hash) & mask;
            for (; table[s] != kEmpty; s = (s + 1) & mask) {
                count_steps();
                const HashedItem<Value>& kept = dealt[begin + table[s]];
                if (kept.hash == key.hash && equal(kept.value, key.value)) break;
            }
            if (table[s] != kEmpty) {
                first[key.item] = dealt[begin + table[s]].item;
            } else if (key.item < first_count) {
                table[s] = static_cast<uint32_t>(e - begin);
                first[key.item] = key.item;
            } else {
                first[key.item] = kNoEqual;
            }
        }
        count_steps(end - begin + 1);
    }
}

// For each of the rows, the first of rows[0 .. first_count) that equals it
// (rows_eq), or its own index where none before it does; kNoEqual for rows
// holding a NaN, which equal nothing, and for rows from first_count on that
// equal none. Hashed under the process's key, so that no input can deal the
// rows all into one part.
std::vector<size_t> first_equal_rows(std::span<const CommandRows* const> rows, size_t first_count);

}  // namespace vardel
