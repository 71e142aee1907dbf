// The data folder a run uses: the stored one when it is a folder named by its full path, this
// system's data folder for anything else, never a place relative to the current folder.
#include "util/DataFolder.h"

#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "tests/support/TempDir.h"

TEST(DataFolderTest, OnlyAFolderByItsFullPathIsUsed) {
    TempDir home;
    const ScopedEnv data("XDG_DATA_HOME", (home.path() + "/data").c_str());
    const CString fallback = platform::defaultDataDir();
    TempDir::write(home.file("a-file"), "x");
    struct Case {
        CString stored;
        const char* problem;
    };
    const Case cases[] = {
        {home.path(), ""},
        {"", "is not a full path"},
        {"lib", "is not a full path"},
        {"./lib", "is not a full path"},
        {home.path() + "/missing", "does not exist"},
        {home.file("a-file"), "is not a folder"},
        {"/etc/passwd", "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.c_str());
        EXPECT_EQ(DataFolder::problem(c.stored), CString(c.problem));
        EXPECT_EQ(DataFolder::inUse(c.stored), *c.problem ? fallback : c.stored);
    }
}
