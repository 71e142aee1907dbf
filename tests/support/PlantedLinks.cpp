#include "tests/support/PlantedLinks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

namespace testsupport {
namespace {

std::string linkText(const CString& path) {
    char text[4096];
    const ssize_t n = readlink(path, text, sizeof text);
    return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
}

}  // namespace

PlantedLinks::PlantedLinks(const CString& elsewhere)
    : targets_{{"private file", elsewhere + "/secret"},
               {"device", "/dev/null"},
               {"nothing", elsewhere + "/made-through-the-link"}} {
    mkdir(elsewhere, 0700);
    TempDir::write(targets_[0].path, kContents);
    EXPECT_EQ(chmod(targets_[0].path, 0600), 0);
    EXPECT_EQ(stat("/dev/null", &device_), 0);
}

void PlantedLinks::plant(const CString& path, const LinkTarget& target) {
    unlink(path);
    unlink(path + ".link-set-aside");
    EXPECT_EQ(symlink(target.path, path), 0) << path.str();
}

void PlantedLinks::expectSetAside(const CString& path, const LinkTarget& target,
                                  const std::string& log, bool stays) {
    const CString aside = path + ".link-set-aside";
    EXPECT_EQ(linkText(aside), target.path.str());
    EXPECT_NE(
        log.find(path.str() + " was a symbolic link to " + target.path.str() +
                 ", not a file of the program's own: the link is set aside as " + aside.str()),
        std::string::npos)
        << log;
    struct stat st {};
    if (!stays) {
        EXPECT_NE(lstat(path, &st), 0) << path.str() << " is still there";
        return;
    }
    ASSERT_EQ(lstat(path, &st), 0) << path.str();
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
}

void PlantedLinks::expectTargetsUntouched() const {
    EXPECT_EQ(TempDir::read(targets_[0].path), kContents);
    struct stat st {};
    ASSERT_EQ(stat(targets_[0].path, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_EQ(st.st_mode, device_.st_mode);
    EXPECT_EQ(st.st_rdev, device_.st_rdev);
    EXPECT_NE(lstat(targets_[2].path, &st), 0) << "a file was made through the link";
}

}  // namespace testsupport
