#include "platform/UsableCores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace {

// The calling thread's mask is what counts: narrowed to one core, the answer is 1, and the
// whole mask back gives the count it allows again.
TEST(UsableCoresTest, FollowsTheAffinityMaskNotTheMachine) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof before, &before));
    EXPECT_EQ(CPU_COUNT(&before), platform::usableCores());

    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
    int narrowed = platform::usableCores();
    ASSERT_EQ(0, sched_setaffinity(0, sizeof before, &before));

    EXPECT_EQ(1, narrowed);
    EXPECT_LE(platform::usableCores(), static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace
