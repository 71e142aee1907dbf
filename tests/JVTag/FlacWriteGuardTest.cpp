// The check around every FLAC write: a write whose result no longer adds up, or whose audio
// moved or changed, is undone, whether it was made in place or by renaming a new file over
// the old one. The faulty writes are made here by hand, as libFLAC makes them.
#include "JVTag/FlacWriteGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/FileView.h"
#include "tests/JVTag/FlacTestFiles.h"
#include "tests/support/TempDir.h"

namespace {

constexpr unsigned kComments = 4;

// Overwrites bytes at offset of the file in place (the same inode, as libFLAC writes when
// the metadata fits).
void overwrite(const CString& path, size_t offset, const std::string& bytes) {
    std::fstream file(path.c_str(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Puts a new file with these bytes over path, as libFLAC does when the metadata grows.
void replace(const CString& path, const std::string& bytes) {
    TempDir::write(path + ".new", bytes);
    ASSERT_EQ(std::rename(path + ".new", path), 0);
}

ino_t inodeOf(const CString& path) {
    struct stat st {};
    return stat(path, &st) == 0 ? st.st_ino : 0;
}

class FlacWriteGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(flactest::makeFlac(path, 8000, 4000));
        ASSERT_NO_FATAL_FAILURE(flactest::setComments(path, {"TITLE=Old", "ARTIST=Band"}));
        original = TempDir::read(path);
        ASSERT_TRUE(view.open(path)) << view.error();
        CString reason;
        ASSERT_TRUE(guard.take(view, reason)) << reason;
    }

    TempDir dir;
    const CString path = dir.file("song.flac");
    std::string original;
    platform::FileView view;
    FlacWriteGuard guard;
};

}  // namespace

TEST_F(FlacWriteGuardTest, AGoodWriteStands) {
    ASSERT_NO_FATAL_FAILURE(flactest::setComments(path, {"TITLE=New", "ARTIST=Band"}));
    const std::string written = TempDir::read(path);
    CString reason;
    EXPECT_TRUE(guard.confirm(path, view, reason)) << reason;
    EXPECT_EQ(TempDir::read(path), written);
}

// libFLAC rewrote an untouched comment block one byte shorter than its header states.
TEST_F(FlacWriteGuardTest, AWriteInPlaceThatBrokeTheMetadataIsUndone) {
    const ino_t inode = inodeOf(path);
    std::string broken = original;
    flactest::restate(broken, kComments, -1);
    overwrite(path, 0, broken.substr(0, 200));
    ASSERT_NE(TempDir::read(path), original);
    CString reason;
    EXPECT_FALSE(guard.confirm(path, view, reason));
    EXPECT_NE(reason.Find("no longer"), -1) << reason;
    EXPECT_NE(reason.Find("put back as it was"), -1) << reason;
    EXPECT_EQ(TempDir::read(path), original);
    EXPECT_EQ(inodeOf(path), inode);
}

TEST_F(FlacWriteGuardTest, ANewFileWhoseAudioMovedOrChangedIsReplacedByTheOriginal) {
    const size_t audio = original.size() - 1000;
    for (const std::string& written :
         {original.substr(0, audio) + char(original[audio] ^ 0x10) + original.substr(audio + 1),
          original.substr(0, original.size() - 1)}) {
        ASSERT_NO_FATAL_FAILURE(replace(path, written));
        CString reason;
        EXPECT_FALSE(guard.confirm(path, view, reason));
        EXPECT_NE(reason.Find("audio frames moved or changed"), -1) << reason;
        EXPECT_EQ(TempDir::read(path), original);
    }
}

TEST_F(FlacWriteGuardTest, ADamagedFileIsNotTaken) {
    std::string damaged = original;
    flactest::restate(damaged, kComments, 7);
    const CString other = dir.file("damaged.flac");
    TempDir::write(other, damaged);
    platform::FileView file;
    ASSERT_TRUE(file.open(other));
    FlacWriteGuard refusing;
    CString reason;
    EXPECT_FALSE(refusing.take(file, reason));
    EXPECT_NE(reason.Find("the comment block states"), -1) << reason;
}
