#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PlatformLog.h"
#include "tests/support/TempDir.h"
#include "util/String.h"

namespace {

void quiet(const char*) {}

}  // namespace

TEST(StringArrayFileTest, WritesTheArchiveFormAndReadsItBack) {
    TempDir dir;
    const CString path = dir.file("Jukovant.jvdirs");
    CStringArray folders;
    folders.Add("a");
    folders.Add("bc");
    ASSERT_TRUE(String::CStringArray2File(path, folders));
    EXPECT_EQ(TempDir::read(path), std::string("\x02\x00\x01"
                                               "a\x02"
                                               "bc",
                                               7));

    CStringArray back;
    back.Add("stale");
    EXPECT_EQ(String::CStringArrayFromFile(back, path), 1);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[1], "bc");

    CStringArray empty;
    ASSERT_TRUE(String::CStringArray2File(path, empty));
    EXPECT_EQ(TempDir::read(path), std::string("\x00\x00", 2));
    EXPECT_EQ(String::CStringArrayFromFile(back, path), 1);
    EXPECT_EQ(back.GetSize(), 0);
}

TEST(StringArrayFileTest, MissingOrDamagedFilesKeepTheCallersArray) {
    TempDir dir;
    const platform::LogSink old = platform::setLogSink(quiet);
    CStringArray kept;
    kept.Add("keep me");
    EXPECT_EQ(String::CStringArrayFromFile(kept, dir.file("absent")), -1);
    TempDir::write(dir.file("cut"), std::string("\x03\x00\x01"
                                                "a\x05"
                                                "bc",
                                                7));
    EXPECT_EQ(String::CStringArrayFromFile(kept, dir.file("cut")), 0);
    TempDir::write(dir.file("empty"), "");
    EXPECT_EQ(String::CStringArrayFromFile(kept, dir.file("empty")), 0);
    ASSERT_EQ(kept.GetSize(), 1);
    EXPECT_EQ(kept[0], "keep me");
    platform::setLogSink(old);
}

TEST(StringArrayFileTest, AFailedWriteLeavesTheOldFile) {
    TempDir dir;
    const platform::LogSink old = platform::setLogSink(quiet);
    CStringArray folders;
    folders.Add("/music");
    EXPECT_FALSE(String::CStringArray2File(dir.file("no/such/folder/list"), folders));
    if (geteuid() != 0) {
        const CString path = dir.file("list");
        ASSERT_TRUE(String::CStringArray2File(path, folders));
        chmod(dir.path(), 0500);
        folders.Add("/more");
        EXPECT_FALSE(String::CStringArray2File(path, folders));
        chmod(dir.path(), 0700);
        CStringArray back;
        EXPECT_EQ(String::CStringArrayFromFile(back, path), 1);
        EXPECT_EQ(back.GetSize(), 1);
    }
    platform::setLogSink(old);
}
