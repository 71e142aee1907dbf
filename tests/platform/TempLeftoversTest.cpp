// The temporary files that a killed atomic write leaves beside its target: which names count,
// and which files under such a name are removed (only this user's regular files that no writer
// holds, never a link or what it leads to).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/OwnUser.h"
#include "platform/TempLeftovers.h"
#include "tests/support/KilledWriter.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::leftoverOfKilledWrite;

bool exists(const CString& path) {
    struct stat st {};
    return lstat(path, &st) == 0;
}

}  // namespace

TEST(TempLeftoversTest, OnlyTheExactTemporaryPatternIsAName) {
    struct Case {
        const char* name;
        const char* target;  // temporaryTargetOf's answer; "" for none
    };
    const Case cases[] = {
        {"song.mp3.tmp-Ab12Cd", "song.mp3"},
        {"a b.ogg.tmp-000000", "a b.ogg"},
        {"song.mp3.tmp-Ab12C", ""},    // five
        {"song.mp3.tmp-Ab12Cde", ""},  // seven
        {"song.mp3.tmp-Ab_2Cd", ""},   // not a letter or digit
        {"song.mp3.tmp-Ab.2Cd", ""},
        {"song.mp3.TMP-Ab12Cd", ""},
        {".tmp-Ab12Cd", ""},  // no target
        {"song.mp3", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::temporaryTargetOf(c.name), c.target);
        EXPECT_EQ(platform::isTemporaryName(c.name, "song.mp3"),
                  std::string(c.target) == "song.mp3");
    }
}

// Beside song.mp3: a killed writer's leftover goes; a link under such a name, what it leads
// to, a folder, another user's file, a file a writer holds and another song's name stay.
TEST(TempLeftoversTest, OnlyThisUsersUnheldRegularFilesAreRemoved) {
    TempDir dir;
    const CString song = dir.path() + "/song.mp3";
    TempDir::write(song, "old contents");
    const CString leftover = leftoverOfKilledWrite(song);
    ASSERT_FALSE(leftover.IsEmpty());
    ASSERT_TRUE(exists(leftover));

    const CString victim = dir.path() + "/victim";
    TempDir::write(victim, "precious");
    const CString link = song + ".tmp-LINK01";
    fs::create_symlink(victim.str(), link.str());
    const CString folder = song + ".tmp-DIR001";
    fs::create_directory(folder.str());
    const CString held = song + ".tmp-HELD01";
    TempDir::write(held, "a writer's");
    const int holder = open(held, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    const CString other = dir.path() + "/other.mp3.tmp-Ab12Cd";
    TempDir::write(other, "another song's");
    const CString foreign = song + ".tmp-OTHER1";
    TempDir::write(foreign, "another user's");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(foreign, geteuid() + 1, getegid()), 0);
    } else {
        // A file cannot be given away but by root: while the cleaner looks, this user stands
        // for another one, whose leftovers these all are; none is taken. Then the file is this
        // user's again and leaves the test.
        {
            const platform::OwnUserStandIn anotherUser(geteuid() + 1);
            EXPECT_EQ(platform::removeLeftoverTemporariesOf(song), 0);
        }
        EXPECT_TRUE(exists(leftover));
        EXPECT_TRUE(exists(foreign));
        ASSERT_EQ(unlink(foreign), 0);
    }

    EXPECT_EQ(platform::removeLeftoverTemporariesOf(song), 1);
    EXPECT_FALSE(exists(leftover));
    for (const CString& kept : {link, folder, held, other, song})
        EXPECT_TRUE(exists(kept)) << kept.str();
    EXPECT_EQ(exists(foreign), geteuid() == 0);
    EXPECT_EQ(TempDir::read(victim), "precious");
    EXPECT_EQ(TempDir::read(song), "old contents");
    close(holder);
    // Released, the held file is a leftover like any other.
    EXPECT_EQ(platform::removeLeftoverTemporariesOf(song), 1);
    EXPECT_FALSE(exists(held));
}

// A writer's temporary file is its own until the rename: a cleaner running meanwhile (another
// write of the same song, a scan) leaves it, and the write ends as it would have. The next
// write of a file takes away what killed writes of it left.
TEST(TempLeftoversTest, ALiveWriteKeepsItsFileAndTheNextWriteClearsDeadOnes) {
    TempDir dir;
    const CString song = dir.path() + "/song.mp3";
    TempDir::write(song, "old contents");
    platform::AtomicFile live(song);
    ASSERT_TRUE(live.openWritable());
    ASSERT_TRUE(live.write("live contents"));
    EXPECT_EQ(platform::removeLeftoverTemporariesOf(song), 0);
    ASSERT_TRUE(live.prepare());
    EXPECT_EQ(platform::removeLeftoverTemporariesOf(song), 0);
    ASSERT_TRUE(live.commit());
    EXPECT_EQ(TempDir::read(song), "live contents");

    // (A second killed writer would take the first one's leftover away as it starts.)
    const CString first = leftoverOfKilledWrite(song);
    const CString second = song + ".tmp-Second";
    TempDir::write(second, "another killed write");
    ASSERT_TRUE(exists(first) && exists(second));
    platform::AtomicFile next(song);
    ASSERT_TRUE(next.openWritable());
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
    ASSERT_TRUE(next.write("next contents") && next.commit());
    EXPECT_EQ(TempDir::read(song), "next contents");
    int left = 0;
    for (const auto& entry : fs::directory_iterator(dir.path().str()))
        left += entry.path().filename() != "song.mp3";
    EXPECT_EQ(left, 0);
}
