// An ordered list of song handles: the current playlist, and the lists of songs that
// searches, deletes and tag edits work through. The same song may stand in it any number of
// times. The list owns its nodes; each node holds one reference to its song.
#pragma once

#include "library/CSong.h"

struct SongListNode {
    SongListNode* next = nullptr;
    SongListNode* prev = nullptr;
    SongPtr song;
};

class SongList {
public:
    SongList() = default;
    SongList(const SongList&) = delete;
    SongList& operator=(const SongList&) = delete;
    ~SongList() { removeAll(); }

    void append(const SongPtr& song);
    // The song index steps from the first node; an empty handle outside 0 to count - 1.
    SongPtr songAt(int index) const;
    // 0 for a null node; else unlinks and frees the node, releasing its song, and returns 1.
    int remove(SongListNode* node);
    // The node holds song from now on; its place in the list stays.
    void replace(SongListNode* node, const SongPtr& song);
    void removeAll();

    SongListNode* first = nullptr;
    SongListNode* last = nullptr;
    int count = 0;
};
