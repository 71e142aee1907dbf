// The single-instance lock: the decision table and real locks held by another process.
#include "player/InstanceLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

namespace {

TEST(InstanceLockTest, DecisionTable) {
    using L = InstanceLock;
    EXPECT_FALSE(L::anotherInstance(L::kTaken, L::kUnavailable));
    EXPECT_TRUE(L::anotherInstance(L::kHeldByOther, L::kUnavailable));
    // A machine-wide file held by another instance counts, whatever the per-user file says.
    EXPECT_TRUE(L::anotherInstance(L::kHeldByOther, L::kTaken));
    EXPECT_FALSE(L::anotherInstance(L::kUnavailable, L::kTaken));
    EXPECT_TRUE(L::anotherInstance(L::kUnavailable, L::kHeldByOther));
    EXPECT_FALSE(L::anotherInstance(L::kUnavailable, L::kUnavailable));
}

// A child process that holds an flock on path until it is killed; the parent waits until it
// holds it.
pid_t holdLock(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
        flock(fd, LOCK_EX);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char byte;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    close(ready[1]);
    return child;
}

void release(pid_t child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(InstanceLockTest, AHeldLockIsAnotherInstance) {
    TempDir dir;
    const std::string machine = dir.path().str() + "/machine.lock";
    const std::string user = dir.path().str() + "/user.lock";
    {
        InstanceLock first;
        CString log;
        EXPECT_TRUE(first.acquire(machine.c_str(), user.c_str(), log));
        EXPECT_TRUE(first.held());
        // A second instance in this process sees the first (flock locks are per open file).
        InstanceLock second;
        EXPECT_FALSE(second.acquire(machine.c_str(), user.c_str(), log));
        EXPECT_NE(log.Find("machine.lock"), -1);
    }
    // Released with its owner: the next start is alone again.
    InstanceLock again;
    CString log;
    EXPECT_TRUE(again.acquire(machine.c_str(), user.c_str(), log));
}

TEST(InstanceLockTest, AnotherProcessHoldingEitherFileIsDetected) {
    TempDir dir;
    const std::string machine = dir.path().str() + "/machine.lock";
    const std::string user = dir.path().str() + "/user.lock";
    const pid_t holder = holdLock(machine);
    ASSERT_GT(holder, 0);
    CString log;
    InstanceLock lock;
    EXPECT_FALSE(lock.acquire(machine.c_str(), user.c_str(), log));
    release(holder);

    // The machine-wide file cannot be made (its folder is missing): the per-user file decides.
    const std::string missing = dir.path().str() + "/no/such/folder/machine.lock";
    const pid_t userHolder = holdLock(user);
    InstanceLock fallback;
    EXPECT_FALSE(fallback.acquire(missing.c_str(), user.c_str(), log));
    release(userHolder);
    InstanceLock alone;
    EXPECT_TRUE(alone.acquire(missing.c_str(), user.c_str(), log));
}

}  // namespace
