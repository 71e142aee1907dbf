// The label records of a library tree (genres, their artists, their albums), found by their
// parent record and label without walking a list: the " all" lists of a large library hold
// thousands of labels. Filled as a builder makes the records, or at once from a tree that is
// there (fill). The index keeps offsets only and reads the labels from the store, so it
// follows the store when it moves. Valid while the store keeps every record it names; clear()
// it whenever the store is emptied or replaced.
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
    // Forgets record, added under parent with label.
    void erase(int parent, std::string_view label, int record);
    // Indexes every label record of the three label levels of the tree in store. false, with
    // the index left empty, when a list holds one label twice: a walk finds the first of
    // them, and goes on to the next once that one is taken out, which the index cannot follow.
    bool fill(const MMemory& store);
    void clear();
    bool empty() const { return count == 0; }
    // Swaps tables with spare when spare's is larger and this holds nothing; this one's
    // table is then emptied: a large index made again and again (a search's) reuses memory
    // that is the process's already instead of growing a fresh table from small.
    void takeRoom(LabelIndex& spare);
    // Leaves this index's table to spare (whose own it takes, emptied) when it is larger;
    // this index holds nothing after.
    void giveRoom(LabelIndex& spare);

private:
    struct Slot {
        uint64_t hash = 0;
        int parent = 0;
        int record = 0;  // 0: empty
    };
    static uint64_t hashOf(int parent, std::string_view label);
    // Adds the labels of the list whose head word is at headWord; their records go to
    // children when given. false on a label met twice or a list longer than the store.
    bool fillList(const MMemory& store, int headWord, int parent, std::vector<int>* children);
    void growTable();

    std::vector<Slot> table;
    size_t count = 0;
};
