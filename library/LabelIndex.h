// The label records of a tree that one builder alone filled, found by their parent record
// and label without walking a list: the " all" lists of a large library hold thousands of
// labels. The index keeps offsets only and reads the labels from the store, so it follows
// the store when it moves. Valid while the store keeps every record it names; clear() it
// whenever the store is emptied or replaced.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "library/MMemory.h"

class LabelIndex {
public:
    // The label record under parent (0 for the root list) labelled label; -1 when none.
    int find(const MMemory& store, int parent, std::string_view label) const;
    // Remembers record as the one under parent with label (which find did not know).
    void add(int parent, std::string_view label, int record);
    void clear();
    bool empty() const { return count == 0; }

private:
    struct Slot {
        uint64_t hash = 0;
        int parent = 0;
        int record = 0;  // 0: empty
    };
    static uint64_t hashOf(int parent, std::string_view label);
    void growTable();

    std::vector<Slot> table;
    size_t count = 0;
};
