// The memory a search of the library works in besides its result's store, kept from one
// search to the next: at a million songs the page faults of fresh memory cost a search more
// than finding and filing its songs. SearchPreparation makes one ready ahead.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "library/FilingOrder.h"
#include "library/MDatabase.h"

struct SearchRoom {
    // The songs that hold a search's first word, in the order of the tree's walk.
    std::vector<FilingOrder::Song> found;
    // The songs (indices into found) each later word of a search left, the songs it walks
    // and those it keeps.
    std::vector<int> kept, order, matches;
    FilingOrder::Room walking;
    // The title records of the songs a search files.
    std::vector<int> titles;
    MDatabase::FilingRoom filing;

    // Room for a search of a library of songs songs, its pages made the process's (in huge
    // pages where offered): for a room no search uses meanwhile. What it held is dropped.
    void prepare(size_t songs);
    // The songs a search may find without the room growing.
    size_t songsPrepared() const {
        return std::min({found.capacity(), titles.capacity(), kept.capacity(), order.capacity(),
                         matches.capacity()});
    }
};
