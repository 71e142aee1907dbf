// The folder of the user's own small files: made closed to others, and checked when it is
// there already.
#include "platform/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/TempDir.h"

namespace {

mode_t modeOf(const CString& path) {
    struct stat st {};
    return lstat(path, &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(PrivateFolderTest, AMissingFolderIsMadeForItsOwnerOnlyWithItsParents) {
    TempDir dir;
    const mode_t oldMask = umask(0);
    const CString folder = dir.file("cache/jukovant");
    CString error;
    EXPECT_TRUE(platform::makePrivateFolder(folder, error)) << error.str();
    umask(oldMask);
    EXPECT_EQ(modeOf(folder), 0700u);
    // An existing folder of the user's own is taken as it is, however it is open to reading.
    chmod(folder, 0755);
    EXPECT_TRUE(platform::makePrivateFolder(folder, error)) << error.str();
    EXPECT_EQ(modeOf(folder), 0755u);
}

TEST(PrivateFolderTest, AFolderOthersCouldPlantFilesInIsRefusedAndLeftAsItIs) {
    TempDir dir;
    const CString own = dir.file("own");
    ASSERT_EQ(mkdir(own, 0700), 0);
    const CString shared = dir.file("shared");
    ASSERT_EQ(mkdir(shared, 0700), 0);
    chmod(shared, 01777);
    const CString group = dir.file("group");
    ASSERT_EQ(mkdir(group, 0700), 0);
    chmod(group, 0770);
    const CString link = dir.file("link");
    ASSERT_EQ(symlink(own, link), 0);
    const CString file = dir.file("file");
    TempDir::write(file, "");

    struct Case {
        CString path;
        const char* reason;
        mode_t mode;
    };
    for (const Case& c :
         {Case{shared, "may be written by other users", 01777},
          Case{group, "may be written by other users", 0770}, Case{link, "is not a folder", 0777},
          Case{file, "is not a folder", 0600}}) {
        SCOPED_TRACE(c.path.str());
        CString error;
        EXPECT_FALSE(platform::makePrivateFolder(c.path, error));
        EXPECT_EQ(error.str(), c.path.str() + " " + c.reason);
        if (c.path != file) {
            EXPECT_EQ(modeOf(c.path), c.mode);
        }
    }
    CString error;
    EXPECT_FALSE(platform::makePrivateFolder("", error));
    EXPECT_FALSE(platform::makePrivateFolder(file + "/below", error));

    // A folder of another user (only root can make one, as CI runs).
    if (geteuid() == 0) {
        const CString theirs = dir.file("theirs");
        ASSERT_EQ(mkdir(theirs, 0700), 0);
        ASSERT_EQ(chown(theirs, 65534, 65534), 0);
        EXPECT_FALSE(platform::makePrivateFolder(theirs, error));
        EXPECT_EQ(error.str(), theirs.str() + " belongs to another user");
    }
}
