/*
 * Drives the id3lib helpers with tags built in memory. Frame bytes go through Id3v2Frames into an
 * Id3Tag, dumpId3Frames then writes readable values into a JVTag, and the tests read them back by
 * frame id. The getters and setGenreFrame work directly on the id3lib tag. The genre lookups are
 * tested here as well, with the name-to-code table beside the code-to-name one.
 */
#include "JVTag/Id3Helpers.h"

#include <gtest/gtest.h>
#include <id3/tag.h>

#include "JVTag/GenreTable.h"
#include "JVTag/Id3Tag.h"
#include "JVTag/JVTag.h"
#include "platform/CString.h"
#include "tests/JVTag/Id3TestBytes.h"

using namespace id3test;

namespace {

// id3lib's reading of a 2.3 tag made of the frames.
void parse(Id3Tag& id3, const std::string& frames) {
    // A failed ASSERT_TRUE leaves only this helper, so the caller then goes on with a tag that
    // received no frames.
    Id3v2Frames parsed;
    ASSERT_TRUE(parsed.parse(tag(3, frames))) << parsed.error();
    id3.parseV2(3, parsed.frames);
}

// What the dumper makes of one frame.
CString rendered(const std::string& frame, const char* id) {
    // Each call starts from a fresh tag and record, so no value of an earlier case can show up in
    // a later one.
    Id3Tag id3;
    parse(id3, frame);
    JVTag record;
    dumpId3Frames(id3.get(), record);
    return record.get(id);
}

}  // namespace

TEST(Id3HelpersTest, GenreTexts) {
    loadGenreTable();
    // Loading again must add no entries: both maps still hold 126 afterwards.
    loadGenreTable();
    EXPECT_EQ(genreCodeToName.GetCount(), 126);
    EXPECT_EQ(genreNameToCode.GetCount(), 126);
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"(17)", "Rock"},       {"17", "Rock"},     {"(17)Classic", "Rock"},
        {"Rock", "Rock"},       {"(200)", "(200)"}, {"Funk (live)", "(live)"},
        {"oops)", "oops)"},     {"(0)", "Blues"},   {"(125)", "Dance Hall"},
        {"(123)", "a Capella"}, {"()", "()"},       {"", ""},
    };
    for (const auto& c : cases) {
        CString text = c.text;
        EXPECT_EQ(genreName(text), c.name) << c.text;
    }
    CStringArray names;
    getGenreNames(names);
    ASSERT_EQ(names.GetSize(), 126);
    // With -1 for both, the final comparison also fails if neither name is in the list.
    int acid = -1, capella = -1;
    for (int i = 0; i < names.GetSize(); ++i) {
        if (i > 0) {
            // Strictly less, so a name listed twice would fail as well as a wrong order.
            EXPECT_LT(jv_strcmp(names[i - 1], names[i]), 0);
        }
        acid = names[i] == "Acid" ? i : acid;
        capella = names[i] == "a Capella" ? i : capella;
    }
    EXPECT_LT(acid, capella);
}

// Text values come out as UTF-8 whatever their stored encoding: the UTF-16 bytes AC 20 after FF
// FE, or 20 AC after FE FF, both become E2 82 AC. Frames with a description show it in front for
// TXXX and WXXX, but COMM and USLT show only their text.
TEST(Id3HelpersTest, EveryKindOfFrameRendered) {
    // Numbers are read big-endian and unsigned: 0x41 is a count of 65, 0xC4 a rating of 196, 0x81
    // the group 129, and 00 00 03 E8 a time of 1000. RVA2 is signed and in steps of 1/512, so FD
    // 00 is -768 / 512 = -1.5. It gives an empty value when the data is too short or the channel
    // byte is 2 instead of 1. For an unknown frame the last number is its data length, 6 for
    // "opaque".
    const struct {
        std::string frame;
        const char* id;
        const char* value;
    } cases[] = {
        {frame23("TIT2", latin1("Caf\xE9")), "TIT2", "Caf\xC3\xA9"},
        {frame23("TIT2", bytes("\x01\xFF\xFE"
                               "A\x00\xE9\x00\xAC\x20")),
         "TIT2", "A\xC3\xA9\xE2\x82\xAC"},
        {frame23("TIT2", bytes("\x01\xFE\xFF\x00"
                               "A\x20\xAC")),
         "TIT2", "A\xE2\x82\xAC"},
        {frame23("TXXX", bytes("\x00"
                               "desc\0val")),
         "TXXX", "desc: val"},
        {frame23("COMM", bytes("\x00"
                               "eng"
                               "d\0text")),
         "COMM", "text"},
        {frame23("USLT", bytes("\x00"
                               "eng\0la la")),
         "USLT", "la la"},
        {frame23("WOAR", "http://a.example"), "WOAR", "http://a.example"},
        {frame23("WXXX", bytes("\x00home\0http://b.example")), "WXXX", "(home): http://b.example"},
        {frame23("IPLS", bytes("\x00"
                               "A\0B\0")),
         "IPLS", "A, B"},
        {frame23("IPLS", bytes("\x01\xFF\xFE"
                               "A\0\0\0\xFF\xFE"
                               "B\0\0\0")),
         "IPLS", "A, B"},
        {frame23("APIC", bytes("\x00image/png\0\x03"
                               "cover\0"
                               "PNGDATA")),
         "APIC", "(cover)[, 3]: image/png, 7 bytes"},
        {frame23("GEOB", bytes("\x00"
                               "application/x\0f.bin\0d\0"
                               "DATA")),
         "GEOB", "(d)[f.bin]: application/x, 4 bytes"},
        {frame23("ENCR", bytes("owner\0\x05"
                               "abc")),
         "ENCR", "(5): owner, 3 bytes"},
        {frame23("GRID", bytes("group\0\x81")), "GRID", "(129): group, 0 bytes"},
        {frame23("UFID", bytes("http://id.example\0"
                               "id-42")),
         "UFID", "http://id.example id-42"},
        {frame23("PCNT", bytes("\x00\x00\x00\x41")), "PCNT", "65"},
        {frame23("POPM", bytes("me@x\0\xC4\x00\x00\x00\x03")), "POPM",
         "me@x, counter=3 rating=196"},
        {frame23("SYLT", bytes("\x00"
                               "eng\x02\x01"
                               "d\0"
                               "la\0\x00\x00\x03\xE8"
                               "li\0\x00\x00\x07\xD0")),
         "SYLT", "(d)[eng]: Lyricsla [1000 ms] li [2000 ms] "},
        {frame23("SYLT", bytes("\x01"
                               "eng\x01\x09\xFF\xFE"
                               "d\0\0\0\xFF\xFE"
                               "x\0\0\0\x00\x00\x00\x05")),
         "SYLT", "(d)[eng]: x [5 frames] "},
        {frame23("PRIV", bytes("owner\0data")), "PRIV", "(unimplemented)"},
        {frame23("MCDI", "toc"), "MCDI", "(unimplemented)"},
        {frame23("RVA2", bytes("\0\x01\xFD\x00\x00\x00\x00")), "RVA2", "-1.500000"},
        {frame23("RVA2", bytes("\0\x01\xFA\x00\x00")), "RVA2", ""},
        {frame23("RVA2", bytes("\0\x02\xFD\x00\x00\x00\x00")), "RVA2", ""},
        // Text frames id3lib does not know show their text, several values joined by '/'.
        {frame23("TSOP", latin1("Sort")), "TSOP", "Sort"},
        {frame23("TSO2", bytes("\x01\xFF\xFE"
                               "A\0\0\0\xFF\xFE"
                               "B\0")),
         "TSO2", "A/B"},
        {frame23("XYZW", "opaque"), "XYZW", "0 unknown 6"},
        {frame23("USER", bytes("\x00"
                               "engterms")),
         "USER", "82 unknown 9"},
        {frame23("TIT2", bytes("\x05title"), 0x0040), "TIT2", "(unimplemented)"},
        // Encrypted contents that id3lib would read as a UTF-16 list and hang on.
        {frame23("IPLS",
                 bytes("\x05\x01\xFF\xFE"
                       "A\0\0\0\xFF\xFE"
                       "B\0\0\0"),
                 0x0040),
         "IPLS", "(unimplemented)"},
    };
    // The flag 0x0040 marks a 2.3 frame as encrypted. Its contents must not reach the field
    // parsers, so even a known id such as TIT2 shows the placeholder text.
    for (const auto& c : cases)
        EXPECT_EQ(rendered(c.frame, c.id), c.value) << c.id << " " << c.value;
}

// Two comments and an empty title show how repeated frames differ between the outputs: the value
// kept under a key is the last one, while the comment text, the counts and the info lines take in
// both comments.
TEST(Id3HelpersTest, TheRecordCollectsAndCounts) {
    Id3Tag id3;
    parse(id3, frame23("COMM", bytes("\x00"
                                     "eng\0first")) +
                   frame23("TIT2", latin1("T")) +
                   frame23("COMM", bytes("\x00"
                                         "eng"
                                         "d\0second")) +
                   frame23("TIT2", latin1("")));
    JVTag record;
    KVMap counts;
    // The counts go through this pointer into the map of the caller. The two flags below switch on
    // the info lines and the comment text.
    record.countMap = &counts;
    record.collectInfo = 1;
    record.collectComments = 1;
    EXPECT_EQ(dumpId3Frames(id3.get(), record), 1);
    EXPECT_EQ(record.get("COMM"), "second");
    // A space follows each comment, the last one too, so further texts can simply be appended.
    EXPECT_EQ(record.commentText, "first second ");
    EXPECT_EQ(counts.get("COMM"), "2");
    EXPECT_EQ(counts.get("TIT2"), "1");  // the empty title is skipped
    EXPECT_EQ(record.infoText, "COMM = first\r\nTIT2 = T\r\nCOMM = second\r\n");

    // Counters longer than four bytes are legal; id3lib would read the bytes behind the
    // first four as further frames (here: as padding, losing the title).
    Id3Tag counter;
    // PCNT has an eight-byte counter of 0x41 = 65, and POPM a rating byte of 1 followed by a
    // six-byte counter of 7. The title stands last because it would be lost if either counter were
    // read too short.
    parse(counter, frame23("PCNT", bytes("\x00\x00\x00\x00\x00\x00\x00\x41")) +
                       frame23("POPM", bytes("me\0\x01\x00\x00\x00\x00\x00\x07")) +
                       frame23("TIT2", latin1("T")));
    JVTag counted;
    dumpId3Frames(counter.get(), counted);
    EXPECT_EQ(counted.get("PCNT"), "65");
    EXPECT_EQ(counted.get("POPM"), "me, counter=7 rating=1");
    EXPECT_EQ(counted.get("TIT2"), "T");
    // A null tag is accepted and returns 1, just as a real one does.
    EXPECT_EQ(dumpId3Frames(nullptr, counted), 1);
}

TEST(Id3HelpersTest, GettersAndTheGenreWriter) {
    Id3Tag id3;
    parse(id3, frame23("TCOM", latin1("Composer")) +
                   frame23("TALB", bytes("\x01\xFF\xFE\x3A\x26")) +
                   frame23("TRCK", latin1("3/12")) + frame23("TCON", latin1("(17)")) +
                   frame23("TCON", latin1("Pop")));
    // The composer is the artist only as a last resort.
    EXPECT_EQ(id3Artist(id3.get()), "Composer");  // no TPE1, TPE2 or TPE3
    // The bytes 3A 26 are U+263A in little-endian order, which is E2 98 BA in UTF-8.
    EXPECT_EQ(id3Album(id3.get()), "\xE2\x98\xBA");
    EXPECT_EQ(id3Track(id3.get()), "3/12");
    // With two TCON frames the first one counts, and its text comes back as stored, not turned
    // into "Rock".
    EXPECT_EQ(id3Genre(id3.get()), "(17)");
    EXPECT_EQ(id3Title(id3.get()), "");
    EXPECT_EQ(id3Year(nullptr), "");

    // Null means no change, unlike the empty text further down, which clears the genre.
    setGenreFrame(id3.get(), nullptr);
    EXPECT_EQ(id3Genre(id3.get()), "(17)");
    setGenreFrame(id3.get(), "Kl\xC3\xA4nge \xE2\x98\xBA");
    EXPECT_EQ(id3Genre(id3.get()), "Kl\xC3\xA4nge \xE2\x98\xBA");
    // The tag began with two TCON frames. Exactly one may remain, so the writer has to replace
    // them all and not just the first.
    size_t genres = 0;
    for (ID3_Frame* frame : id3.frames()) genres += frame->GetID() == ID3FID_CONTENTTYPE;
    EXPECT_EQ(genres, 1u);
    // Rendered as UTF-16, since the text does not fit ISO-8859-1.
    Id3v2Frames again;
    ASSERT_TRUE(again.parse(id3.renderV2()));
    for (const auto& frame : again.frames) {
        if (frame.id == "TCON") {
            // 01 is the encoding byte for UTF-16, and FF FE the little-endian byte order mark.
            EXPECT_EQ(frame.data.substr(0, 3), bytes("\x01\xFF\xFE"));
        }
    }
    setGenreFrame(id3.get(), "");
    EXPECT_EQ(id3Genre(id3.get()), "");
    // Clearing the genre empties the frame but leaves it in the tag.
    EXPECT_NE(id3.get()->Find(ID3FID_CONTENTTYPE), nullptr);
}
