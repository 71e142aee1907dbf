#include "library/SongList.h"

void SongList::append(const SongPtr& song) {
    auto* node = new SongListNode;
    node->song = song;
    node->prev = last;
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
    ++count;
}

SongPtr SongList::songAt(int index) const {
    if (index < 0 || index >= count)
        return SongPtr();
    SongListNode* node = first;
    for (int i = 0; i < index && node; ++i) node = node->next;
    return node ? node->song : SongPtr();
}

int SongList::remove(SongListNode* node) {
    if (!node)
        return 0;
    if (node->prev)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        last = node->prev;
    delete node;
    --count;
    return 1;
}

void SongList::replace(SongListNode* node, const SongPtr& song) {
    if (node)
        node->song = song;
}

void SongList::removeAll() {
    while (first) remove(first);
    count = 0;
}
