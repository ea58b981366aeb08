/*
 * Finds, for each row list, the first equal one among the first first_count by hashing each list
 * and handing the hashed entries to match_first_equal.
 */
#include "core/path/first_equal.h"

#include "core/path/geometry.h"
#include "core/path/keyed_hash.h"

namespace vardel {

std::vector<size_t> first_equal_rows(std::span<const CommandRows* const> rows, size_t first_count) {
    // Rows that rows_hash refuses get no entry, so they keep kNoEqual.
    std::vector<size_t> first(rows.size(), kNoEqual);
    std::vector<HashedItem<const CommandRows*>> entries;
    entries.reserve(rows.size());
    for (size_t item = 0; item < rows.size(); ++item) {
        uint64_t hash = 0;
        if (rows_hash(*rows[item], hash)) entries.push_back(HashedItem<const CommandRows*>{hash, item, rows[item]});
        count_steps(rows[item]->size() + 1);
    }
    match_first_equal(
        entries, first_count, kFirstEqualPartSize,
        [](const CommandRows* a, const CommandRows* b) { return rows_eq(*a, *b); }, first);
    return first;
}

}  // namespace vardel
