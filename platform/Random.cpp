#include "platform/Random.h"

#include <atomic>
#include <cstdint>

namespace platform {
namespace {

std::atomic<uint32_t> state{1};

}  // namespace

void jv_srand(unsigned int seed) {
    state.store(seed);
}

int jv_rand() {
    // Linear congruential step; the 15 bits above the low 16 are the result.
    uint32_t s = state.load();
    uint32_t next = 0;
    do {
        next = s * 214013u + 2531011u;
    } while (!state.compare_exchange_weak(s, next));
    return static_cast<int>((next >> 16) & 0x7FFF);
}

}  // namespace platform
