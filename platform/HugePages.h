// Huge pages for large blocks of memory that are about to be written in full: one page fault
// where there would be 512 (each one dear on a virtual machine). Where the system offers huge
// pages only on request (transparent huge pages set to "madvise"), the block must ask.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// Asks for huge pages for the whole pages within bytes from at (memory from malloc or a
// private anonymous mapping of this process, not yet written: pages already there stay as
// they are). Blocks under a huge page, and a system without them, are left alone.
void preferHugePages(void* at, size_t bytes);

// A block of at least bytes in whole huge pages where the system offers them (the last one is
// resident whole once any of it is written); null when memory ran out or bytes is beyond any
// block. The block is the C allocator's: releaseHugeBlock, or std::free, gives it back.
void* takeHugeBlock(size_t bytes);
void releaseHugeBlock(void* block);

// Room for n items in items, in huge pages where offered when the room is new, its pages
// written once so that they are the process's; items holds nothing after.
template <typename Item>
void readyRoom(std::vector<Item>& items, size_t n) {
    if (items.capacity() < n) {
        items = std::vector<Item>();
        items.reserve(n);
        preferHugePages(items.data(), items.capacity() * sizeof(Item));
    }
    items.resize(n);
    items.clear();
}

// The same room, left holding n value-made items: a resize to n items or fewer that follows
// writes nothing, where after readyRoom it would make every item again.
template <typename Item>
void readySized(std::vector<Item>& items, size_t n) {
    readyRoom(items, n);
    items.resize(n);
}

}  // namespace platform
