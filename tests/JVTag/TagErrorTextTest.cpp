// The reasons a failed write gives are words a person reads: never a libFLAC status name, and
// an Ogg file is never called no Ogg file.
#include <gtest/gtest.h>

#include <string>

#include "JVTag/JVTag.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

// libFLAC writes a whole new file when the metadata outgrows the padding: on a full disk
// both the comment write and the picture write fail, and say so.
TEST(TagErrorTextTest, FlacWritesOnAFullDiskSayWhy) {
    TempDir dir;
    const CString path = dir.file("song.flac");
    const std::string bytes = TempDir::read(fixture("tagged.flac").c_str());
    TempDir::write(path, bytes);
    // The header of a real PNG, then more than any padding holds.
    std::string png = TempDir::read(fixture("cover.png").c_str()) + std::string(40000, 'p');
    JVTag edit(path);
    edit.set("COMMENT", std::string(40000, 'c').c_str());
    JVTag art(path);
    art.set("mimetype", "image/png");
    BYTE* data = reinterpret_cast<BYTE*>(png.data());
    int length = static_cast<int>(png.size());
    int wrote = 0, stored = 0;
    {
        FileSizeLimit full(bytes.size() + 1000);
        ASSERT_TRUE(full.set());
        wrote = edit.write();
        stored = art.setArt(path, &data, &length);
    }
    EXPECT_EQ(wrote, 0);
    EXPECT_EQ(stored, 0);
    for (const CString& reason : {edit.lastError(), art.lastError()}) {
        EXPECT_EQ(reason.Find("FLAC__"), -1) << reason;
        EXPECT_NE(reason.Find("cannot be written (a full disk?)"), -1) << reason;
    }
    EXPECT_EQ(TempDir::read(path), bytes);
}

TEST(TagErrorTextTest, AnOggFileIsCalledOne) {
    TempDir dir;
    // Two streams interleaved: an Ogg file the rewrite cannot keep whole.
    const CString multiplexed = dir.file("multiplexed.ogg");
    TempDir::write(multiplexed, TempDir::read(fixture("multiplexed.ogg").c_str()));
    JVTag edit(multiplexed);
    edit.set("TIT2", "x");
    EXPECT_EQ(edit.write(), 0);
    EXPECT_EQ(edit.lastError().Find("ogg file"), -1) << edit.lastError();
    EXPECT_NE(edit.lastError().Find("cannot be rewritten: "), -1) << edit.lastError();
    // What holds no Ogg page is named so.
    const CString text = dir.file("text.ogg");
    TempDir::write(text, "no Ogg page here");
    JVTag read;
    EXPECT_EQ(read.read(text, 1), 0);
    EXPECT_NE(read.lastError().Find("is not an Ogg file"), -1) << read.lastError();
}
