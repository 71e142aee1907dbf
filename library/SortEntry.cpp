#include "library/SortEntry.h"

#include <utility>

namespace {

template <typename Before>
void exchangeSort(std::vector<SortEntry>& entries, Before before) {
    const int n = static_cast<int>(entries.size());
    for (int i = 0; i < n - 1; ++i) {
        for (int j = n - 1; j > i; --j) {
            if (before(entries[j], entries[j - 1]))
                std::swap(entries[j], entries[j - 1]);
        }
    }
}

}  // namespace

void SortEntry::sortByLabel(std::vector<SortEntry>& entries) {
    exchangeSort(entries, [](const SortEntry& a, const SortEntry& b) {
        return a.label.CompareNoCase(b.label) < 0;
    });
}

void SortEntry::sortByKey(std::vector<SortEntry>& entries) {
    exchangeSort(entries, [](const SortEntry& a, const SortEntry& b) { return a.key <= b.key; });
}
