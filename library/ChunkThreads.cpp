#include "library/ChunkThreads.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/UsableCores.h"
#include "util/Logger.h"

void ChunkThreads::run(size_t count, size_t minPerThread,
                       const std::function<void(size_t, size_t)>& work) {
    if (count == 0)
        return;
    const size_t cores = static_cast<size_t>(platform::usableCores());
    const size_t threads = std::clamp<size_t>(count / std::max<size_t>(minPerThread, 1), 1, cores);
    const size_t step = (count + threads - 1) / threads;
    std::vector<std::jthread> helpers;
    // The calling thread takes the first run; the others go to threads of their own, or to
    // it as well when none is to be had.
    size_t begin = step;
    try {
        for (; begin < count; begin += step) {
            const size_t end = std::min(begin + step, count);
            helpers.emplace_back([&work, begin, end] { work(begin, end); });
        }
    } catch (const std::system_error& e) {
        logger.log("ChunkThreads: no thread:", e.what());
    }
    work(0, std::min(step, count));
    for (; begin < count; begin += step) work(begin, std::min(begin + step, count));
}
