#include "platform/PathName.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

using platform::baseName;
using platform::joinPath;
using platform::parentFolder;

TEST(PathNameTest, PartsOfAPath) {
    struct Case {
        const char* path;
        const char* parent;
        const char* base;
    };
    const Case cases[] = {
        {"/music/rock/song.ogg", "/music/rock", "song.ogg"},
        {"/music", "/", "music"},
        {"/", "/", ""},
        {"song.ogg", "", "song.ogg"},
        {"rock/", "rock", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(parentFolder(c.path), c.parent);
        EXPECT_EQ(baseName(c.path), c.base);
    }
    EXPECT_EQ(joinPath("/music", "a.ogg"), "/music/a.ogg");
    EXPECT_EQ(joinPath("/music/", "a.ogg"), "/music/a.ogg");
    EXPECT_EQ(joinPath("/", "a.ogg"), "/a.ogg");
    EXPECT_EQ(joinPath("", "a.ogg"), "a.ogg");
}

TEST(PathNameTest, ResolvedPathFollowsLinks) {
    TempDir dir;
    const CString real = dir.file("real.ogg");
    TempDir::write(real, "x");
    ASSERT_EQ(symlink(real, dir.file("link.ogg")), 0);
    const CString resolvedReal = platform::resolvedPath(real);
    EXPECT_EQ(platform::resolvedPath(dir.file("link.ogg")), resolvedReal);
    EXPECT_EQ(baseName(resolvedReal), "real.ogg");
    EXPECT_EQ(platform::resolvedPath(dir.file("missing")), dir.file("missing"));
}
