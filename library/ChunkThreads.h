// Work on the items 0 to count - 1 split into runs of neighbouring items that several threads
// take in turn, for work whose items are independent of each other and that only reads what
// others read too. Small counts (and a process that gets no thread) run on the calling thread
// alone.
#pragma once

#include <cstddef>
#include <functional>

class ChunkThreads {
public:
    // Calls work(begin, end) for runs that together cover 0 to count - 1 once, on up to
    // the usable cores, and returns when all are done. Below minPerThread items a thread,
    // fewer threads are used.
    static void run(size_t count, size_t minPerThread,
                    const std::function<void(size_t begin, size_t end)>& work);
    // The same on one core fewer (one at least): for work done ahead, beside the user
    // interface, that should leave the window a core to paint on.
    static void runBeside(size_t count, size_t minPerThread,
                          const std::function<void(size_t begin, size_t end)>& work);

private:
    static void runOn(size_t cores, size_t count, size_t minPerThread,
                      const std::function<void(size_t begin, size_t end)>& work);
};
