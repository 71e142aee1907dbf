// The file list and its tag lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "library/MFiles.h"
#include "library/MTags.h"
#include "platform/CArchive.h"
#include "tests/library/LibraryFixture.h"
#include "util/String.h"

namespace {

// Checks the music file list at three levels: a tag line as text, the list of paths in memory, and
// the two files it is saved in. The saved files hold paths and tag lines in the same order, so
// adding, removing, writing and reading must keep the two in step. MTags is tested alone first,
// because getSong depends on those lines to rebuild a song. The list tests then begin with an
// empty list set to the fixture's data folder, and the last one compares thousands of mixed
// changes with a plain map.
class MFilesTest : public LibraryFixture {
protected:
    MFilesTest() { files.setDir(dataDir()); }

    // The genre must not be empty by default: an empty one stores the path without a tag line, and
    // tests that count or read tag lines would then find none.
    void add(const char* path, const char* genre = "g") {
        files.add(path, genre, "a", "b", "t", "1");
    }

    MFiles files;
};

}  // namespace

TEST(MTagsTest, FormatWritesLengthPrefixedFields) {
    // The number before each field is its size in bytes, as four digits: "genre1" has 6 bytes and
    // becomes 0006genre1.
    EXPECT_EQ(MTags("genre1", "artist1", "album1", "title1", "tlen1").format(),
              "0006genre1,0007artist1,0006album1,0006title1,0005tlen1\r\n");
    // The leading space counts, so " unknown" is 8 bytes, and an empty field still takes its place
    // as 0000.
    EXPECT_EQ(MTags(" unknown", "a", "b", "c", "").format(),
              "0008 unknown,0001a,0001b,0001c,0000\r\n");
    AutoBuffer buffer;
    MTags("g", "a", "b", "t", "9").format(buffer);
    EXPECT_STREQ(buffer.p, "0001g,0001a,0001b,0001t,00019\r\n");
}

TEST(MTagsTest, ParseReadsBackWhatFormatWrote) {
    // Commas inside a field survive because the stored length, not the next comma, says where the
    // field ends: the genre is written as 0009Rock, Pop.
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
    // In turn: nothing at all, a line ending after its first field, a length of 99 that runs past
    // the data, a letter in a length, a wrong separator, no line end, and bytes after the line
    // end.
    for (const char* line :
         {"", "0006genre1", "0099short,0001a,0001b,0001c,0000\r\n",
          "00x1g,0001a,0001b,0001c,0000\r\n", "0001g;0001a,0001b,0001c,0000\r\n",
          "0001g,0001a,0001b,0001c,0000", "0001g,0001a,0001b,0001c,0000\r\nxx"}) {
        EXPECT_FALSE(MTags::parse(line, tags)) << line;
    }
    // A bare newline ends a line as well as the CR LF that format writes.
    EXPECT_TRUE(MTags::parse("0001g,0001a,0001b,0001c,0000\n", tags));
}

TEST(MTagsTest, FieldsBeyondTheFourDigitLengthAreCutAtACharacter) {
    // 9998 ASCII bytes then a two-byte character: cutting at 9999 would split it.
    const CString text = CString('x', 9998) + "\xC3\xA9" + "tail";
    EXPECT_EQ(MTags::fit(text).GetLength(), 9998);
    // format makes the same cut, so the length still fits four digits (9998) and the line can be
    // parsed.
    const MTags back(MTags(text, "a", "b", "t", "").format().str());
    EXPECT_EQ(back.genre, CString('x', 9998));
}

TEST_F(MFilesTest, FindGivesTheIndexOrWhereThePathWouldGo) {
    // Starting at -1 shows that find sets the index even when it returns false.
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
    // Order goes by byte value: '/' is 0x2F, 'B' 0x42, 'a' 0x61, and the accented letter starts
    // with 0xC3. The second "a" is dropped, so five adds leave four paths.
    for (const char* path : {"a", "B", "\xC3\xA9", "a", "/music/x"}) add(path);
    ASSERT_EQ(files.getSize(), 4);
    EXPECT_EQ(files.getAt(0), "/music/x");
    EXPECT_EQ(files.getAt(1), "B");
    EXPECT_EQ(files.getAt(2), "a");
    EXPECT_EQ(files.getAt(3), "\xC3\xA9");
    // An index past the end gives an empty string.
    EXPECT_EQ(files.getAt(4), "");
    EXPECT_EQ(files.getTagLines().GetSize(), 4);
}

TEST_F(MFilesTest, GetSongRebuildsTheSongFromItsTagLine) {
    files.add("/m/x.ogg", " unknown", "Artist", "Album", "Title, with comma", "");
    const SongPtr song = files.getSong("/m/x.ogg");
    EXPECT_EQ(song->get("TCON", FALSE), " unknown");
    EXPECT_EQ(song->get("TIT2", FALSE), "Title, with comma");
    // The tag line holds no path, so FILE has to come from the path that was asked for.
    EXPECT_EQ(song->get("FILE", FALSE), "/m/x.ogg");
    EXPECT_EQ(song->remove("TLEN"), -1);  // an empty length is left out
    // An unknown path gives a song without pairs, not a null pointer, so callers can use the
    // result directly.
    EXPECT_EQ(files.getSong("/m/other.ogg")->pairs().GetCount(), 0);
}

TEST_F(MFilesTest, AnEmptyGenreKeepsAPlainSetOfPaths) {
    files.add("/b", "", "", "", "", "");
    files.add("/a", "", "", "", "", "");
    EXPECT_EQ(files.getSize(), 2);
    EXPECT_EQ(files.getTagLines().GetSize(), 0);
    files.remove("/b");
    // Removing a path that is not listed changes nothing; the size falls from 2 to 1 through "/b"
    // alone.
    files.remove("/zzz");
    EXPECT_EQ(files.getSize(), 1);
}

TEST_F(MFilesTest, AnEmptyListIsTwoFilesOfTwoBytes) {
    ASSERT_EQ(files.write(), 0);
    // The explicit size is needed: built from the literal alone, the string would end at its first
    // zero byte.
    EXPECT_EQ(readData("Jukovant.jvfls"), std::string("\0\0", 2));
    EXPECT_EQ(readData("Jukovant.jvtgs"), std::string("\0\0", 2));
    EXPECT_EQ(files.read(), 0);
    EXPECT_EQ(files.count, 0);
}

TEST_F(MFilesTest, WriteAndReadBack) {
    // Added in reverse order, so the saved bytes also prove the sorting, and the genre check below
    // proves that each tag line moved along with its path.
    add("/m/b.flac", "Rock");
    add("/m/a.ogg", "Pop");
    ASSERT_EQ(files.write(), 0);
    // Archive form: a 16-bit count, then each string as a one-byte length and its bytes.
    EXPECT_EQ(readData("Jukovant.jvfls"), std::string("\x02\x00\x08/m/a.ogg\x09/m/b.flac", 21));
    // A second object starts empty, so what it holds after read came from disk.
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
    // Each call loads into a fresh list, so nothing from an earlier read can hide a failure.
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
    // Each entry spoils one thing. Cutting 3 bytes removes the whole last string, its length byte
    // and "/b", while the count still says 2. The bad tag lines number two, matching the paths, so
    // it is their form that fails and not the count.
    const Damage damages[] = {
        {"cut short", list.substr(0, list.size() - 3), lines},
        {"count beyond the data", std::string("\x09\x00", 2) + list.substr(2), lines},
        {"out of order", std::string("\x02\x00\x02/b\x02/a", 8), lines},
        {"repeated path", std::string("\x02\x00\x02/a\x02/a", 8), lines},
        {"bad tag line", list, std::string("\x02\x00\x03xyz\x03xyz", 10)},
    };
    for (const Damage& d : damages) {
        // Both files are rewritten every round; otherwise the damage of one case would carry over
        // into the next.
        TempDir::write(dataFile("Jukovant.jvfls"), d.list);
        TempDir::write(dataFile("Jukovant.jvtgs"), d.lines);
        EXPECT_EQ(readBack(count), -1) << d.name;
    }
}

// Adds and removals wait beside the sorted list until a merge. In whatever order they come,
// with repeats, and wherever the merges fall, the list must answer and save as the same
// changes made one by one: a map of path to tag line, in byte order, is the model.
TEST_F(MFilesTest, ChangesInAnyOrderGiveWhatOneByOneChangesGive) {
    // Byte order traps: capitals before small letters, a path that is a prefix of another,
    // bytes past 0x7F after ASCII.
    std::vector<std::string> names;
    // 60 numbers in 4 forms give 240 names. With 3000 steps each is drawn about 12 times, so paths
    // are often added again, or removed and then added back.
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        for (const char* form : {"/m/a%s.ogg", "/m/A%s.ogg", "/m/a%s", "/m/\xC3\xA9%s.flac"}) {
            char text[64];
            std::snprintf(text, sizeof text, form, n.c_str());
            names.push_back(text);
        }
    }
    struct Case {
        const char* name;
        bool lines;      // tag lines beside the paths, or a plain set of paths
        int mergeEvery;  // 0: only when saved
    };
    for (const Case& c : {Case{"lines, one merge", true, 0}, Case{"lines, merges", true, 37},
                          Case{"lines, each change", true, 1}, Case{"plain set", false, 0}}) {
        SCOPED_TRACE(c.name);
        // The seed is fixed and each step draws three numbers whatever the case, so all four cases
        // go through the same changes and a failure can be repeated.
        std::mt19937 random(47);
        std::map<std::string, std::string> model;
        MFiles list;
        list.setDir(dataDir());
        for (int step = 0; step < 3000; ++step) {
            const std::string& path = names[random() % names.size()];
            const CString title = CString(std::to_string(step).c_str());
            const CString genre = c.lines ? "g" : "";
            if (random() % 10 < 7) {
                // Adding a path that is already there must return false and keep the first tag
                // line, so the model is left alone too. The title is the step number, which shows
                // whose line was kept.
                const bool added = model.count(path) == 0;
                if (added)
                    model[path] = c.lines ? MTags(genre, "a", "b", title, "1").format().str() : "";
                ASSERT_EQ(list.add(path.c_str(), genre, "a", "b", title, "1"), added) << path;
            } else {
                ASSERT_EQ(list.remove(path.c_str()), model.erase(path) == 1) << path;
            }
            if (c.mergeEvery > 0 && step % c.mergeEvery == 0)
                list.merge();
            // The probe is drawn separately from the changed path, so lookups also meet older
            // changes, merged or still waiting.
            const std::string& probe = names[random() % names.size()];
            ASSERT_EQ(list.contains(probe.c_str()), model.count(probe) == 1) << probe;
            ASSERT_EQ(list.getSize(), static_cast<int>(model.size()));
            if (c.lines && model.count(probe) == 1) {
                const MTags tags(model[probe]);
                ASSERT_EQ(list.getSong(probe.c_str())->get("TIT2", FALSE), tags.title) << probe;
            } else {
                // Covers absent paths and, in the plain set, listed ones too, as they have no tag
                // line to build a song from.
                ASSERT_EQ(list.getSong(probe.c_str())->pairs().GetCount(), 0) << probe;
            }
        }
        ASSERT_EQ(list.write(), 0);
        const std::string savedPaths = readData("Jukovant.jvfls");
        const std::string savedLines = readData("Jukovant.jvtgs");
        CStringArray paths;
        CStringArray lines;
        // std::map compares std::string keys as unsigned bytes, which is the order the list must
        // save in. For the plain set, lines stays empty and the second file must encode an empty
        // array.
        for (const auto& [path, line] : model) {
            paths.Add(path.c_str());
            if (c.lines)
                lines.Add(line.c_str());
        }
        EXPECT_EQ(savedPaths, CArchive::Encode(paths));
        EXPECT_EQ(savedLines, CArchive::Encode(lines));
        int index = -1;
        ASSERT_EQ(list.getSize(), paths.GetSize());
        for (int i = 0; i < paths.GetSize(); ++i) {
            EXPECT_TRUE(list.find(paths[i], index));
            EXPECT_EQ(index, i);
        }
    }
}
