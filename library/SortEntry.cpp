#include "library/SortEntry.h"

#include <algorithm>
#include <utility>

#include "library/SortOnThreads.h"

void SortEntry::sortByLabel(std::vector<SortEntry>& entries) {
    // The exchange loops swap only on "strictly below", so they sort stably: a stable sort
    // gives the same order in n log n comparisons (on several threads for a search's list of
    // every album).
    stableSortOnThreads(entries, [](const SortEntry& a, const SortEntry& b) {
        return a.label.CompareNoCase(b.label) < 0;
    });
}

void SortEntry::sortByKey(std::vector<SortEntry>& entries) {
    // The loops themselves decide where equal keys go; they run on the keys and positions
    // alone, so no label is copied while they run.
    const int n = static_cast<int>(entries.size());
    std::vector<std::pair<int, int>> keys(entries.size());
    for (int i = 0; i < n; ++i)
        keys[static_cast<size_t>(i)] = {entries[static_cast<size_t>(i)].key, i};
    for (int i = 0; i < n - 1; ++i) {
        for (int j = n - 1; j > i; --j) {
            if (keys[static_cast<size_t>(j)].first <= keys[static_cast<size_t>(j - 1)].first)
                std::swap(keys[static_cast<size_t>(j)], keys[static_cast<size_t>(j - 1)]);
        }
    }
    std::vector<SortEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto& k : keys) sorted.push_back(std::move(entries[static_cast<size_t>(k.second)]));
    entries = std::move(sorted);
}
