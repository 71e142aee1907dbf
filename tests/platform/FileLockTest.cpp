#include "platform/FileLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/FileOpen.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlantedLinks.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

using platform::FileLock;
using Kind = FileLock::Kind;
using Wait = FileLock::Wait;
using Access = FileLock::Access;
using Result = FileLock::Result;

namespace {

// A descriptor of its own on path (a separate open, so flock treats it as another holder),
// closed with the object.
class Descriptor {
public:
    explicit Descriptor(const CString& path)
        : fd_(platform::openFile(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Whether another holder could take kind on path without waiting right now.
bool freeFor(const CString& path, Kind kind) {
    Descriptor other(path);
    FileLock probe;
    return probe.lock(other.fd(), kind, Wait::kTryOnly) == Result::kLocked;
}

// A child process that holds an exclusive lock on path until it is killed; the constructor
// returns once the child holds it.
class ChildHolder {
public:
    explicit ChildHolder(const CString& path) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            FileLock lock;
            const char done = lock.lockFile(path, Kind::kExclusive, Wait::kBlock, Access::kOwner) ==
                                      Result::kLocked
                                  ? 'y'
                                  : 'n';
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &done, 1);
            for (;;) pause();
        }
        ::close(ready[1]);
        char done = 0;
        held_ = pid_ > 0 && ::read(ready[0], &done, 1) == 1 && done == 'y';
        ::close(ready[0]);
    }
    ChildHolder(const ChildHolder&) = delete;
    ChildHolder& operator=(const ChildHolder&) = delete;
    ~ChildHolder() { kill(); }

    bool held() const { return held_; }
    // Ends the child the hard way and waits until it is gone.
    void kill() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

class FileLockTest : public ::testing::Test {
protected:
    CString path() const { return dir_.file("store.lock"); }

    TempDir dir_;
};

struct Conflict {
    Kind first;
    Kind second;
    bool secondGetsIt;
};

}  // namespace

TEST_F(FileLockTest, SharedLocksAgreeAndAnExclusiveOneExcludesEverything) {
    const Conflict cases[] = {
        {Kind::kShared, Kind::kShared, true},
        {Kind::kShared, Kind::kExclusive, false},
        {Kind::kExclusive, Kind::kShared, false},
        {Kind::kExclusive, Kind::kExclusive, false},
    };
    for (const Conflict& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "first " << int(c.first) << ", second " << int(c.second));
        FileLock first;
        ASSERT_EQ(first.lockFile(path(), c.first, Wait::kTryOnly, Access::kOwner), Result::kLocked);
        EXPECT_TRUE(first.held());

        Descriptor other(path());
        FileLock second;
        const Result result = second.lock(other.fd(), c.second, Wait::kTryOnly);
        EXPECT_EQ(result, c.secondGetsIt ? Result::kLocked : Result::kBusy);
        EXPECT_EQ(second.held(), c.secondGetsIt);
        if (!c.secondGetsIt) {
            EXPECT_EQ(second.error(), EWOULDBLOCK);
            EXPECT_EQ(second.errorText(), std::strerror(EWOULDBLOCK));
        }

        second.release();
        first.release();
        EXPECT_FALSE(first.held());
        EXPECT_TRUE(freeFor(path(), Kind::kExclusive)) << "released locks leave the file free";
    }
}

TEST_F(FileLockTest, ABorrowedDescriptorStaysOpenAndItsLockGoesWithTheObject) {
    Descriptor own(path());
    {
        FileLock lock;
        ASSERT_EQ(lock.lock(own.fd(), Kind::kExclusive, Wait::kBlock), Result::kLocked);
        EXPECT_FALSE(freeFor(path(), Kind::kShared));
    }
    EXPECT_NE(fcntl(own.fd(), F_GETFD), -1) << "the caller's descriptor was closed";
    EXPECT_TRUE(freeFor(path(), Kind::kExclusive));
}

TEST_F(FileLockTest, AMovedLockIsHeldByItsNewOwnerOnly) {
    FileLock original;
    ASSERT_EQ(original.lockFile(path(), Kind::kExclusive, Wait::kTryOnly, Access::kOwner),
              Result::kLocked);
    FileLock moved(std::move(original));
    original.release();
    EXPECT_FALSE(original.held());
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(freeFor(path(), Kind::kShared)) << "the moved-from object released the lock";

    // Assigning over a lock releases the one it held.
    const CString otherPath = dir_.file("other.lock");
    FileLock other;
    ASSERT_EQ(other.lockFile(otherPath, Kind::kExclusive, Wait::kTryOnly, Access::kOwner),
              Result::kLocked);
    moved = std::move(other);
    EXPECT_TRUE(freeFor(path(), Kind::kExclusive));
    EXPECT_FALSE(freeFor(otherPath, Kind::kShared));
}

TEST_F(FileLockTest, AnotherProcessIsHeldOffUntilItEndsHoweverItEnds) {
    ChildHolder child(path());
    ASSERT_TRUE(child.held());

    FileLock lock;
    EXPECT_EQ(lock.lockFile(path(), Kind::kShared, Wait::kTryOnly, Access::kOwner), Result::kBusy);
    EXPECT_FALSE(lock.held());

    child.kill();
    EXPECT_EQ(lock.lockFile(path(), Kind::kExclusive, Wait::kBlock, Access::kOwner),
              Result::kLocked);
}

namespace {

std::atomic<int> signalsSeen{0};

void countSignal(int) {
    signalsSeen.fetch_add(1);
}

// The scheduler state letter of a thread of this process ('R', 'S', ...), or 0.
char threadState(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : 0;
}

}  // namespace

TEST_F(FileLockTest, ABlockingLockWaitsThroughASignal) {
    ChildHolder child(path());
    ASSERT_TRUE(child.held());

    // Without SA_RESTART, the signal makes the waiting flock fail with EINTR.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    std::atomic<pid_t> waiterTid{0};
    std::atomic<bool> childGone{false};
    Result result = Result::kLockFailed;
    bool lockedBeforeRelease = false;
    Descriptor own(path());
    std::thread waiter([&] {
        waiterTid = static_cast<pid_t>(syscall(SYS_gettid));
        FileLock lock;
        result = lock.lock(own.fd(), Kind::kExclusive, Wait::kBlock);
        lockedBeforeRelease = !childGone;
    });

    // Once the waiter sleeps it is inside the wait: interrupt it there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while ((waiterTid == 0 || threadState(waiterTid) != 'S') &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    const int before = signalsSeen;
    pthread_kill(waiter.native_handle(), SIGUSR1);
    while (signalsSeen == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GT(signalsSeen, before) << "the signal never arrived";

    childGone = true;
    child.kill();
    waiter.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(result, Result::kLocked);
    EXPECT_FALSE(lockedBeforeRelease);
}

// Whatever the umask lets through, a lock file is never made open to other users.
TEST_F(FileLockTest, ACreatedLockFileIsItsOwnersOnly) {
    const mode_t oldMask = umask(0);
    for (const Access access : {Access::kOwner, Access::kPrivate}) {
        SCOPED_TRACE(int(access));
        const CString file = dir_.file(access == Access::kOwner ? "owner.lock" : "private.lock");
        FileLock lock;
        ASSERT_EQ(lock.lockFile(file, Kind::kExclusive, Wait::kTryOnly, access), Result::kLocked);
        struct stat st {};
        ASSERT_EQ(stat(file, &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    umask(oldMask);
}

// The settings store's lock may lie in a folder that other users can write to: a link planted
// at its name is set aside, the lock taken on a private file of its own, and what the link led
// to is neither made nor changed. A FIFO is refused.
TEST_F(FileLockTest, AnOwnersLockSetsAPlantedLinkAside) {
    testsupport::LogCapture log;
    const testsupport::PlantedLinks links(dir_.file("elsewhere"));
    const CString file = dir_.file("registry.lock");
    for (const testsupport::LinkTarget& target : links.targets()) {
        SCOPED_TRACE(target.kind);
        testsupport::PlantedLinks::plant(file, target);
        FileLock lock;
        EXPECT_EQ(lock.lockFile(file, Kind::kExclusive, Wait::kTryOnly, Access::kOwner),
                  Result::kLocked);
        testsupport::PlantedLinks::expectSetAside(file, target, log.text());
        EXPECT_FALSE(freeFor(file, Kind::kShared));
    }
    links.expectTargetsUntouched();

    const CString fifo = dir_.file("fifo.lock");
    ASSERT_EQ(mkfifo(fifo, 0600), 0);
    FileLock lock;
    EXPECT_EQ(lock.lockFile(fifo, Kind::kExclusive, Wait::kTryOnly, Access::kOwner),
              Result::kOpenFailed);
    EXPECT_EQ(lock.error(), EINVAL);
    EXPECT_EQ(lock.errorText(), "the lock file is not a regular file");
}

// What another user may plant where a private lock file goes: each is refused with a reason,
// nothing is held, and what the plant points at keeps its mode, owner and bytes.
TEST_F(FileLockTest, APrivateLockTakesOnlyTheCallersOwnRegularFile) {
    const CString target = dir_.file("precious");
    TempDir::write(target, "keep me");
    chmod(target, 0640);
    const CString link = dir_.file("link.lock");
    ASSERT_EQ(symlink(target, link), 0);
    const CString dangling = dir_.file("dangling.lock");
    ASSERT_EQ(symlink(dir_.file("made-by-the-lock"), dangling), 0);
    // A file of another user can only be made as root (as CI runs); elsewhere it is left out.
    const CString foreign = dir_.file("foreign.lock");
    TempDir::write(foreign, "theirs");
    chmod(foreign, 0666);
    const bool haveForeign = geteuid() == 0 && chown(foreign, 65534, 65534) == 0;
    const CString fifo = dir_.file("fifo.lock");
    ASSERT_EQ(mkfifo(fifo, 0600), 0);

    struct Case {
        CString path;
        int error;
        const char* reason;
    };
    for (const Case& c : {Case{link, ELOOP, "the lock file is a symbolic link"},
                          Case{dangling, ELOOP, "the lock file is a symbolic link"},
                          Case{foreign, EPERM, "the lock file belongs to another user"},
                          Case{fifo, EINVAL, "the lock file is not a regular file"}}) {
        SCOPED_TRACE(c.path.str());
        if (c.path == foreign && !haveForeign)
            continue;
        FileLock lock;
        EXPECT_EQ(lock.lockFile(c.path, Kind::kExclusive, Wait::kTryOnly, Access::kPrivate),
                  Result::kOpenFailed);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lock.error(), c.error);
        EXPECT_EQ(lock.errorText(), c.reason);
    }
    struct stat st {};
    ASSERT_EQ(stat(target, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(TempDir::read(target), "keep me");
    EXPECT_NE(access(dir_.file("made-by-the-lock"), F_OK), 0);
    ASSERT_EQ(stat(foreign, &st), 0);
    EXPECT_EQ(st.st_uid, haveForeign ? 65534u : geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    EXPECT_EQ(TempDir::read(foreign), "theirs");

    // The caller's own file, made before, is taken as it is.
    TempDir::write(path(), "");
    FileLock own;
    EXPECT_EQ(own.lockFile(path(), Kind::kExclusive, Wait::kTryOnly, Access::kPrivate),
              Result::kLocked);
}

TEST_F(FileLockTest, AFailureSaysWhyAndLeavesNothingHeld) {
    FileLock lock;
    ASSERT_EQ(lock.lockFile(path(), Kind::kExclusive, Wait::kTryOnly, Access::kOwner),
              Result::kLocked);

    EXPECT_EQ(lock.lockFile(dir_.file("missing/folder.lock"), Kind::kExclusive, Wait::kTryOnly,
                            Access::kOwner),
              Result::kOpenFailed);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.error(), ENOENT);
    EXPECT_EQ(lock.errorText(), std::strerror(ENOENT));
    EXPECT_TRUE(freeFor(path(), Kind::kExclusive)) << "the earlier lock was kept";

    EXPECT_EQ(lock.lock(-1, Kind::kShared, Wait::kBlock), Result::kLockFailed);
    EXPECT_EQ(lock.error(), EBADF);

    ASSERT_EQ(lock.lockFile(path(), Kind::kShared, Wait::kBlock, Access::kOwner), Result::kLocked);
    EXPECT_EQ(lock.error(), 0);
    EXPECT_EQ(lock.errorText(), "");
}
