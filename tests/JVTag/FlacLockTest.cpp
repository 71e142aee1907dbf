// Writers of one FLAC file take turns through a lock on it, and anyone who may read the file
// may take that lock: a write waits for it a bounded time, then fails with the reason. The
// other holder is a child process; the writer's pauses go through the seam, so no test waits
// out the bound.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "JVTag/FlacTag.h"
#include "JVTag/JVTag.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace {

using std::chrono::milliseconds;

// Takes the lock of path in a child process of its own, held until the child is stopped;
// true once the child holds it.
bool holdLock(ChildProcess& holder, const CString& path, const CString& ready) {
    const char* const script =
        "import fcntl, sys, time\n"
        "f = open(sys.argv[1], 'rb')\n"
        "fcntl.flock(f, fcntl.LOCK_EX)\n"
        "open(sys.argv[2], 'w').close()\n"
        "time.sleep(600)\n";
    if (!holder.start({"/usr/bin/python3", "-c", script, path.str(), ready.str()}, {}, "", ""))
        return false;
    const auto end = std::chrono::steady_clock::now() + milliseconds(kWaitMs);
    while (access(ready, F_OK) != 0) {
        if (std::chrono::steady_clock::now() > end || !holder.running())
            return false;
        usleep(10000);
    }
    return true;
}

class FlacLockTest : public ::testing::Test {
protected:
    void SetUp() override { TempDir::write(path, TempDir::read(fixture("tagged.flac").c_str())); }
    void TearDown() override { FlacTag::setLockWait(milliseconds(3000), nullptr); }

    TempDir dir;
    const CString path = dir.file("song.flac");
};

}  // namespace

TEST_F(FlacLockTest, ALockHeldByAnotherProgramIsWaitedOnForABoundedTime) {
    ChildProcess holder;
    ASSERT_TRUE(holdLock(holder, path, dir.file("ready")));
    milliseconds waited{0};
    FlacTag::setLockWait(milliseconds(3000), [&](milliseconds pause) { waited += pause; });
    const std::string before = TempDir::read(path);
    std::string png = TempDir::read(fixture("cover.png").c_str());
    // In a child of its own, so that a write that waits for ever fails the test.
    const pid_t writer = fork();
    if (writer == 0) {
        alarm(kWaitMs / 1000);
        JVTag tag(path);
        tag.set("TIT2", "Never Written");
        const bool refused = tag.write() == 0 &&
                             tag.lastError().Find("another program held the lock for 3.0 s") >= 0;
        const bool waitedOnce = waited == milliseconds(3000);
        JVTag art(path);
        art.set("mimetype", "image/png");
        BYTE* data = reinterpret_cast<BYTE*>(png.data());
        int length = static_cast<int>(png.size());
        const bool pictureRefused =
            art.setArt(path, &data, &length) == 0 && art.lastError().Find("held the lock") >= 0;
        _exit(refused && waitedOnce && pictureRefused ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(TempDir::read(path), before);
}

TEST_F(FlacLockTest, AWriterWaitsItsTurn) {
    ChildProcess holder;
    ASSERT_TRUE(holdLock(holder, path, dir.file("ready")));
    // The holder lets go while the writer waits.
    int pauses = 0;
    FlacTag::setLockWait(milliseconds(kWaitMs), [&](milliseconds) {
        if (pauses++ == 0)
            holder.stop();
    });
    JVTag tag(path);
    tag.set("TIT2", "Written In Turn");
    EXPECT_EQ(tag.write(), 1) << tag.lastError();
    EXPECT_GE(pauses, 1);
    JVTag back;
    ASSERT_EQ(back.read(path, 1), 1);
    EXPECT_EQ(back.get("TIT2"), "Written In Turn");
}
