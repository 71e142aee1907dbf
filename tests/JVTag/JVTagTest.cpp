/*
 * Tests JVTag as callers use it: a file's extension picks a handler, and the handler reads, writes
 * and translates keys between the record and the file format. The first tests cover that lookup
 * and the key rules without real files. The later ones copy fixtures into a temporary folder,
 * write to the copies and read them back, in one case with mutagen as an independent reader.
 * Folder art and the write that changes nothing are covered too.
 */
#include "JVTag/JVTag.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "JVTag/TagRegistry.h"
#include "tests/JVTag/MutagenOracle.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"
#include "util/String.h"

namespace {

// GetNext returns the current entry and moves pos on. After the last entry pos is null, so no
// comma is left at the end.
std::string joined(const CStringList& list) {
    std::string out;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        out += list.GetNext(pos).str();
        if (pos)
            out += ",";
    }
    return out;
}

}  // namespace

TEST(JVTagTest, ExtensionsInTheHandlerMapsOrder) {
    CStringList list;
    EXPECT_EQ(JVTag::getExtensions(list), 1);
    // Extensions appear as their handlers are built; the map's order is fixed by its hash.
    CStringList expected;
    for (const char* ext : {"oga", "wma", "flac", "ogg", "mp3"}) {
        // An extension without a handler is left out of the expected list, so the test also holds
        // where some formats are not available.
        if (JVTag::getHandler(CString("x.") + ext))
            expected.AddTail(ext);
    }
    EXPECT_EQ(joined(list), joined(expected));
    EXPECT_NE(joined(list).find("flac,ogg"), std::string::npos);
}

TEST(JVTagTest, HandlerLookupByLowerCasedExtension) {
    EXPECT_NE(JVTag::getHandler("/music/Song.OGG"), nullptr);
    // Equal extensions in any case share one handler object, so comparing the pointers is enough.
    EXPECT_EQ(JVTag::getHandler("/music/Song.OGG"), JVTag::getHandler("a.ogg"));
    EXPECT_NE(JVTag::getHandler("a.flac"), JVTag::getHandler("a.ogg"));
    EXPECT_EQ(JVTag::getHandler("/music/noextension"), nullptr);
    EXPECT_EQ(JVTag::getHandler("/music/song.txt"), nullptr);
    JVTag tag;
    // Without a handler for the path, read and write return 0.
    EXPECT_EQ(tag.read("/music/noextension", 1), 0);
    EXPECT_EQ(tag.read("", 1), 0);
    EXPECT_EQ(tag.write(), 0);
    double gain = 7;
    EXPECT_EQ(JVTag().getComments("", &gain), "");
    // When nothing could be read, the caller's gain keeps its value.
    EXPECT_EQ(gain, 7);
}

TEST(JVTagTest, KeysAreUpperCased) {
    JVTag tag;
    tag.set("tpe1", "Artist");
    EXPECT_EQ(tag.get("TPE1"), "Artist");
    EXPECT_EQ(tag.get("Tpe1"), "Artist");
    CStringList keys;
    tag.getKeys(keys);
    EXPECT_EQ(joined(keys), "TPE1");
    EXPECT_EQ(JVTag::isBasicKey("TCON"), 1);
    // Unlike set and get, isBasicKey does not change the case of its argument, so callers must
    // pass capitals.
    EXPECT_EQ(JVTag::isBasicKey("tcon"), 0);
    EXPECT_EQ(JVTag::isBasicKey("COMM"), 0);
}

TEST(JVTagTest, VorbisKeyTranslationBothWays) {
    for (const char* ext : {"ogg", "flac"}) {
        const TagHandler* h = JVTag::getHandler(CString("x.") + ext);
        ASSERT_NE(h, nullptr);
        struct Row {
            const char* tagKey;
            const char* formatName;
            const char* readBack;
        } rows[] = {
            {"TCON", "GENRE", "TCON"},
            {"TPE1", "ARTIST", "TPE1"},
            {"TALB", "ALBUM", "TALB"},
            {"TIT2", "TITLE", "TIT2"},
            {"TRCK", "TRACKNUMBER", "TRCK"},
            {"TYER", "DATE", "TYER"},
            {"COMM", "COMMENTS", "COMMENTS"},
            {"TLEN", "", ""},
            {"FILE", "", ""},
            {"ENCODER", "ENCODER", "ENCODER"},
        };
        for (const Row& r : rows) {
            CString key = r.tagKey;
            EXPECT_EQ(h->toFormatKey(key), r.formatName) << ext << " " << r.tagKey;
            CString name = r.formatName;
            if (*r.formatName) {
                EXPECT_EQ(h->toTagKey(name), r.readBack) << ext << " " << r.formatName;
            }
        }
        // Vorbis field names ignore case: a name in any case reaches the same tag key.
        CString lower = "artist";
        EXPECT_EQ(h->toTagKey(lower), "TPE1");
        CString lowerTagKey = "tcon";
        EXPECT_EQ(h->toFormatKey(lowerTagKey), "GENRE");
    }
}

TEST(JVTagTest, SetValStoresTheTranslatedKeyAsGiven) {
    TempDir dir;
    JVTag tag(dir.file("song.ogg"));
    // convertKey gives the format's name GENRE, and setVal turns it back into TCON before storing.
    // Names the format does not know are stored in capitals.
    tag.setVal(tag.convertKey("TCON"), "Rock");
    EXPECT_EQ(tag.convertKey("TCON"), "GENRE");
    tag.setVal("artist", "Someone");
    tag.setVal("MyField", "x");
    CStringList keys;
    tag.getKeys(keys);
    EXPECT_EQ(joined(keys), "MYFIELD,TCON,TPE1");
    JVTag unknown(dir.file("song.xyz"));
    // Without a handler there is no translation, and setVal leaves even the case of the key alone.
    EXPECT_EQ(unknown.convertKey("TCON"), "TCON");
    unknown.setVal("lower", "kept");
    keys.RemoveAll();
    unknown.getKeys(keys);
    EXPECT_EQ(joined(keys), "lower");
}

// The pictures are added from the lowest rank to the highest, so each new file has to win over
// those already there: the name passed in, then cover.jpg, then folder.jpg.
TEST(JVTagTest, FolderArtOrder) {
    TempDir dir;
    const CString song = dir.file("song.ogg");
    BYTE* data = nullptr;
    int len = 0;
    JVTag tag;
    CString name = "album";
    EXPECT_EQ(findFolderArt(tag, const_cast<CString&>(song), &data, &len, name), 0);
    TempDir::write(dir.file("album.jpg"), "named");
    ASSERT_EQ(findFolderArt(tag, const_cast<CString&>(song), &data, &len, name), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(len)), "named");
    // The picture comes in an array that the caller owns and must free with delete[] before the
    // pointer is used for the next search.
    delete[] data;
    TempDir::write(dir.file("cover.jpg"), "cover");
    ASSERT_EQ(findFolderArt(tag, const_cast<CString&>(song), &data, &len, name), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(len)), "cover");
    delete[] data;
    TempDir::write(dir.file("folder.jpg"), "folder!");
    ASSERT_EQ(findFolderArt(tag, const_cast<CString&>(song), &data, &len, name), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(len)), "folder!");
    delete[] data;
}

TEST(JVTagTest, FolderArtOfABareNameLooksInTheCurrentFolder) {
    TempDir dir;
    TempDir::write(dir.file("folder.jpg"), "here");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The current folder belongs to the whole process, so the old one is saved first.
    ASSERT_EQ(chdir(dir.path()), 0);
    BYTE* data = nullptr;
    int len = 0;
    JVTag tag;
    CString song = "song.ogg";
    CString name;
    const int found = findFolderArt(tag, song, &data, &len, name);
    // Going back comes before the result is checked, because a failed ASSERT returns at once and
    // would leave later tests in the temporary folder.
    ASSERT_EQ(chdir(old), 0);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(len, 4);
    delete[] data;
}

// .oga, the registered extension of Ogg Vorbis audio, is read and written as .ogg is; mutagen
// reads what was written.
TEST(JVTagTest, OgaFilesAreOggVorbis) {
    TempDir dir;
    const CString oga = dir.file("tagged.oga");
    TempDir::write(oga, TempDir::read(fixture("tagged.ogg").c_str()));
    JVTag tag;
    ASSERT_EQ(tag.read(oga, 1), 1);
    EXPECT_EQ(tag.get("TIT2"), "Sine Title");
    EXPECT_EQ(tag.get("TLEN"), "1000");
    // The new record holds only the field to change. The title checked below has to survive from
    // the file itself.
    JVTag edit(oga);
    edit.set("TPE1", "Oga Artist");
    ASSERT_EQ(edit.write(), 1);
    const MutagenReading reading = readWithMutagen(oga.str());
    ASSERT_TRUE(reading.readable) << reading.error;
    EXPECT_EQ(reading.first("artist"), "Oga Artist");
    EXPECT_EQ(reading.first("title"), "Sine Title");
}

TEST(JVTagTest, InfoOfRealFiles) {
    TempDir dir;
    const CString ogg = dir.file("tagged.ogg");
    TempDir::write(ogg, TempDir::read(fixture("tagged.ogg").c_str()));
    JVTag tag;
    CStringList lines;
    tag.getInfoLines(ogg, lines);
    // A lower bound only, as the exact number of lines is not fixed here.
    EXPECT_GE(lines.GetCount(), 6);
    EXPECT_TRUE(String::CStringListContains(lines, "title = Sine Title"));

    JVTag read;
    ASSERT_EQ(read.read(ogg, 1), 1);
    EXPECT_EQ(read.get("TIT2"), "Sine Title");
    EXPECT_EQ(read.get("TPE1"), "Sine Artist");
    // The comment is found under COMMENTS, as the handler has no way back to COMM.
    EXPECT_EQ(read.get("COMMENTS"), "first comment");
    EXPECT_EQ(read.get("TLEN"), "1000");
    EXPECT_EQ(read.get("FILE"), "");  // only FLAC records carry their path

    JVTag flac;
    ASSERT_EQ(flac.read(CString(fixture("tagged.flac")), 1), 1);
    EXPECT_EQ(flac.get("TIT2"), "Flac Title");
    EXPECT_EQ(flac.get("TLEN"), "1000");
    EXPECT_EQ(flac.get("FILE"), CString(fixture("tagged.flac")));
    double gain = 0;
    JVTag comments;
    EXPECT_EQ(comments.getComments(CString(fixture("tagged.flac")), &gain), "flac comment ");
    // The gain comes from the same call that collects the comment texts.
    EXPECT_DOUBLE_EQ(gain, -3.25);
    // The texts accumulate on one record.
    EXPECT_EQ(comments.getComments(CString(fixture("tagged.flac")), &gain),
              "flac comment flac comment ");
}

// A repeated value counts when it belongs to a basic key. Afterwards countMap and rawFrames are
// back at their unset values, so the record can be used for an ordinary read.
TEST(JVTagTest, MultipleValuesOfABasicKey) {
    JVTag dup;
    EXPECT_EQ(dup.hasMultipleValues(CString(fixture("duplicates.ogg"))), 1);
    JVTag single;
    EXPECT_EQ(single.hasMultipleValues(CString(fixture("tagged.ogg"))), 0);
    EXPECT_EQ(single.countMap, nullptr);
    EXPECT_EQ(single.rawFrames, 0);
}

// The tag editor writes what the user typed to every selected song, some of which hold it
// already: such a write succeeds without touching the file and says so in the record.
TEST(JVTagTest, AWriteOfWhatTheFileHoldsWritesNothing) {
    TempDir dir;
    for (const char* name : {"tagged.ogg", "tagged.flac", "tagged.wma", "tagged-v23.mp3"}) {
        SCOPED_TRACE(name);
        const CString path = dir.file(name);
        TempDir::write(path, TempDir::read(fixture(name).c_str()));
        // The bytes are kept from before the write, since a rewritten file could hold the same
        // tags and still differ.
        const std::string before = TempDir::read(path);
        JVTag current;
        ASSERT_EQ(current.read(path, 1), 1) << current.lastError();
        JVTag same(path);
        same.set("TIT2", current.get("TIT2"));
        same.set("TPE1", current.get("TPE1"));
        EXPECT_EQ(same.write(), 1) << same.lastError();
        // The write returns 1 in both cases, so only this flag tells a skipped write from a real
        // one.
        EXPECT_EQ(same.unchanged, 1);
        EXPECT_EQ(TempDir::read(path), before);

        same.set("TIT2", "Another");
        EXPECT_EQ(same.write(), 1) << same.lastError();
        // The same record is written again, so the flag must be reset by the second write and not
        // stay at 1.
        EXPECT_EQ(same.unchanged, 0);
        JVTag back;
        ASSERT_EQ(back.read(path, 1), 1);
        EXPECT_EQ(back.get("TIT2"), "Another");
        // The artist was in the record with its old value and must come through the real write as
        // it was.
        EXPECT_EQ(back.get("TPE1"), current.get("TPE1"));
    }
}
