// How many processors this process may run on: the cores its affinity mask allows (a run
// under `taskset -c 0,1` or a container's cpuset gets 2 on a larger machine), not the
// number the machine has.
#pragma once

namespace platform {

// At least 1.
int usableCores();

}  // namespace platform
