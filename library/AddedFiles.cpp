/*
 * Appends entries to a deque and finds them through a hash map from path to index. Removal only
 * marks the entry, and takeSorted() drops the marked ones and sorts the rest when needed.
 */
#include "library/AddedFiles.h"

#include <algorithm>
#include <utility>

bool AddedFiles::add(const CString& path, CString line, bool hasLine) {
    const std::string_view key = keyOf(path);
    if (where.count(key) != 0)
        return false;
    // Adding b, then a clears the flag, and it stays cleared until clear(), even if a is removed
    // again.
    if (!entries.empty() && jv_strcmp(entries.back().path, path) >= 0)
        inOrder = false;
    entries.push_back(Entry{path, std::move(line), hasLine, false});
    where.emplace(keyOf(entries.back().path), entries.size() - 1);
    lines += hasLine ? 1 : 0;
    return true;
}

const AddedFiles::Entry* AddedFiles::find(const CString& path) const {
    const auto at = where.find(keyOf(path));
    return at == where.end() ? nullptr : &entries[at->second];
}

bool AddedFiles::remove(const CString& path) {
    const auto at = where.find(keyOf(path));
    if (at == where.end())
        return false;
    Entry& entry = entries[at->second];
    where.erase(at);
    // The entry stays in its place, since erasing it would shift the indexes that where holds.
    // Adding the path again appends a second entry.
    entry.gone = true;
    lines -= entry.hasLine ? 1 : 0;
    return true;
}

std::vector<AddedFiles::Entry> AddedFiles::takeSorted() {
    std::vector<Entry> sorted;
    sorted.reserve(where.size());
    // The keys view the paths about to move: the map goes first.
    where.clear();
    for (Entry& entry : entries) {
        if (!entry.gone)
            sorted.push_back(std::move(entry));
    }
    if (!inOrder) {
        std::sort(sorted.begin(), sorted.end(),
                  [](const Entry& a, const Entry& b) { return jv_strcmp(a.path, b.path) < 0; });
    }
    clear();
    return sorted;
}

void AddedFiles::clear() {
    where.clear();
    entries.clear();
    lines = 0;
    inOrder = true;
}
