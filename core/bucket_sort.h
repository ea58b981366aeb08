// A counting sort of items into numbered buckets: the items of each bucket
// laid out one after another, bucket b's from start[b] to start[b + 1].
// Two passes over the same items, the first counting and the second placing,
// so the work is linear in the items and buckets and no item is compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/interrupt.h"

namespace vardel {

template <class Item, class Offset = size_t>
struct Buckets {
    std::vector<Offset> start;  // one more than there are buckets
    std::vector<Item> items;  // bucket b's: items[start[b] .. start[b + 1]), in the order they were put

    size_t size() const { return start.empty() ? 0 : start.size() - 1; }
    std::span<const Item> operator[](size_t b) const {
        return std::span<const Item>(items.data() + start[b], start[b + 1] - start[b]);
    }
};

// The items that deal(put) puts into buckets 0 .. buckets - 1, where
// put(b, item) puts an item into bucket b and put.range(first, last, item)
// into each of buckets first .. last. deal is called twice and must put the
// same items into the same buckets both times: the first call counts them
// (the items themselves go unused), the second places them.
//
// Between the passes keep(total, counts) may refuse the buckets (none is
// then returned, and nothing is placed): `total` is the number of items
// counted, as a 64-bit count, and counts[b] the number in bucket b. More
// items than Offset can number are refused before keep is asked.
template <class Item, class Offset = size_t, class Deal, class Keep>
std::optional<Buckets<Item, Offset>> try_sort_into_buckets(size_t buckets, Deal&& deal, Keep&& keep) {
    // The counts as differences: +1 where an item's buckets begin, -1 past
    // their end; a -1 may wrap an unsigned count below zero for a while, and
    // the running sums come out right all the same.
    struct Count {
        std::vector<Offset>& diff;
        uint64_t& total;
        void operator()(size_t b, const Item& item) { range(b, b, item); }
        void range(size_t first, size_t last, const Item&) {
            ++diff[first + 1];
            --diff[last + 2];
            total += last - first + 1;
        }
    };
    struct Place {
        Item* items;
        std::vector<Offset>& next;
        void operator()(size_t b, const Item& item) { items[next[b]++] = item; }
        void range(size_t first, size_t last, const Item& item) {
            for (size_t b = first; b <= last; ++b) items[next[b]++] = item;
        }
    };
    Buckets<Item, Offset> out;
    std::vector<Offset>& start = out.start;
    start.assign(buckets + 2, 0);
    uint64_t total = 0;
    deal(Count{start, total});
    if (total > std::numeric_limits<Offset>::max()) return std::nullopt;
    // The running sums: first the counts, as start[b + 1], then the starts.
    for (size_t b = 1; b <= buckets; ++b) start[b] += start[b - 1];
    start.pop_back();
    if (!keep(total, std::span<const Offset>(start.data() + 1, buckets))) return std::nullopt;
    for (size_t b = 1; b <= buckets; ++b) start[b] += start[b - 1];
    count_steps(buckets);
    out.items.resize(static_cast<size_t>(total));
    std::vector<Offset> next(start.begin(), start.end() - 1);
    deal(Place{out.items.data(), next});
    count_steps(total);
    return out;
}

// The same, keeping every count.
template <class Item, class Offset = size_t, class Deal>
Buckets<Item, Offset> sort_into_buckets(size_t buckets, Deal&& deal) {
    auto out = try_sort_into_buckets<Item, Offset>(buckets, std::forward<Deal>(deal),
                                                   [](uint64_t, std::span<const Offset>) { return true; });
    if (!out) throw TooLarge("too many items to sort into buckets");
    return std::move(*out);
}

}  // namespace vardel
