#include "platform/HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace platform {

void preferHugePages(void* at, size_t bytes) {
    constexpr size_t kHuge = size_t{2} << 20;
    if (!at || bytes < kHuge)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    const uintptr_t size = page > 0 ? static_cast<uintptr_t>(page) : 4096;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(at) + size - 1) / size * size;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + bytes) / size * size;
    // Advice only: where it is refused, the pages come one by one as before.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* takeHugeBlock(size_t bytes) {
    constexpr size_t kHuge = size_t{2} << 20;
    if (bytes > std::numeric_limits<size_t>::max() - kHuge)
        return nullptr;
    const size_t rounded = (std::max<size_t>(bytes, 1) + kHuge - 1) / kHuge * kHuge;
    void* block = std::aligned_alloc(kHuge, rounded);
    if (block)
        madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void releaseHugeBlock(void* block) {
    std::free(block);
}

}  // namespace platform
