/*
 * Passes a positive cap to glibc's mallopt, turning lower counts away.
 */
#include "platform/MallocArenas.h"

#include <malloc.h>

namespace platform {

bool capMallocArenas(int count) {
    if (count < 1)
        return false;
    return mallopt(M_ARENA_MAX, count) == 1;
}

}  // namespace platform
