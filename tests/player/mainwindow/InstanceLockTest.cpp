// The single-instance lock: the decision table, real locks held by another process, where the
// files live and what another user may plant there.
#include "player/startup/InstanceLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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

    // The first file cannot be used (a link is planted there): the fallback file decides.
    const std::string planted = dir.path().str() + "/planted.lock";
    ASSERT_EQ(symlink(machine.c_str(), planted.c_str()), 0);
    const pid_t userHolder = holdLock(user);
    InstanceLock fallback;
    EXPECT_FALSE(fallback.acquire(planted.c_str(), user.c_str(), log));
    release(userHolder);
    InstanceLock alone;
    EXPECT_TRUE(alone.acquire(planted.c_str(), user.c_str(), log));
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Another user's plant where the first lock file goes (a link to a file of the victim's, a
// file of their own, a folder open to everyone) is never used or changed: the start goes on
// with the fallback file, which is made in a folder of the user's own.
TEST(InstanceLockTest, WhatAnotherUserPlantsIsNeitherUsedNorChanged) {
    TempDir dir;
    const std::string victim = dir.path().str() + "/victim";
    TempDir::write(victim.c_str(), "precious");
    chmod(victim.c_str(), 0644);
    const std::string linkFolder = dir.path().str() + "/with-link";
    mkdir(linkFolder.c_str(), 0700);
    ASSERT_EQ(symlink(victim.c_str(), (linkFolder + "/Jukovant.lock").c_str()), 0);
    const std::string foreignFolder = dir.path().str() + "/with-foreign";
    mkdir(foreignFolder.c_str(), 0700);
    const std::string foreign = foreignFolder + "/Jukovant.lock";
    TempDir::write(foreign.c_str(), "theirs");
    chmod(foreign.c_str(), 0644);
    const bool haveForeign = geteuid() == 0 && chown(foreign.c_str(), 65534, 65534) == 0;
    const std::string shared = dir.path().str() + "/shared";
    mkdir(shared.c_str(), 0700);
    chmod(shared.c_str(), 01777);

    struct Case {
        std::string first;
        const char* reason;
    };
    const Case cases[] = {
        {linkFolder + "/Jukovant.lock", "the lock file is a symbolic link"},
        {foreign, "the lock file belongs to another user"},
        {shared + "/Jukovant.lock", "may be written by other users"},
    };
    for (const Case& c : cases) {
        if (c.first == foreign && !haveForeign)
            continue;
        SCOPED_TRACE(c.first);
        const std::string cache = dir.path().str() + "/cache" + std::to_string(&c - cases);
        const std::string fallback = cache + "/jukovant/Jukovant.lock";
        InstanceLock lock;
        CString log;
        EXPECT_TRUE(lock.acquire(c.first.c_str(), fallback.c_str(), log));
        EXPECT_TRUE(lock.held());
        EXPECT_NE(log.Find(c.reason), -1) << log.str();
        EXPECT_EQ(modeOf(cache + "/jukovant"), 0700u);
        EXPECT_EQ(modeOf(fallback) & 0077, 0u);
    }
    EXPECT_EQ(TempDir::read(victim.c_str()), "precious");
    EXPECT_EQ(modeOf(victim), 0644u);
    EXPECT_EQ(TempDir::read(foreign.c_str()), "theirs");
    EXPECT_EQ(modeOf(foreign), 0644u);
    EXPECT_EQ(access((shared + "/Jukovant.lock").c_str(), F_OK), -1);
}

TEST(InstanceLockTest, TheFilesAreTheUsersOwnWhereverTheEnvironmentPutsThem) {
    struct Case {
        const char* runtime;
        const char* cache;
        const char* home;
        const char* session;
        const char* own;
    };
    const Case cases[] = {
        {"/run/user/1000", "/c", "/home/u", "/run/user/1000/Jukovant.lock",
         "/c/jukovant/Jukovant.lock"},
        {nullptr, nullptr, "/home/u", "", "/home/u/.cache/jukovant/Jukovant.lock"},
        {"", "relative", "/home/u", "", "/home/u/.cache/jukovant/Jukovant.lock"},
        {nullptr, nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnv cache("XDG_CACHE_HOME", c.cache);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(InstanceLock::sessionLockPath(), c.session);
        EXPECT_EQ(InstanceLock::privateLockPath(), c.own);
    }
    // Without any folder for a file the start goes on alone, and says why.
    InstanceLock lock;
    CString log;
    EXPECT_TRUE(lock.acquire("", "", log));
    EXPECT_FALSE(lock.held());
    EXPECT_NE(log.Find("no folder for it"), -1);
}

}  // namespace
