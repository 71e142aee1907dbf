#include "util/FileUtil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace {

std::string joined(const CStringArray& a) {
    std::string out;
    for (int i = 0; i < a.GetSize(); ++i) out += (i ? "|" : "") + a[i].str();
    return out;
}

CStringArray arrayOf(std::initializer_list<const char*> items) {
    CStringArray a;
    for (const char* item : items) a.Add(item);
    return a;
}

// Switches the working folder for a scope.
class ScopedCwd {
public:
    explicit ScopedCwd(const CString& folder) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder.str());
    }
    ~ScopedCwd() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

}  // namespace

TEST(FileUtilTest, BaseNameAndDirName) {
    struct Case {
        const char* path;
        const char* base;
        const char* dir;
    } cases[] = {
        {"/dir1/dir2/filename", "filename", "/dir1/dir2"},
        {"filename", "filename", ""},
        {"/filename", "filename", "/"},
        {"", "", ""},
        {"/", "", "/"},
        {"/dir1/dir2/", "", "/dir1/dir2"},
        {"dir/file.txt", "file.txt", "dir"},
        {"//server/share", "share", "//server"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileUtil::BaseName(c.path), c.base) << c.path;
        EXPECT_EQ(FileUtil::DirName(c.path), c.dir) << c.path;
    }
}

TEST(FileUtilTest, ParentDirNeverMakesAnAbsolutePathRelative) {
    struct Case {
        const char* path;
        const char* parent;
    } cases[] = {
        {"/qvd/music", "/qvd"},
        {"/qvd/", "/"},
        {"/qvd", "/"},
        {"/", "/"},
        {"//", "/"},
        {"/music/rock//", "/music"},
        {"/a/b/c", "/a/b"},
        {"music/rock", "music"},
        {"music/rock/", "music"},
        {"music", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FileUtil::ParentDir(c.path), c.parent) << c.path;
}

TEST(FileUtilTest, IsParentPathComparesWholeComponentsExactly) {
    const CString path = "/qvd/musictests/Trellis";
    struct Case {
        const char* partial;
        BOOL expected;
    } cases[] = {
        {"/qvd/music", FALSE},  // only the start of a component
        {"/qvd/musictests/Trellis", TRUE},
        {"/qvd/musictests/Trellis/", TRUE},
        {"/qvd/musictests", TRUE},
        {"/qvd/musictests///", TRUE},
        {"/qvd", TRUE},
        {"/", TRUE},
        {"", TRUE},
        {"/qvd/musictests/Trellis/live", FALSE},
        {"/qvd/MusicTests", FALSE},  // Linux file names differ by case
        {"/QVD", FALSE},
        {"qvd", FALSE},  // relative, not the same folder
        {"/other", FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileUtil::IsParentPath(path, c.partial), c.expected) << c.partial;
    }
    EXPECT_TRUE(FileUtil::IsParentPath("/", "/"));
    EXPECT_TRUE(FileUtil::IsParentPath("music/rock", "music"));
    EXPECT_FALSE(FileUtil::IsParentPath("music/rock", "/"));
    EXPECT_FALSE(FileUtil::IsParentPath("/qvd", "/qvd/more"));
}

TEST(FileUtilTest, RemoveSubDirsKeepsTopFoldersSorted) {
    CStringArray folders =
        arrayOf({"/qvd/one", "/qvd/one", "/qvd/one", "/qvd/one/two", "/qvd/one/two/three",
                 "/qvd/two", "/qvd/two", "/qvd/two", "/qvd/two/two", "/qvd/two/two/three",
                 "/qvd/one", "/qvd/onetwo", "/qvd/onetwothree", "/qvd/onetwothree/four/five"});
    FileUtil::RemoveSubDirs(folders);
    EXPECT_EQ(joined(folders), "/qvd/one|/qvd/onetwo|/qvd/onetwothree|/qvd/two");

    CStringArray network = arrayOf({"//server/share/music/rock", "//server/share/music"});
    FileUtil::RemoveSubDirs(network);
    EXPECT_EQ(joined(network), "//server/share/music");

    CStringArray mixed = arrayOf({"", "/b", "", "/Music/rock", "/music", "/a/x", "/a/x/"});
    FileUtil::RemoveSubDirs(mixed);
    EXPECT_EQ(joined(mixed), "/Music/rock|/a/x|/b|/music");

    CStringArray withRoot = arrayOf({"/music", "/", "relative/x", "relative"});
    FileUtil::RemoveSubDirs(withRoot);
    EXPECT_EQ(joined(withRoot), "/|relative");

    CStringArray empty;
    FileUtil::RemoveSubDirs(empty);
    EXPECT_EQ(empty.GetSize(), 0);
}

TEST(FileUtilTest, MkDirsCreatesEveryFolderAndAlwaysSucceeds) {
    TempDir dir;
    EXPECT_TRUE(FileUtil::MkDirs(dir.file("tmp/xyz/xyz2")));
    EXPECT_TRUE(FileUtil::IsDirectory(dir.file("tmp/xyz/xyz2")));
    EXPECT_TRUE(FileUtil::MkDirs(dir.file("tmp/xyz/xyz2/")));  // all there already
    EXPECT_TRUE(FileUtil::MkDirs(dir.file("a//b/")));
    EXPECT_TRUE(FileUtil::IsDirectory(dir.file("a/b")));

    TempDir::write(dir.file("file"), "x");
    EXPECT_TRUE(FileUtil::MkDirs(dir.file("file/sub")));  // cannot be made, still TRUE
    EXPECT_FALSE(FileUtil::Exists(dir.file("file/sub")));
    EXPECT_EQ(TempDir::read(dir.file("file")), "x");

    // Without drive letters the first part of a relative path is a folder to make as well.
    ScopedCwd cwd(dir.path());
    EXPECT_TRUE(FileUtil::MkDirs("rel/sub"));
    EXPECT_TRUE(FileUtil::IsDirectory(dir.file("rel/sub")));
}

TEST(FileUtilTest, ExistsIsDirectoryIsWritable) {
    TempDir dir;
    const CString file = dir.file("song.mp3");
    TempDir::write(file, "data");
    ASSERT_EQ(mkdir(dir.file(".hidden"), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("readonly"), 0500), 0);

    EXPECT_TRUE(FileUtil::Exists(file));
    EXPECT_TRUE(FileUtil::Exists(dir.path()));
    EXPECT_FALSE(FileUtil::Exists(dir.file("missing")));
    EXPECT_FALSE(FileUtil::Exists(""));

    EXPECT_TRUE(FileUtil::IsDirectory(dir.file(".hidden")));
    EXPECT_TRUE(FileUtil::IsDirectory(dir.file("readonly")));
    EXPECT_FALSE(FileUtil::IsDirectory(file));
    EXPECT_FALSE(FileUtil::IsDirectory(dir.file("missing")));

    EXPECT_TRUE(FileUtil::IsWritable(file));
    EXPECT_EQ(TempDir::read(file), "data");  // neither truncated nor changed
    EXPECT_FALSE(FileUtil::IsWritable(dir.file("missing")));
    EXPECT_FALSE(FileUtil::Exists(dir.file("missing")));  // and not created
    EXPECT_FALSE(FileUtil::IsWritable(dir.path()));
    // Read-only for everybody; root writes anywhere, so the check runs as a user.
    chmod(dir.path(), 0755);
    const CString open = dir.file("open");
    TempDir::write(open, "data");
    chmod(open, 0666);
    chmod(file, 0444);
    {
        testsupport::AsUnprivilegedUser user;
        EXPECT_FALSE(FileUtil::IsWritable(file));
        EXPECT_TRUE(FileUtil::IsWritable(open));
    }
    chmod(dir.path(), 0700);
}

TEST(FileUtilTest, MoveReplacesTheTargetOrLeavesBothFiles) {
    TempDir dir;
    const CString src = dir.file("Last.m3u");
    const CString dst = dir.file("Previous.m3u");
    TempDir::write(src, "new");
    TempDir::write(dst, "old");

    EXPECT_EQ(FileUtil::Move(src, dir.file("no/such/folder/x")), -1);
    EXPECT_EQ(TempDir::read(src), "new");

    EXPECT_EQ(FileUtil::Move(dir.file("missing"), dst), -1);
    EXPECT_EQ(TempDir::read(dst), "old");

    ASSERT_EQ(mkdir(dir.file("folder"), 0700), 0);
    EXPECT_EQ(FileUtil::Move(src, dir.file("folder")), -1);
    EXPECT_EQ(TempDir::read(src), "new");
    EXPECT_TRUE(FileUtil::IsDirectory(dir.file("folder")));

    EXPECT_EQ(FileUtil::Move(src, src), 0);  // onto itself: nothing lost
    EXPECT_EQ(TempDir::read(src), "new");

    EXPECT_EQ(FileUtil::Move(src, dst), 0);
    EXPECT_FALSE(FileUtil::Exists(src));
    EXPECT_EQ(TempDir::read(dst), "new");
}

TEST(FileUtilTest, MoveAcrossFileSystemsKeepsContentModeAndTime) {
    TempDir dir;
    const std::string elsewhere = TempDir::onAnotherFileSystem(dir.path());
    if (elsewhere.empty())
        GTEST_SKIP() << "the machine has no second file system this user may write";
    const TempDir other(elsewhere);
    const CString src = other.file("song");
    const std::string content(200000, 'q');
    TempDir::write(src, content);
    chmod(src, 0640);
    const struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
    utimensat(AT_FDCWD, src, times, 0);

    const CString dst = dir.file("moved");
    TempDir::write(dst, "old");
    EXPECT_EQ(FileUtil::Move(src, dst), 0);
    EXPECT_FALSE(FileUtil::Exists(src));
    EXPECT_EQ(TempDir::read(dst), content);
    struct stat moved {};
    ASSERT_EQ(stat(dst, &moved), 0);
    EXPECT_EQ(moved.st_mode & 07777, 0640u);
    EXPECT_EQ(moved.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().str()),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file left behind
}

TEST(FileUtilTest, DeleteRemovesFilesOnly) {
    TempDir dir;
    TempDir::write(dir.file("f"), "x");
    ASSERT_EQ(mkdir(dir.file("d"), 0700), 0);
    EXPECT_EQ(FileUtil::Delete(dir.file("f")), 0);
    EXPECT_FALSE(FileUtil::Exists(dir.file("f")));
    EXPECT_EQ(FileUtil::Delete(dir.file("f")), -1);
    EXPECT_EQ(FileUtil::Delete(dir.file("d")), -1);
    EXPECT_TRUE(FileUtil::IsDirectory(dir.file("d")));
}

TEST(FileUtilTest, StringToFileAndBack) {
    TempDir dir;
    const CString path = dir.file("FileUtilTest");
    EXPECT_TRUE(FileUtil::StringToFile("123", path));
    EXPECT_EQ(FileUtil::FileToString(path), "123");

    EXPECT_TRUE(FileUtil::StringToFile("1", path));  // shorter text: nothing of the old left
    EXPECT_EQ(TempDir::read(path), "1");
    EXPECT_TRUE(FileUtil::StringToFile("", path));
    EXPECT_TRUE(FileUtil::Exists(path));
    EXPECT_EQ(FileUtil::FileToString(path), "");

    TempDir::write(path, std::string("ab\0cd", 5));
    EXPECT_EQ(FileUtil::FileToString(path), "ab");

    const CString missing = dir.file("x.txt");
    EXPECT_EQ(FileUtil::FileToString(missing), "Unable to read " + missing + "\r\n");
    EXPECT_EQ(FileUtil::FileToString(dir.path()), "Unable to read " + dir.path() + "\r\n");
    EXPECT_FALSE(FileUtil::StringToFile("x", dir.file("no/such/folder/f")));
}

TEST(FileUtilTest, AFailedWriteLeavesTheOldFile) {
    TempDir dir;
    const CString path = dir.file("list");
    ASSERT_TRUE(FileUtil::StringToFile("kept", path));
    // A folder nobody may write into; root writes anywhere, so the writes run as a user.
    chmod(dir.path(), 0555);
    {
        testsupport::AsUnprivilegedUser user;
        EXPECT_FALSE(FileUtil::StringToFile("lost?", path));
        EXPECT_EQ(FileUtil::BufferToFile("lost?", 5, path), 0);
    }
    chmod(dir.path(), 0700);
    EXPECT_EQ(TempDir::read(path), "kept");
}

TEST(FileUtilTest, BufferToFileAndFileToBuffer) {
    TempDir dir;
    const CString path = dir.file("cover.jpg");
    const char picture[] = "\xff\xd8\x00\x01picture";
    const unsigned size = sizeof picture - 1;
    EXPECT_EQ(FileUtil::BufferToFile(picture, size, path), 1);

    DWORD length = 12345;
    EXPECT_EQ(FileUtil::FileToBuffer(nullptr, length, path), 1);
    EXPECT_EQ(length, size);

    std::string buffer(length, '?');
    EXPECT_EQ(FileUtil::FileToBuffer(buffer.data(), length, path), 1);
    EXPECT_EQ(length, size);
    EXPECT_EQ(buffer, std::string(picture, size));

    DWORD untouched = 77;
    EXPECT_EQ(FileUtil::FileToBuffer(nullptr, untouched, dir.file("missing")), 0);
    EXPECT_EQ(untouched, 77u);

    EXPECT_EQ(FileUtil::BufferToFile(nullptr, 0, dir.file("empty")), 1);
    DWORD zero = 5;
    char one = 'z';
    EXPECT_EQ(FileUtil::FileToBuffer(&one, zero, dir.file("empty")), 1);
    EXPECT_EQ(zero, 0u);
    EXPECT_EQ(one, 'z');
    EXPECT_EQ(FileUtil::BufferToFile(nullptr, 3, dir.file("bad")), 0);
}

TEST(FileUtilTest, FileToBufferNeverWritesPastTheCallersBuffer) {
    TempDir dir;
    const CString path = dir.file("grows.png");
    TempDir::write(path, "1234");
    DWORD length = 0;
    ASSERT_EQ(FileUtil::FileToBuffer(nullptr, length, path), 1);
    ASSERT_EQ(length, 4u);

    TempDir::write(path, "123456789");  // the file grew between the two calls
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(FileUtil::FileToBuffer(buffer, length, path), 0);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(std::string(buffer + 4, 4), "####");

    TempDir::write(path, "12");  // and shrank: what is there is read
    EXPECT_EQ(FileUtil::FileToBuffer(buffer, length, path), 1);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(std::string(buffer, 2), "12");
}

TEST(FileUtilTest, GetStatus) {
    TempDir dir;
    const CString path = dir.file("Jukovant.jvlastsearch");
    TempDir::write(path, "abc");
    const struct timespec times[2] = {{1200000000, 0}, {1300000000, 0}};
    utimensat(AT_FDCWD, path, times, 0);

    CFileStatus status;
    EXPECT_TRUE(FileUtil::GetStatus(status, path));
    EXPECT_EQ(status.m_size, 3u);
    EXPECT_EQ(status.m_mtime.GetTime(), 1300000000);

    status.m_szFullName = "kept";
    EXPECT_FALSE(FileUtil::GetStatus(status, dir.file("missing")));
    EXPECT_EQ(status.m_mtime.GetTime(), 0);
    EXPECT_EQ(status.m_ctime.GetTime(), 0);
    EXPECT_EQ(status.m_atime.GetTime(), 0);
    EXPECT_EQ(status.m_size, 0u);
    EXPECT_EQ(status.m_attribute, 0);
    EXPECT_EQ(status.m_szFullName, "kept");
}
