#include "platform/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace platform {

int usableCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        int count = CPU_COUNT(&allowed);
        if (count > 0)
            return count;
    }
    // A mask larger than cpu_set_t (over 1024 processors) or no answer: the machine's count.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace platform
