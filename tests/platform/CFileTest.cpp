#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/CFile.h"
#include "platform/CFileFind.h"
#include "platform/Paths.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

TEST(CFileTest, OpenModesReadWriteSeek) {
    TempDir dir;
    const CString path = dir.file("f.bin");
    CFile f;
    EXPECT_FALSE(f.Open(path, CFile::modeRead));
    EXPECT_NE(f.GetError().Find("No such file"), -1);
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone));
    ASSERT_TRUE(f.Write("hello world", 11));
    EXPECT_EQ(f.GetLength(), 11);
    f.SeekToBegin();
    char buf[32] = {};
    EXPECT_EQ(f.Read(buf, 5), 5u);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(f.SeekToEnd(), 11);
    EXPECT_EQ(f.Read(buf, 5), 0u);
    f.Close();

    // modeNoTruncate keeps, modeCreate alone empties.
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    EXPECT_EQ(f.GetLength(), 11);
    f.Close();
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(f.GetLength(), 0);
    EXPECT_EQ(f.GetFileName(), "f.bin");
    f.Close();

    EXPECT_FALSE(f.Open(dir.path(), CFile::modeRead));  // a folder is not a file

    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(path, status));
    EXPECT_EQ(status.m_size, 0u);
    EXPECT_EQ(status.m_attribute & CFile::directory, 0);
    ASSERT_TRUE(CFile::GetStatus(dir.path(), status));
    EXPECT_NE(status.m_attribute & CFile::directory, 0);
    EXPECT_TRUE(CFile::Rename(path, dir.file("g.bin")));
    EXPECT_TRUE(CFile::Remove(dir.file("g.bin")));
    EXPECT_FALSE(CFile::Remove(dir.file("g.bin")));
}

TEST(AtomicFileTest, ReplacesTheWholeFileOrNothing) {
    TempDir dir;
    const CString path = dir.file("list");
    TempDir::write(path, "old contents");
    chmod(path, 0640);
    ASSERT_TRUE(platform::writeFileAtomically(path, "new"));
    EXPECT_EQ(TempDir::read(path), "new");
    struct stat st {};
    stat(path, &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions survive

    {
        platform::AtomicFile abandoned(path);
        ASSERT_TRUE(abandoned.open());
        ASSERT_TRUE(abandoned.write("half of a"));
        // no commit: as if the program died or the disk filled up before the end
    }
    EXPECT_EQ(TempDir::read(path), "new");

    CFileFind finder;
    BOOL more = finder.FindFile(dir.file("*"));
    std::vector<std::string> names;
    while (more) {
        more = finder.FindNextFile();
        if (!finder.IsDots())
            names.push_back(finder.GetFileName().str());
    }
    EXPECT_EQ(names, std::vector<std::string>{"list"});  // no temporary file left behind
}

TEST(AtomicFileTest, FailsCleanlyWhereItCannotWrite) {
    TempDir dir;
    CString error;
    EXPECT_FALSE(platform::writeFileAtomically(dir.file("missing/folder/x"), "data", &error));
    EXPECT_NE(error.Find("cannot create a temporary file"), -1);
    // A folder nobody may write into; root writes anywhere, so the write runs as a user.
    chmod(dir.path(), 0755);
    const CString locked = dir.file("locked");
    mkdir(locked, 0555);
    {
        testsupport::AsUnprivilegedUser user;
        EXPECT_FALSE(platform::writeFileAtomically(locked + "/x", "data", &error));
    }
    EXPECT_NE(error.Find("cannot create a temporary file"), -1);
    chmod(dir.path(), 0700);
}

TEST(AtomicFileTest, ReportsAFullDisk) {
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    // Writes to /dev/full fail with ENOSPC; the temporary file for it cannot be made, and
    // a plain CFile write reports the failure instead of pretending.
    CFile full;
    ASSERT_TRUE(full.Open("/dev/full", CFile::modeWrite));
    EXPECT_FALSE(full.Write("x", 1));
    EXPECT_NE(full.GetError().Find("No space"), -1);
}

namespace {

std::vector<std::string> namesIn(const CString& folder) {
    std::vector<std::string> names;
    CFileFind finder;
    for (BOOL more = finder.FindFile(folder + "/*"); more;) {
        more = finder.FindNextFile();
        if (!finder.IsDots())
            names.push_back(finder.GetFileName().str());
    }
    return names;
}

}  // namespace

// A kept copy replaces its target as a whole, a link planted there set aside (never written
// through), and leaves the source as it is; a source that is a link or missing is refused
// with the target untouched. Nothing temporary stays.
TEST(AtomicFileTest, ACopyReplacesItsTargetWholeAndKeepsTheSource) {
    TempDir dir;
    const CString from = dir.file("Last.m3u");
    const CString to = dir.file("Previous.m3u");
    const CString victim = dir.file("victim");
    TempDir::write(from, "/m/a.ogg\r\n");
    TempDir::write(victim, "precious");
    ASSERT_EQ(symlink(victim, to), 0);
    CString error;
    ASSERT_TRUE(platform::copyFileAtomically(from, to, error)) << error;
    EXPECT_EQ(TempDir::read(to), "/m/a.ogg\r\n");
    EXPECT_EQ(TempDir::read(from), "/m/a.ogg\r\n");
    EXPECT_EQ(TempDir::read(victim), "precious");
    struct stat st {};
    ASSERT_EQ(lstat(to, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    const CString link = dir.file("link.m3u");
    ASSERT_EQ(symlink(victim, link), 0);
    for (const CString& source : {link, dir.file("missing.m3u")}) {
        SCOPED_TRACE(source.str());
        EXPECT_FALSE(platform::copyFileAtomically(source, to, error));
        EXPECT_NE(error.Find(source), -1) << error;
        EXPECT_EQ(TempDir::read(to), "/m/a.ogg\r\n");
    }
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"Last.m3u", "Previous.m3u", "Previous.m3u.link-set-aside",
                                        "link.m3u", "victim"}));
}

// Where no hard link can be made (here: the target on another file system), the kept file
// is a copy written whole.
TEST(AtomicFileTest, ACopyWithoutHardLinksIsWrittenWhole) {
    TempDir dir;
    const CString from = dir.file("Last.m3u");
    TempDir::write(from, "/m/a.ogg\r\n");
    const std::string elsewhere = TempDir::onAnotherFileSystem(dir.path());
    if (elsewhere.empty())
        GTEST_SKIP() << "the machine has no second file system this user may write";
    const TempDir other(elsewhere);
    const CString to = other.file("Previous.m3u");
    TempDir::write(to, "older");
    CString error;
    EXPECT_TRUE(platform::copyFileAtomically(from, to, error)) << error;
    EXPECT_EQ(TempDir::read(to), "/m/a.ogg\r\n");
    EXPECT_EQ(namesIn(other.path()), std::vector<std::string>{"Previous.m3u"});
}

TEST(CFileFindTest, ListsInByteOrderAndNeverTreatsLinksAsFolders) {
    TempDir dir;
    for (const char* name : {"b.mp3", "B.ogg", "a.flac", "\xC3\xA9.wma", ".hidden"}) {
        TempDir::write(dir.file(name), name);
    }
    mkdir(dir.file("sub"), 0755);
    symlink(dir.path(), dir.file("loop"));

    CFileFind finder;
    BOOL more = finder.FindFile(dir.path() + "/*.*");
    std::vector<std::string> seen;
    while (more) {
        more = finder.FindNextFile();
        std::string line = finder.GetFileName().str();
        if (finder.IsDots())
            continue;
        if (finder.IsDirectory())
            line += "/";
        if (finder.IsSymbolicLink())
            line += "@";
        if (finder.IsHidden())
            line += "~";
        seen.push_back(line);
        EXPECT_EQ(finder.GetFilePath(), dir.path() + "/" + finder.GetFileName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{".hidden~", "B.ogg", "a.flac", "b.mp3", "loop@",
                                              "sub/", "\xC3\xA9.wma"}));

    EXPECT_TRUE(finder.FindFile(dir.file("*.mp3")));
    EXPECT_FALSE(finder.FindNextFile());  // the only match is also the last
    EXPECT_EQ(finder.GetFileTitle(), "b");
    EXPECT_EQ(finder.GetLength(), 5u);
    EXPECT_TRUE(finder.FindFile(dir.file("a.flac")));  // a plain name finds that file
    finder.FindNextFile();
    EXPECT_EQ(finder.GetFileName(), "a.flac");
    EXPECT_FALSE(finder.FindFile(dir.file("nothing*")));
    EXPECT_FALSE(finder.FindFile(dir.file("absent")));
    EXPECT_FALSE(finder.FindFile("/no/such/folder/*"));
}

TEST(PathsTest, ConfigFolderFollowsTheEnvironment) {
    {
        ScopedEnv a("JUKOVANT_CONFIG_DIR", "/tmp/jv-conf");
        EXPECT_EQ(platform::configDir(), "/tmp/jv-conf");
        EXPECT_EQ(platform::registryFilePath(), "/tmp/jv-conf/registry");
    }
    ScopedEnv none("JUKOVANT_CONFIG_DIR", nullptr);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/x");
        EXPECT_EQ(platform::configDir(), "/x/jukovant");
    }
    ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(platform::configDir(), "/home/u/.config/jukovant");
    ScopedEnv noData("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(platform::defaultDataDir(), "/home/u/.local/share/jukovant");
    EXPECT_FALSE(platform::executableDir().IsEmpty());
}
