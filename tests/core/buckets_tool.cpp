// The counting sort into buckets on cases read from standard input, printed
// bucket by bucket, so that a test can hold it to a plain list of lists.
//
//   buckets_tool      cases on standard input
//
// Input, per case: a line "case B WIDTH LIMIT" (B buckets, offsets of WIDTH
// bits: 8, 32 or 64; the buckets are refused when more than LIMIT items are
// counted), then a line "items N" and N lines "FIRST LAST ITEM", an item put
// into buckets FIRST .. LAST (put alone where FIRST equals LAST).
// Output, per case: "refused" where the sort gave no buckets, after a line
// "counts C0 C1 ..." when the counts were offered to keep; else that line and
// one line per bucket, "bucket" and its items in order.
#include <cstdint>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "core/bucket_sort.h"

namespace {

struct Put {
    size_t first, last;
    uint32_t item;
};

template <class Offset>
void run(size_t buckets, uint64_t limit, const std::vector<Put>& puts) {
    const auto deal = [&](auto&& put) {
        for (const Put& p : puts) {
            if (p.first == p.last) {
                put(p.first, p.item);
            } else {
                put.range(p.first, p.last, p.item);
            }
        }
    };
    const auto keep = [&](uint64_t total, std::span<const Offset> counts) {
        std::cout << "counts";
        for (Offset c : counts) std::cout << ' ' << static_cast<uint64_t>(c);
        std::cout << '\n';
        return total <= limit;
    };
    const auto sorted = vardel::try_sort_into_buckets<uint32_t, Offset>(buckets, deal, keep);
    if (!sorted) {
        std::cout << "refused\n";
        return;
    }
    for (size_t b = 0; b < sorted->size(); ++b) {
        std::cout << "bucket";
        for (uint32_t item : (*sorted)[b]) std::cout << ' ' << item;
        std::cout << '\n';
    }
}

}  // namespace

int main() {
    std::string word;
    while (std::cin >> word && word == "case") {
        size_t buckets = 0, n = 0;
        int width = 0;
        uint64_t limit = 0;
        std::cin >> buckets >> width >> limit >> word >> n;
        std::vector<Put> puts(n);
        for (Put& p : puts) std::cin >> p.first >> p.last >> p.item;
        if (width == 8) {
            run<uint8_t>(buckets, limit, puts);
        } else if (width == 32) {
            run<uint32_t>(buckets, limit, puts);
        } else {
            run<uint64_t>(buckets, limit, puts);
        }
    }
    return 0;
}
