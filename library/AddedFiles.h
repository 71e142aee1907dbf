// The paths added to the library's file list (MFiles) since it last merged them in, each with
// its tag line, held in the order they came until the list takes them all in one sorted pass.
// Whether a path is among them is one hash lookup, so adding many paths out of order costs a
// sort at the end instead of a move of the list's tail each. Paths are compared up to their
// first zero byte, as the sorted list compares them. One thread at a time.
#pragma once

#include <cstddef>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/CString.h"

class AddedFiles {
public:
    struct Entry {
        CString path;
        CString line;
        bool hasLine = false;  // the path came with a tag line (it may be empty all the same)
        bool gone = false;     // taken out again before the merge
    };

    // false (nothing changes) when the path is here already.
    bool add(const CString& path, CString line, bool hasLine);
    // The entry of the path while it is here; null otherwise.
    const Entry* find(const CString& path) const;
    // false when the path is not here.
    bool remove(const CString& path);
    int size() const { return static_cast<int>(where.size()); }
    int withLines() const { return lines; }
    bool empty() const { return where.empty(); }
    // Every entry still here, moved out in byte order of their paths; this is left empty.
    std::vector<Entry> takeSorted();
    void clear();

private:
    static std::string_view keyOf(const CString& path) { return path.c_str(); }

    // A deque never moves what it holds, so the keys of `where` may view its paths.
    std::deque<Entry> entries;
    std::unordered_map<std::string_view, size_t> where;
    int lines = 0;
    // Every path came after the one before it in byte order: nothing to sort.
    bool inOrder = true;
};
