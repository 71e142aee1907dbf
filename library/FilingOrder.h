// The order in which the search's walk of a tree (every genre, artist and album other than
// " all", in store order, then every title of the album) would meet songs filed into a new,
// empty tree one after another, found without building the tree: a label record is made
// when the first song needs it and goes first in its list, and so does each title record.
// Only a song's own path (genre, artist, album) decides where the walk meets it; the five
// " all" paths never hold a list the walk enters.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class FilingOrder {
public:
    // A song as it would be filed: its title record (in a store that outlives the order)
    // and its labels as the tree would carry them.
    struct Song {
        int title = 0;
        std::string_view genre, artist, album;
        // Free for the caller: the search marks here the words after the first the song holds.
        uint64_t marks = 0;
    };

    // A label of the tree the walk builds: its siblings and children linked newest first,
    // as the store links them. An album's children are songs.
    struct Node {
        std::string_view label;
        int parent = -1;
        size_t hash = 0;
        int next = -1;
        int first = -1;
    };
    // The memory a walk works in, kept from one walk to the next: on a large library fresh
    // pages would cost more than the walk.
    struct Room {
        std::vector<uint8_t> kept;
        std::vector<int> songNext;
        std::vector<Node> nodes;
        std::vector<int> table;
        // Room for walks of songs songs, its pages made the process's.
        void prepare(size_t songs);
    };

    // The songs that chosen names (indices into songs), filed in chosen's order: order
    // gets their indices into songs as the walk meets them. A song with " all" for its
    // genre, artist or album is filed into a list the walk passes over, so it is not met,
    // though its labels still take their places.
    static void walk(const std::vector<Song>& songs, const std::vector<int>& chosen,
                     std::vector<int>& order, Room& room);
};
