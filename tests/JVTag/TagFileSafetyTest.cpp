// Files that are not what they seem, that change while they are read, that the user may not
// write, or that two writers change at once: no read hangs, no write corrupts, every failure
// has its reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "JVTag/JVTag.h"
#include "platform/FileStamp.h"
#include "platform/FileView.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace {

const char* const kTagged[] = {"tagged.ogg", "tagged.flac", "tagged.wma", "tagged-v23.mp3"};

// A copy of the fixture source in dir under name (the fixture's own name when empty).
CString copiedFixture(const TempDir& dir, const char* source, const std::string& name = "") {
    const CString path = dir.file(name.empty() ? source : name.c_str());
    TempDir::write(path, TempDir::read(fixture(source).c_str()));
    return path;
}

std::string extensionOf(const std::string& name) {
    return name.substr(name.rfind('.'));
}

// Runs body in a child process that is killed when it takes more than 20 seconds, so that
// a hang fails the test instead of stopping the run. The child's exit status, or -1.
template <typename Body>
int inChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(20);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(TagFileSafetyTest, OnlyRegularFilesAreRead) {
    TempDir dir;
    for (const char* source : kTagged) {
        const std::string ext = extensionOf(source);
        SCOPED_TRACE(ext);
        const CString fifo = dir.file(("fifo" + ext).c_str());
        const CString zero = dir.file(("zero" + ext).c_str());
        ASSERT_EQ(mkfifo(fifo, 0644), 0);
        ASSERT_EQ(symlink("/dev/zero", zero), 0);
        for (const CString& path : {fifo, zero}) {
            const int status = inChild([&] {
                JVTag tag;
                const bool refused =
                    tag.read(path, 1) == 0 && tag.lastError().Find("not a regular file") >= 0;
                JVTag().getInfo(path);
                double gain = 0;
                JVTag().getComments(path, &gain);
                JVTag edit(path);
                edit.set("TIT2", "x");
                return refused && edit.write() == 0 ? 0 : 1;
            });
            EXPECT_EQ(status, 0) << path.c_str();
        }
    }
}

TEST(TagFileSafetyTest, AViewSeesTheFileAsItWasWhenOpened) {
    TempDir dir;
    const CString path = dir.file("view");
    TempDir::write(path, std::string(1000, 'a'));
    platform::FileView view;
    ASSERT_TRUE(view.open(path));
    TempDir::write(path + ".new", std::string(5000, 'b'));
    ASSERT_EQ(truncate(path, 10), 0);
    char buffer[100];
    EXPECT_EQ(view.readAt(0, buffer, 10), 10);     // what is left reads
    EXPECT_EQ(view.readAt(500, buffer, 100), -1);  // cut short: an error, not an end
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(view.readAt(1000, buffer, 100), 0);  // the end of the view
    ASSERT_EQ(truncate(path, 3000), 0);
    EXPECT_EQ(view.readAt(990, buffer, 100), 10);  // growth stays unseen
}

TEST(TagFileSafetyTest, FilesChangedWhileReadNeverHangAReader) {
    TempDir dir;
    for (const char* source : kTagged) {
        SCOPED_TRACE(source);
        const std::string original = TempDir::read(fixture(source).c_str());
        const CString path = dir.file(source);
        TempDir::write(path, original);
        // One thread cuts, removes, restores and lengthens the file while the other reads it
        // over and over; every read must end.
        const int status = inChild([&] {
            std::atomic<bool> done{false};
            std::thread changer([&] {
                for (unsigned i = 0; !done; ++i) {
                    switch (i % 4) {
                        case 0:
                            truncate(path, 10);
                            break;
                        case 1:
                            unlink(path);
                            break;
                        case 2:
                            TempDir::write(path, original.substr(0, original.size() / 2));
                            break;
                        default:
                            TempDir::write(path, original + std::string(70000, '\x4f'));
                            break;
                    }
                }
            });
            for (int i = 0; i < 400; ++i) {
                JVTag tag;
                tag.read(path, 1);
                JVTag().getInfo(path);
            }
            done = true;
            changer.join();
            return 0;
        });
        EXPECT_EQ(status, 0);
    }
}

TEST(TagFileSafetyTest, WritesTheUserMayNotMakeAreRefusedWithTheirReason) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.path(), 0777), 0);
    for (const char* source : kTagged) {
        SCOPED_TRACE(source);
        const std::string original = TempDir::read(fixture(source).c_str());
        const CString path = copiedFixture(dir, source);
        ASSERT_EQ(chmod(path, 0444), 0);
        {
            testsupport::AsUnprivilegedUser user;
            JVTag tag(path);
            ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError().c_str();
            tag.set("TIT2", "Refused");
            EXPECT_EQ(tag.write(), 0);
            EXPECT_NE(tag.lastError().Find("ermission"), -1) << tag.lastError().c_str();
        }
        EXPECT_EQ(TempDir::read(path), original);
        unlink(path);
    }
}

TEST(TagFileSafetyTest, AWriteThroughALinkChangesTheFileItNames) {
    TempDir dir;
    for (const char* source : kTagged) {
        SCOPED_TRACE(source);
        const CString real = copiedFixture(dir, source);
        const CString link = dir.file((std::string("link") + extensionOf(source)).c_str());
        ASSERT_EQ(symlink(real, link), 0);
        JVTag tag(link);
        tag.read(link, 1);
        tag.set("TIT2", "Through the link");
        ASSERT_EQ(tag.write(), 1) << tag.lastError().c_str();
        struct stat st {};
        ASSERT_EQ(lstat(link, &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        JVTag back;
        ASSERT_EQ(back.read(real, 1), 1);
        EXPECT_EQ(back.get("TIT2"), "Through the link");
        unlink(link);
    }
}

// A write that grows the tag enough to make a new file (a long title, a picture larger than
// the room left) keeps the file's permissions, whatever the writer's umask.
TEST(TagFileSafetyTest, AFileRewrittenWholeKeepsItsPermissions) {
    TempDir dir;
    const mode_t umaskBefore = umask(077);
    std::string png = TempDir::read(fixture("cover.png").c_str());
    for (const char* source : kTagged) {
        SCOPED_TRACE(source);
        const CString path = copiedFixture(dir, source);
        ASSERT_EQ(chmod(path, 0644), 0);
        JVTag tag(path);
        tag.read(path, 1);
        tag.set("TIT2", CString('t', 20000));
        ASSERT_EQ(tag.write(), 1) << tag.lastError().c_str();
        struct stat st {};
        ASSERT_EQ(stat(path, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << "after the title";
        JVTag art(path);
        art.set("mimetype", "image/png");
        for (int copies = 0; copies < 4; ++copies) {
            BYTE* data = reinterpret_cast<BYTE*>(png.data());
            int length = static_cast<int>(png.size());
            if (art.setArt(path, &data, &length) != 1)
                break;  // (a format that stores no picture)
            png += std::string(png.size(), '\0');  // larger each time: the room never suffices
        }
        ASSERT_EQ(stat(path, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << "after the pictures";
    }
    umask(umaskBefore);
}

TEST(TagFileSafetyTest, TwoWritersAtOnceLeaveOneOfTheirValues) {
    TempDir dir;
    for (const char* source : kTagged) {
        SCOPED_TRACE(source);
        const CString path = copiedFixture(dir, source);
        const std::string audio = testsupport::decodedAudio(path.str());
        for (int pair = 0; pair < 20; ++pair) {
            const std::string values[2] = {"First " + std::to_string(pair),
                                           "Second writer " + std::to_string(pair)};
            pid_t writers[2];
            for (int w = 0; w < 2; ++w) {
                writers[w] = fork();
                if (writers[w] == 0) {
                    alarm(20);
                    JVTag tag(path);
                    tag.read(path, 1);
                    tag.set("TIT2", values[w].c_str());
                    _exit(tag.write() == 1 ? 0 : 1);
                }
            }
            bool wrote[2] = {false, false};
            for (int w = 0; w < 2; ++w) {
                int status = 0;
                ASSERT_EQ(waitpid(writers[w], &status, 0), writers[w]);
                ASSERT_TRUE(WIFEXITED(status));
                wrote[w] = WEXITSTATUS(status) == 0;
            }
            // A writer may fail (WMA refuses a file replaced since it was opened), never both.
            ASSERT_TRUE(wrote[0] || wrote[1]);
            JVTag back;
            ASSERT_EQ(back.read(path, 1), 1) << back.lastError().c_str();
            const std::string title = back.get("TIT2").str();
            EXPECT_TRUE((wrote[0] && title == values[0]) || (wrote[1] && title == values[1]))
                << title;
        }
        EXPECT_EQ(testsupport::decodedAudio(path.str()), audio);
        struct stat st {};
        EXPECT_EQ(stat(path + ".metadata_edit", &st), -1);  // no temporary file left
    }
}

namespace {

// What another program does to the file at the moment a write checks it: put a file of its
// own there (a better rip, a sync tool's copy) or change it in place. Once per write.
struct Race {
    std::string replacement;  // the new file's bytes; "" to append to the file instead
    bool done = false;
};
Race race;

void raceWithTheWriter(const char* path) {
    if (race.done)
        return;
    race.done = true;
    if (race.replacement.empty()) {
        std::ofstream(path, std::ios::binary | std::ios::app) << "appended by another program";
        return;
    }
    TempDir::write(CString(path) + ".sync", race.replacement);
    std::rename((std::string(path) + ".sync").c_str(), path);
}

// The names in the folder that are no test files: leftovers of a write.
int leftovers(const TempDir& dir) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path().str()))
        count += entry.path().filename().string().find(".tmp-") != std::string::npos;
    return count;
}

}  // namespace

// A write reads the song, makes the new file, and replaces the name only while it still holds
// the file read: the other program's file is kept, and the write fails with the reason.
TEST(TagFileSafetyTest, AFileReplacedOrChangedWhileItIsWrittenIsKept) {
    TempDir dir;
    platform::setSameFileRaceForTests(raceWithTheWriter);
    for (const char* source : kTagged) {
        const std::string ext = extensionOf(source);
        const std::string other =
            TempDir::read(fixture(("untagged" + ext).c_str()).c_str()) + "a better rip";
        for (const bool replaced : {true, false}) {
            SCOPED_TRACE(std::string(source) + (replaced ? ", replaced" : ", changed in place"));
            const CString path = copiedFixture(dir, source);
            race = Race{replaced ? other : std::string()};
            const std::string expected =
                replaced ? other : TempDir::read(path) + "appended by another program";
            JVTag tag(path);
            tag.set("TIT2", "Lost Edit");
            EXPECT_EQ(tag.write(), 0);
            EXPECT_TRUE(race.done);
            EXPECT_NE(tag.lastError().Find("while it was written"), -1) << tag.lastError();
            EXPECT_TRUE(TempDir::read(path) == expected) << "the other program's file was lost";
            EXPECT_EQ(leftovers(dir), 0);
            unlink(path);
        }
    }
    platform::setSameFileRaceForTests(nullptr);
}
