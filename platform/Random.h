// The program's random generator, with the 15-bit range its callers were written for
// (the C library's rand() here has a range of 2^31 - 1).
#pragma once

namespace platform {

constexpr int JV_RAND_MAX = 32767;

void jv_srand(unsigned int seed);
// 0 to JV_RAND_MAX.
int jv_rand();

}  // namespace platform
