// The program's own files in a folder that another user can write to: a symbolic link that user
// plants at such a file's name is set aside, never written through, and every writer of the
// platform layer makes the program's own private file in its place and says so in the log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/CFile.h"
#include "platform/FileOpen.h"
#include "platform/LinkAside.h"
#include "platform/PlatformLog.h"
#include "tests/support/FifoGuard.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PlantedLinks.h"
#include "tests/support/TempDir.h"

namespace {

std::string platformLog;

void keepLine(const char* line) {
    platformLog += line;
    platformLog += '\n';
}

struct stat statOf(const CString& path) {
    struct stat st {};
    lstat(path, &st);
    return st;
}

std::string linkText(const CString& path) {
    char text[4096];
    const ssize_t n = readlink(path, text, sizeof text);
    return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
}

// Each writer puts "ours\n" at path and tells whether it succeeded.
struct Writer {
    const char* name;
    std::function<bool(const CString& path, const TempDir& scratch)> write;
};

const Writer kWriters[] = {
    {"writeFileAtomically",
     [](const CString& path, const TempDir&) {
         CString error;
         return platform::writeFileAtomically(path, "ours\n", &error);
     }},
    {"openOwnFile",
     [](const CString& path, const TempDir&) {
         CString error;
         const int fd = platform::openOwnFile(path, O_WRONLY | O_CREAT | O_APPEND, error);
         if (fd < 0)
             return false;
         const bool written = ::write(fd, "ours\n", 5) == 5;
         ::close(fd);
         return written;
     }},
    {"CFile modePrivate",
     [](const CString& path, const TempDir&) {
         CFile file;
         return file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                                    CFile::modePrivate) &&
                file.Write("ours\n", 5);
     }},
    {"copyFileAtomically",
     [](const CString& path, const TempDir& scratch) {
         const CString from = scratch.file("Last.m3u");
         TempDir::write(from, "ours\n");
         chmod(from, 0600);
         CString error;
         return platform::copyFileAtomically(from, path, error);
     }},
    {"renameOverOwnFile",
     [](const CString& path, const TempDir& scratch) {
         const CString from = scratch.file("marker.new");
         TempDir::write(from, "ours\n");
         chmod(from, 0600);
         return platform::renameOverOwnFile(from, path);
     }},
};

class LinkAsideTest : public ::testing::Test {
protected:
    LinkAsideTest() : oldSink_(platform::setLogSink(keepLine)), oldMask_(umask(0)) {
        platformLog.clear();
    }
    ~LinkAsideTest() override {
        umask(oldMask_);
        platform::setLogSink(oldSink_);
    }

    TempDir shared_;     // the folder another user can write to
    TempDir elsewhere_;  // that user's choice of target
    platform::LogSink oldSink_;
    mode_t oldMask_;
};

}  // namespace

// A link to a private file of someone else, to a device and to nothing: each writer sets it
// aside under its own name, leaves what it led to as it was, makes a regular file of its own,
// 0600 whatever the umask (here none), and reports the link with its target.
TEST_F(LinkAsideTest, EveryWriterSetsAPlantedLinkAsideAndMakesItsOwnPrivateFile) {
    const testsupport::PlantedLinks links(elsewhere_.path());
    for (const Writer& writer : kWriters) {
        for (const testsupport::LinkTarget& target : links.targets()) {
            SCOPED_TRACE(std::string(writer.name) + ", link to a " + target.kind);
            TempDir scratch;
            const CString path = shared_.file("Jukovant.jvdevs");
            testsupport::PlantedLinks::plant(path, target);
            platformLog.clear();
            EXPECT_TRUE(writer.write(path, scratch));
            testsupport::PlantedLinks::expectSetAside(path, target, platformLog);
            EXPECT_EQ(TempDir::read(path), "ours\n");
        }
    }
    links.expectTargetsUntouched();
}

// Only a symbolic link is moved. Where the set-aside name is a folder, the link is removed
// instead, the folder left alone; a regular file, a folder and a missing name stay untouched.
TEST_F(LinkAsideTest, OnlyALinkIsMovedAndAFolderInTheWayMakesItGo) {
    const CString secret = elsewhere_.file("secret");
    TempDir::write(secret, "kept");
    const CString path = shared_.file("Jukovant.log");
    ASSERT_EQ(symlink(secret, path), 0);
    const CString aside = path + platform::kLinkAsideSuffix;
    ASSERT_EQ(mkdir(aside, 0700), 0);
    TempDir::write(aside + "/inside", "x");
    CString report;
    EXPECT_EQ(platform::setAsideLink(path, report), platform::LinkAside::kRemoved);
    EXPECT_NE(access(path, F_OK), 0);
    EXPECT_EQ(TempDir::read(aside + "/inside"), "x");
    EXPECT_EQ(TempDir::read(secret), "kept");
    EXPECT_NE(report.Find(path + " was a symbolic link to " + secret), -1) << report;
    EXPECT_NE(report.Find("the link is removed"), -1) << report;

    const CString file = shared_.file("Jukovant.jv");
    TempDir::write(file, "library");
    for (const CString& other : {file, shared_.path(), shared_.file("missing")}) {
        SCOPED_TRACE(other.str());
        report.Empty();
        EXPECT_EQ(platform::setAsideLink(other, report), platform::LinkAside::kNone);
        EXPECT_EQ(report, "");
    }
    EXPECT_EQ(TempDir::read(file), "library");
    EXPECT_NE(access(file + platform::kLinkAsideSuffix, F_OK), 0);
}

// What is no regular file is refused by the open that writes, without waiting on a FIFO.
TEST_F(LinkAsideTest, AnOwnFileOpenRefusesWhatIsNoRegularFile) {
    const CString fifo = shared_.file("Jukovant.log");
    FifoGuard guard(fifo.str());
    ASSERT_TRUE(guard.made());
    for (const CString& path : {fifo, shared_.path()}) {
        SCOPED_TRACE(path.str());
        CString error;
        errno = 0;
        EXPECT_LT(platform::openOwnFile(path, O_RDWR | O_CREAT, error), 0);
        EXPECT_EQ(errno, path == fifo ? EINVAL : EISDIR);
        EXPECT_NE(error.Find(path), -1) << error;
    }
    EXPECT_FALSE(guard.rescued()) << "the open waited for a reader";
}

// A new file of the program's own is 0600 whatever the umask; a file replaced keeps its
// permissions; a file where the user says gets the usual ones; an explicit mode wins.
TEST_F(LinkAsideTest, PermissionsOfTheFilesMade) {
    struct Case {
        const char* name;
        platform::FileOwner owner;
        mode_t before;  // 0: no file there
        int setMode;    // -1: none
        mode_t expected;
    };
    const Case cases[] = {
        {"own, new", platform::FileOwner::kProgram, 0, -1, 0600},
        {"own, replaced", platform::FileOwner::kProgram, 0644, -1, 0644},
        {"user's, new", platform::FileOwner::kUser, 0, -1, 0644},
        {"user's, replaced", platform::FileOwner::kUser, 0640, -1, 0640},
        {"explicit", platform::FileOwner::kProgram, 0644, 0600, 0600},
    };
    umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = shared_.file("file");
        unlink(path);
        if (c.before != 0) {
            TempDir::write(path, "old");
            ASSERT_EQ(chmod(path, c.before), 0);
        }
        platform::AtomicFile file(path, c.owner);
        if (c.setMode >= 0)
            file.setMode(static_cast<mode_t>(c.setMode));
        ASSERT_TRUE(file.open() && file.write("new") && file.commit()) << file.error();
        EXPECT_EQ(statOf(path).st_mode & 07777, c.expected);
    }
}

// A link that cannot be moved: in a folder with the sticky bit it belongs to its maker, and no
// other user may move it (root may move any link, so there the writers run as an ordinary
// user); in a folder the user may not write, not even its maker may. The writers then fail
// with the reason, the link and its target stay as they were, and nothing is written through
// it.
TEST_F(LinkAsideTest, ALinkThatCannotBeMovedIsNeverWrittenThrough) {
    const bool root = geteuid() == 0;
    ASSERT_EQ(chmod(shared_.path(), 0755), 0);
    ASSERT_EQ(chmod(elsewhere_.path(), 0755), 0);
    const CString folder = shared_.file("folder");
    ASSERT_EQ(mkdir(folder, 0755), 0);
    const CString victim = elsewhere_.file("victim");
    TempDir::write(victim, "precious\n");
    ASSERT_EQ(chmod(victim, 0666), 0);
    const CString path = folder + "/Jukovant.log";
    ASSERT_EQ(symlink(victim, path), 0);
    ASSERT_EQ(chmod(folder, root ? 01777 : 0555), 0);
    {
        testsupport::AsUnprivilegedUser user;
        CString error;
        errno = 0;
        EXPECT_LT(platform::openOwnFile(path, O_RDWR | O_CREAT | O_APPEND, error), 0);
        EXPECT_EQ(errno, ELOOP);
        EXPECT_EQ(error, path + " is a symbolic link");
        EXPECT_FALSE(platform::writeFileAtomically(path, "ours\n", &error));
        EXPECT_NE(error.Find(path), -1) << error;
        CFile file;
        EXPECT_FALSE(file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::modePrivate));
    }
    EXPECT_EQ(linkText(path), victim.str());
    EXPECT_EQ(TempDir::read(victim), "precious\n");
    EXPECT_NE(platformLog.find(path.str() + " is a symbolic link to " + victim.str() +
                               ", not a file of the program's own, and cannot be set aside"),
              std::string::npos)
        << platformLog;
    chmod(folder, 0755);
    chmod(shared_.path(), 0700);
    chmod(elsewhere_.path(), 0700);
}
