#include "library/ChunkThreads.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/UsableCores.h"
#include "util/Logger.h"

void ChunkThreads::run(size_t count, size_t minPerThread,
                       const std::function<void(size_t, size_t)>& work) {
    runOn(static_cast<size_t>(platform::usableCores()), count, minPerThread, work);
}

void ChunkThreads::runBeside(size_t count, size_t minPerThread,
                             const std::function<void(size_t, size_t)>& work) {
    runOn(std::max<size_t>(static_cast<size_t>(platform::usableCores()) - 1, 1), count,
          minPerThread, work);
}

void ChunkThreads::runOn(size_t cores, size_t count, size_t minPerThread,
                         const std::function<void(size_t, size_t)>& work) {
    if (count == 0)
        return;
    const size_t threads = std::clamp<size_t>(count / std::max<size_t>(minPerThread, 1), 1, cores);
    // Runs of a sixteenth of a thread's share each, taken in turn by whichever thread is
    // free: a thread that waits for its core (the machine is busy) holds up only the run it
    // has.
    const size_t step = std::max<size_t>(count / (threads * 16), 1);
    std::atomic<size_t> next{0};
    auto take = [&] {
        for (size_t begin = next.fetch_add(step); begin < count; begin = next.fetch_add(step))
            work(begin, std::min(begin + step, count));
    };
    std::vector<std::jthread> helpers;
    try {
        for (size_t t = 1; t < threads; ++t) helpers.emplace_back(take);
    } catch (const std::system_error& e) {
        logger.log("ChunkThreads: no thread:", e.what());
    }
    take();
}
