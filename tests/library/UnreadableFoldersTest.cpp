// The record of the folders a scan could not read.
#include "library/UnreadableFolders.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(UnreadableFoldersTest, CoversTheFoldersAndWhatLiesInThemOnly) {
    UnreadableFolders unreadable;
    unreadable.add("/music/closed", EACCES);
    unreadable.add("relative/bad", EIO);
    const struct {
        const char* path;
        bool covered;
    } cases[] = {
        {"/music/closed", true},
        {"/music/closed/a.ogg", true},
        {"/music/closed/deep/er/b.ogg", true},
        {"relative/bad/c.ogg", true},
        // A name that only starts like the folder is another folder.
        {"/music/closed2/a.ogg", false},
        {"/music/closed.ogg", false},
        {"/music", false},
        {"/music/open/closed/a.ogg", false},
        {"/relative/bad/c.ogg", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(unreadable.covers(c.path), c.covered) << c.path;

    UnreadableFolders root;
    root.add("/", EIO);
    EXPECT_TRUE(root.covers("/a.ogg"));
    EXPECT_FALSE(root.covers("relative/a.ogg"));
}

TEST(UnreadableFoldersTest, NamesEachFolderOnceWithItsFirstReason) {
    UnreadableFolders unreadable;
    unreadable.add("/m/b", EIO);
    unreadable.add("/m/a", EACCES);
    unreadable.add("/m/b", EACCES);
    EXPECT_EQ(unreadable.size(), 2);
    const CStringArray lines = unreadable.lines();
    ASSERT_EQ(lines.GetSize(), 2);
    EXPECT_EQ(lines[0], "/m/a: Permission denied");
    EXPECT_EQ(lines[1], "/m/b: Input/output error");
}

// A scan may meet a folder inside a closed one before the closed one itself (its walk fails
// first, the reading of the outer folder's file later): only the outer folder is named.
TEST(UnreadableFoldersTest, NamesTheFolderThatStopsTheWayNotThoseInside) {
    UnreadableFolders unreadable;
    unreadable.add("/m/closed/deeper", EACCES);
    unreadable.add("/m/closed/deeper/still", EACCES);
    unreadable.add("/m/closed0", EIO);
    unreadable.add("/m/closed", EACCES);
    unreadable.add("/m/closed/other", EIO);
    const CStringArray lines = unreadable.lines();
    ASSERT_EQ(lines.GetSize(), 2);
    EXPECT_EQ(lines[0], "/m/closed: Permission denied");
    EXPECT_EQ(lines[1], "/m/closed0: Input/output error");
    EXPECT_TRUE(unreadable.covers("/m/closed/deeper/c.ogg"));

    unreadable.add("/", EIO);
    ASSERT_EQ(unreadable.lines().GetSize(), 1);
    EXPECT_EQ(unreadable.lines()[0], "/: Input/output error");
}
