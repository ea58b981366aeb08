// Checks of the keyed hash and of the first-equal matching on items that an
// input could make collide, which no call from Python can reach.
//
//   hash_tool key                  the hash of one set of rows under the process's key
//   hash_tool key K0 K1            the same under the key fixed to (K0, K1)
//   hash_tool spread N             N contours given one hash by an unkeyed hash of
//                                  lanes (rows differing in column 4 only): their
//                                  hashes under that hash and under the process's key
//   hash_tool collide N            N distinct row sets, each twice, all of one hash:
//                                  the matching against a pairwise scan, and whether
//                                  an interrupt stops it
//   hash_tool cells N              rows of one subpath whose cells collide in the
//                                  duplicate-segment index under a fixed key, and
//                                  rows repeated across subpaths: the result against
//                                  the pairwise rule
//
// Output: "key <hex>", "lane <distinct>", "keyed <distinct> <largest part>",
// "match ok|wrong", "interrupted yes|no", "cells <collisions> ok|wrong".
#define VARDEL_TEST_HOOKS
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "core/interrupt.h"
#include "core/path/cleanup.h"
#include "core/path/first_equal.h"
#include "core/path/geometry.h"
#include "core/path/keyed_hash.h"

namespace {

using vardel::CommandRow;
using vardel::CommandRows;

uint64_t bits_of(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double double_of(uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// An unkeyed hash of rows in eight lanes, one per column, each lane advanced
// by an invertible step: the kind of hash whose lanes an input can solve for.
constexpr uint64_t kLaneStep = 0x9e3779b97f4a7c15ull;
constexpr uint64_t kLaneSeed[8] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull,
                                   0x082efa98ec4e6c89ull, 0x452821e638d01377ull, 0xbe5466cf34e90c6cull,
                                   0xc0ac29b7c97c50ddull, 0x3f84d5b5b5470917ull};

uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
uint64_t rotr(uint64_t x, int b) { return (x >> b) | (x << (64 - b)); }

uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

uint64_t lane_step(uint64_t lane, double v) { return rotl((lane ^ (v == 0.0 ? 0 : bits_of(v))) * kLaneStep, 29); }

uint64_t lane_hash(const CommandRows& rows) {
    uint64_t lane[8];
    std::memcpy(lane, kLaneSeed, sizeof lane);
    for (const CommandRow& row : rows) {
        for (size_t c = 0; c < 8; ++c) lane[c] = lane_step(lane[c], row[c]);
    }
    uint64_t h = rows.size();
    for (uint64_t l : lane) h = mix(h ^ l);
    return h;
}

// The inverse of the odd step factor modulo 2^64 (Newton's iteration).
uint64_t inverse(uint64_t a) {
    uint64_t x = a;
    for (int k = 0; k < 6; ++k) x *= 2 - a * x;
    return x;
}

// A square of Lines, its column 4 values chosen so that column 4's lane
// ends at `target`: the last row's value solved for, the others free.
bool solved_square(uint64_t seed, uint64_t target, CommandRows& rows) {
    const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    rows.clear();
    uint64_t lane = kLaneSeed[4];
    for (int k = 0; k < 5; ++k) {
        CommandRow row{k == 0 ? 1.0 : 2.0, corners[k][0], corners[k][1], 0, 0, 0, 0, 0};
        if (k < 4) {
            row[4] = static_cast<double>(seed * 4 + static_cast<uint64_t>(k) + 1);
            lane = lane_step(lane, row[4]);
        } else {
            const uint64_t b = lane ^ (rotr(target, 29) * inverse(kLaneStep));
            const double v = double_of(b);
            if (std::isnan(v) || v == 0.0) return false;
            row[4] = v;
        }
        rows.push_back(row);
    }
    return true;
}

std::vector<CommandRows> colliding_squares(size_t n) {
    std::vector<CommandRows> out;
    CommandRows rows;
    const uint64_t target = 0x0123456789abcdefull;
    for (uint64_t seed = 0; out.size() < n; ++seed) {
        if (solved_square(seed, target, rows)) out.push_back(rows);
    }
    return out;
}

// The parts of the first-equal matching that hashes fall into, as it deals
// them for n items of parts of about part_size: the largest part's size.
size_t largest_part(const std::vector<uint64_t>& hashes, size_t part_size) {
    unsigned bits = 0;
    while (bits < 32 && (hashes.size() >> bits) > part_size) ++bits;
    std::unordered_map<uint64_t, size_t> parts;
    size_t largest = 0;
    for (uint64_t h : hashes) largest = std::max(largest, ++parts[bits ? h >> (64 - bits) : 0]);
    return largest;
}

int key(int argc, char** argv) {
    if (argc == 4) vardel::set_process_hash_key({std::stoull(argv[2]), std::stoull(argv[3])});
    const CommandRows rows{{1, 0, 0, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0, 0, 0}};
    uint64_t h = 0;
    vardel::rows_hash(rows, h);
    std::printf("key %016llx\n", static_cast<unsigned long long>(h));
    return 0;
}

int spread(size_t n) {
    const std::vector<CommandRows> squares = colliding_squares(n);
    std::set<uint64_t> lanes;
    std::vector<uint64_t> keyed;
    for (const CommandRows& rows : squares) {
        lanes.insert(lane_hash(rows));
        uint64_t h = 0;
        if (!vardel::rows_hash(rows, h)) return 1;
        keyed.push_back(h);
    }
    std::printf("lane %zu\n", lanes.size());
    std::printf("keyed %zu %zu\n", std::set<uint64_t>(keyed.begin(), keyed.end()).size(), largest_part(keyed, 1024));
    return 0;
}

int checks = 0;
bool stop_at_first_check = false;
bool count_check() {
    ++checks;
    return stop_at_first_check;
}

int collide(size_t n) {
    // Items 0 .. 2n - 1: row set k % n, all under one hash; the first n may be matched.
    const std::vector<CommandRows> squares = colliding_squares(n);
    std::vector<vardel::HashedItem<const CommandRows*>> entries;
    for (size_t item = 0; item < 2 * n; ++item) entries.push_back({42, item, &squares[item % n]});
    const auto equal = [](const CommandRows* a, const CommandRows* b) { return vardel::rows_eq(*a, *b); };
    std::vector<size_t> first(2 * n, vardel::kNoEqual);
    vardel::set_interrupt_check(&count_check);
    vardel::match_first_equal(entries, n, 1024, equal, first);
    bool ok = true;
    for (size_t item = 0; item < 2 * n; ++item) {
        size_t want = item < n ? item : vardel::kNoEqual;
        for (size_t j = 0; j < item && j < n; ++j) {
            if (vardel::rows_eq(squares[j % n], squares[item % n])) {
                want = j;
                break;
            }
        }
        ok = ok && first[item] == want;
    }
    std::printf("match %s\n", ok ? "ok" : "wrong");
    stop_at_first_check = true;
    bool interrupted = false;
    try {
        vardel::match_first_equal(entries, n, 1024, equal, first);
    } catch (const vardel::Interrupted&) {
        interrupted = true;
    }
    std::printf("interrupted %s\n", interrupted ? "yes" : "no");
    return 0;
}

// The rule of remove_duplicate_segments for Lines, pair by pair: a Line is
// dropped when a kept Line of its subpath has the same start and end.
CommandRows pairwise_lines(const CommandRows& rows) {
    CommandRows out, kept;
    double sx = 0, sy = 0;
    bool resume = false;
    double rx = 0, ry = 0;
    for (const CommandRow& row : rows) {
        const double px = sx, py = sy;
        sx = row[1];
        sy = row[2];
        if (row[0] == 1.0) {
            kept.clear();
            resume = false;
            out.push_back(row);
            continue;
        }
        bool repeat = false;
        for (const CommandRow& k : kept)
            repeat = repeat || (k[0] == px && k[1] == py && k[2] == row[1] && k[3] == row[2]);
        if (repeat) {
            resume = true;
            rx = row[1];
            ry = row[2];
            continue;
        }
        if (resume) out.push_back({1, rx, ry, 0, 0, 0, 0, 0});
        resume = false;
        kept.push_back({px, py, row[1], row[2]});
        out.push_back(row);
    }
    return out;
}

int cells(size_t n) {
    // At tolerance 0 a Line's cell is its six coordinates' bits: Lines from
    // the origin to (x, 0) whose cell hashes agree in their high half (the
    // tag that the index's chains go by) under this key, found by trying x.
    const vardel::HashKey key{0x5eed, 0xc0ffee};
    vardel::set_process_hash_key(key);
    const auto tag = [&](double x) {
        vardel::KeyedHash h(key);
        for (double v : {x, 0.0, 0.0, 0.0, 0.0, 0.0}) h.add(v);
        return h.finish() >> 32;
    };
    std::unordered_map<uint64_t, double> seen;
    std::vector<std::pair<double, double>> pairs;
    for (uint64_t k = 1; pairs.size() < n; ++k) {
        const double x = static_cast<double>(k);
        auto [at, fresh] = seen.emplace(tag(x), x);
        if (!fresh) pairs.emplace_back(at->second, x);
    }
    // Each pair's Lines drawn from the origin in one subpath (distinct rows
    // in one chain), then b's again in a subpath of its own (the same row as
    // an earlier subpath's, in its chain) and retraced there once.
    CommandRows rows;
    for (const auto& [a, b] : pairs) {
        for (const CommandRows& part : {CommandRows{{1, 0, 0, 0, 0, 0, 0, 0},
                                                    {2, a, 0, 0, 0, 0, 0, 0},
                                                    {2, 0, 0, 0, 0, 0, 0, 0},
                                                    {2, b, 0, 0, 0, 0, 0, 0}},
                                        CommandRows{{1, 0, 0, 0, 0, 0, 0, 0},
                                                    {2, b, 0, 0, 0, 0, 0, 0},
                                                    {2, 0, 0, 0, 0, 0, 0, 0},
                                                    {2, b, 0, 0, 0, 0, 0, 0}}}) {
            rows.insert(rows.end(), part.begin(), part.end());
        }
    }
    const bool ok = vardel::remove_duplicate_segments(rows, 0.0) == pairwise_lines(rows);
    std::printf("cells %zu %s\n", pairs.size(), ok ? "ok" : "wrong");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string op = argv[1];
    const size_t n = argc > 2 ? std::stoull(argv[2]) : 0;
    if (op == "key") return key(argc, argv);
    if (op == "spread") return spread(n);
    if (op == "collide") return collide(n);
    if (op == "cells") return cells(n);
    return 2;
}
