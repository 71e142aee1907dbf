#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>

#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "util/String.h"

using testsupport::LogCapture;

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
    LogCapture log;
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
    // A missing file is no failure; each damaged one is reported.
    EXPECT_EQ(log.linesStarting("cannot read string list").size(), 2u) << log.text();
}

TEST(StringArrayFileTest, AFailedWriteLeavesTheOldFile) {
    TempDir dir;
    LogCapture log;
    CStringArray folders;
    folders.Add("/music");
    EXPECT_FALSE(String::CStringArray2File(dir.file("no/such/folder/list"), folders));

    // A folder nobody may write into; root writes anywhere, so the write runs as a user.
    ASSERT_EQ(chmod(dir.path(), 0755), 0);
    const CString folder = dir.file("lists");
    ASSERT_EQ(mkdir(folder, 0755), 0);
    const CString path = folder + "/list";
    ASSERT_TRUE(String::CStringArray2File(path, folders));
    const std::string written = TempDir::read(path);
    ASSERT_EQ(chmod(folder, 0555), 0);
    folders.Add("/more");
    {
        testsupport::AsUnprivilegedUser user;
        EXPECT_FALSE(String::CStringArray2File(path, folders));
    }
    ASSERT_EQ(chmod(folder, 0755), 0);
    EXPECT_EQ(TempDir::read(path), written);
    CStringArray back;
    EXPECT_EQ(String::CStringArrayFromFile(back, path), 1);
    ASSERT_EQ(back.GetSize(), 1);
    EXPECT_EQ(back[0], "/music");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.str()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left beside the list";
    // Both failures are reported with their reason.
    EXPECT_EQ(log.linesStarting("cannot create a temporary file").size(), 2u) << log.text();
    EXPECT_TRUE(log.has("cannot create a temporary file for " + path.str() + ": Permission denied"))
        << log.text();
}
