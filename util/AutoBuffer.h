// Owner of one zero-filled heap block, freed with its holder; the usual scratch buffer for
// C-string work. It keeps no size: the code that allocates knows it.
#pragma once

#include <cstddef>

class AutoBuffer {
public:
    AutoBuffer() = default;
    explicit AutoBuffer(int size) { alloc(size); }
    AutoBuffer(const AutoBuffer&) = delete;
    AutoBuffer& operator=(const AutoBuffer&) = delete;
    ~AutoBuffer() { delete[] p; }

    // Replaces the block by a new one of size bytes, all zero; p is null when size < 1 or
    // the memory cannot be had.
    void alloc(int size);

    char* p = nullptr;
};
