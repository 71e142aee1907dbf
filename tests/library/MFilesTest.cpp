// The file list and its tag lines.
#include <gtest/gtest.h>

#include <string>

#include "library/MFiles.h"
#include "library/MTags.h"
#include "tests/library/LibraryFixture.h"
#include "util/String.h"

namespace {

class MFilesTest : public LibraryFixture {
protected:
    MFilesTest() { files.setDir(dataDir()); }

    void add(const char* path, const char* genre = "g") {
        files.add(path, genre, "a", "b", "t", "1");
    }

    MFiles files;
};

}  // namespace

TEST(MTagsTest, FormatWritesLengthPrefixedFields) {
    EXPECT_EQ(MTags("genre1", "artist1", "album1", "title1", "tlen1").format(),
              "0006genre1,0007artist1,0006album1,0006title1,0005tlen1\r\n");
    EXPECT_EQ(MTags(" unknown", "a", "b", "c", "").format(),
              "0008 unknown,0001a,0001b,0001c,0000\r\n");
    AutoBuffer buffer;
    MTags("g", "a", "b", "t", "9").format(buffer);
    EXPECT_STREQ(buffer.p, "0001g,0001a,0001b,0001t,00019\r\n");
}

TEST(MTagsTest, ParseReadsBackWhatFormatWrote) {
    const MTags original("Rock, Pop", "A,B", "", "Title, with commas", "123");
    const MTags back(original.format().str());
    EXPECT_EQ(back.genre, "Rock, Pop");
    EXPECT_EQ(back.artist, "A,B");
    EXPECT_EQ(back.album, "");
    EXPECT_EQ(back.title, "Title, with commas");
    EXPECT_EQ(back.length, "123");
}

TEST(MTagsTest, MalformedLinesDoNotParse) {
    MTags tags;
    for (const char* line :
         {"", "0006genre1", "0099short,0001a,0001b,0001c,0000\r\n",
          "00x1g,0001a,0001b,0001c,0000\r\n", "0001g;0001a,0001b,0001c,0000\r\n",
          "0001g,0001a,0001b,0001c,0000", "0001g,0001a,0001b,0001c,0000\r\nxx"}) {
        EXPECT_FALSE(MTags::parse(line, tags)) << line;
    }
    EXPECT_TRUE(MTags::parse("0001g,0001a,0001b,0001c,0000\n", tags));
}

TEST(MTagsTest, FieldsBeyondTheFourDigitLengthAreCutAtACharacter) {
    // 9998 ASCII bytes then a two-byte character: cutting at 9999 would split it.
    const CString text = CString('x', 9998) + "\xC3\xA9" + "tail";
    EXPECT_EQ(MTags::fit(text).GetLength(), 9998);
    const MTags back(MTags(text, "a", "b", "t", "").format().str());
    EXPECT_EQ(back.genre, CString('x', 9998));
}

TEST_F(MFilesTest, FindGivesTheIndexOrWhereThePathWouldGo) {
    int index = -1;
    EXPECT_FALSE(files.find("a", index));
    EXPECT_EQ(index, 0);
    add("b");
    EXPECT_FALSE(files.find("a", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(files.find("c", index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(files.find("b", index));
    EXPECT_EQ(index, 0);
}

TEST_F(MFilesTest, PathsStayInByteOrderOnceEach) {
    for (const char* path : {"a", "B", "\xC3\xA9", "a", "/music/x"}) add(path);
    ASSERT_EQ(files.getSize(), 4);
    EXPECT_EQ(files.getAt(0), "/music/x");
    EXPECT_EQ(files.getAt(1), "B");
    EXPECT_EQ(files.getAt(2), "a");
    EXPECT_EQ(files.getAt(3), "\xC3\xA9");
    EXPECT_EQ(files.getAt(4), "");
    EXPECT_EQ(files.tagLines.GetSize(), 4);
}

TEST_F(MFilesTest, GetSongRebuildsTheSongFromItsTagLine) {
    files.add("/m/x.ogg", " unknown", "Artist", "Album", "Title, with comma", "");
    const SongPtr song = files.getSong("/m/x.ogg");
    EXPECT_EQ(song->get("TCON", FALSE), " unknown");
    EXPECT_EQ(song->get("TIT2", FALSE), "Title, with comma");
    EXPECT_EQ(song->get("FILE", FALSE), "/m/x.ogg");
    EXPECT_EQ(song->remove("TLEN"), -1);  // an empty length is left out
    EXPECT_EQ(files.getSong("/m/other.ogg")->pairs().GetCount(), 0);
}

TEST_F(MFilesTest, AnEmptyGenreKeepsAPlainSetOfPaths) {
    files.insertAt(0, "/b", "", "", "", "", "");
    files.insertAt(0, "/a", "", "", "", "", "");
    EXPECT_EQ(files.getSize(), 2);
    EXPECT_EQ(files.tagLines.GetSize(), 0);
    files.remove("/b");
    files.remove("/zzz");
    EXPECT_EQ(files.getSize(), 1);
}

TEST_F(MFilesTest, AnEmptyListIsTwoFilesOfTwoBytes) {
    ASSERT_EQ(files.write(), 0);
    EXPECT_EQ(readData("Jukovant.jvfls"), std::string("\0\0", 2));
    EXPECT_EQ(readData("Jukovant.jvtgs"), std::string("\0\0", 2));
    EXPECT_EQ(files.read(), 0);
    EXPECT_EQ(files.count, 0);
}

TEST_F(MFilesTest, WriteAndReadBack) {
    add("/m/b.flac", "Rock");
    add("/m/a.ogg", "Pop");
    ASSERT_EQ(files.write(), 0);
    // Archive form: a 16-bit count, then each string as a one-byte length and its bytes.
    EXPECT_EQ(readData("Jukovant.jvfls"), std::string("\x02\x00\x08/m/a.ogg\x09/m/b.flac", 21));
    MFiles loaded;
    loaded.setDir(dataDir());
    ASSERT_EQ(loaded.read(), 0);
    EXPECT_EQ(loaded.count, 2);
    EXPECT_EQ(loaded.getSong("/m/b.flac")->get("TCON", FALSE), "Rock");
}

TEST_F(MFilesTest, ReadFailsOnMissingOrDamagedFiles) {
    add("/a");
    add("/b");
    ASSERT_EQ(files.write(), 0);
    const std::string list = readData("Jukovant.jvfls");
    const std::string lines = readData("Jukovant.jvtgs");
    auto readBack = [&](int& count) {
        MFiles loaded;
        loaded.setDir(dataDir());
        const int result = loaded.read();
        count = loaded.count;
        return result;
    };
    int count = 0;

    std::filesystem::remove(dataFile("Jukovant.jvtgs").str());
    EXPECT_EQ(readBack(count), -1);
    EXPECT_EQ(count, 0);

    CStringArray one;
    one.Add(MTags("g", "a", "b", "t", "").format());
    String::CStringArray2File(dataFile("Jukovant.jvtgs"), one);
    EXPECT_EQ(readBack(count), 0);  // one entry fewer: read, but the counts disagree
    EXPECT_EQ(count, -1);

    struct Damage {
        const char* name;
        std::string list;
        std::string lines;
    };
    const Damage damages[] = {
        {"cut short", list.substr(0, list.size() - 3), lines},
        {"count beyond the data", std::string("\x09\x00", 2) + list.substr(2), lines},
        {"out of order", std::string("\x02\x00\x02/b\x02/a", 8), lines},
        {"repeated path", std::string("\x02\x00\x02/a\x02/a", 8), lines},
        {"bad tag line", list, std::string("\x02\x00\x03xyz\x03xyz", 10)},
    };
    for (const Damage& d : damages) {
        TempDir::write(dataFile("Jukovant.jvfls"), d.list);
        TempDir::write(dataFile("Jukovant.jvtgs"), d.lines);
        EXPECT_EQ(readBack(count), -1) << d.name;
    }
}
