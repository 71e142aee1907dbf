#include "library/OffsetBits.h"

#include <sys/mman.h>

#include <new>

OffsetBits::OffsetBits(size_t count) {
    constexpr size_t kHuge = size_t{2} << 20;
    const size_t words = count / 64 + 1;
    // Whole huge pages, so that the last one can be huge too.
    const size_t bytes = (words * sizeof(uint64_t) + kHuge - 1) / kHuge * kHuge;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    madvise(block, bytes, MADV_HUGEPAGE);
    words_ = static_cast<uint64_t*>(block);
    count_ = count;
    bytes_ = bytes;
}

OffsetBits::~OffsetBits() {
    if (words_)
        munmap(words_, bytes_);
}
