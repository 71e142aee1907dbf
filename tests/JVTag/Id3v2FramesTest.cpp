/*
 * Tests the ID3v2 parser and builder on tags of versions 2.2 to 2.4. parse() undoes the header's
 * extras, fills major and frames, or returns false with error() set and no frames. build() turns
 * frames back into a tag, tagSize() measures one from its header, and resync() removes the zero
 * bytes that unsynchronisation put in. Some tests parse several tags with one object, so each
 * parse has to replace the frames of the one before.
 */
#include "JVTag/Id3v2Frames.h"

#include <gtest/gtest.h>

#include "tests/JVTag/Id3TestBytes.h"

using namespace id3test;

TEST(Id3v2FramesTest, FramesOfEveryVersion) {
    Id3v2Frames parsed;
    ASSERT_TRUE(parsed.parse(
        tag(3, frame23("TIT2", latin1("Title")) + frame23("TPE1", latin1("A"), 0x4000), 0, 40)));
    // The 40 padding bytes after the frames must not count as a frame.
    EXPECT_EQ(parsed.major, 3);
    ASSERT_EQ(parsed.frames.size(), 2u);
    EXPECT_EQ(parsed.frames[0].id, "TIT2");
    EXPECT_EQ(parsed.frames[0].data, latin1("Title"));
    EXPECT_EQ(parsed.frames[1].flags, 0x4000);

    ASSERT_TRUE(parsed.parse(tag(2, frame22("TT2", latin1("Old")) + frame22("TP1", latin1("B")))));
    ASSERT_EQ(parsed.frames.size(), 2u);
    EXPECT_EQ(parsed.frames[1].id, "TP1");
    EXPECT_EQ(parsed.frames[1].data, latin1("B"));

    // 2.4 sizes are syncsafe: 200 bytes are stored as 01 48.
    const std::string long24(200, 'x');
    ASSERT_TRUE(
        parsed.parse(tag(4, frame24("TIT2", latin1(long24)) + frame24("TALB", latin1("C")))));
    ASSERT_EQ(parsed.frames.size(), 2u);
    // The encoding byte is part of the data, so 200 characters make 201 bytes.
    EXPECT_EQ(parsed.frames[0].data.size(), 201u);
    EXPECT_EQ(parsed.frames[1].data, latin1("C"));
    // Some writers store plain sizes in 2.4 tags; the plain reading is taken where only it
    // lands on the next frame.
    ASSERT_TRUE(
        parsed.parse(tag(4, frame23("TIT2", latin1(long24)) + frame23("TALB", latin1("C")))));
    // A plain 201 ends in the byte C9. Taken as seven bits it would be 73, which ends in the
    // middle of the text and not at TALB.
    ASSERT_EQ(parsed.frames.size(), 2u);
    EXPECT_EQ(parsed.frames[1].data, latin1("C"));
}

TEST(Id3v2FramesTest, HeaderExtrasAreUndone) {
    Id3v2Frames parsed;
    // Tag-level unsynchronisation (2.3): FF 00 in the stored bytes is FF.
    const std::string stored = frame23("PRIV", bytes("o\0\xFF\x00\xE0"));
    // The size is changed from 5 to 4 because a 2.3 frame size counts the data without the
    // inserted zero, while five bytes are stored.
    ASSERT_TRUE(
        parsed.parse(tag(3, stored.substr(0, 4) + bigEndian(4, 4) + stored.substr(8), 0x80)));
    ASSERT_EQ(parsed.frames.size(), 1u);
    EXPECT_EQ(parsed.frames[0].data, bytes("o\0\xFF\xE0"));
    // Extended headers are skipped: 2.3 (size without itself), 2.4 (syncsafe, with itself).
    ASSERT_TRUE(parsed.parse(
        tag(3, bigEndian(6, 4) + std::string(6, '\0') + frame23("TIT2", latin1("T")), 0x40)));
    ASSERT_EQ(parsed.frames.size(), 1u);
    EXPECT_EQ(parsed.frames[0].id, "TIT2");
    // The size of 6 covers its own four bytes and the two that follow. In the 2.3 tag above, the
    // same 6 comes on top of the four, so ten bytes are skipped.
    ASSERT_TRUE(
        parsed.parse(tag(4, syncsafe(6) + bytes("\x01\x00") + frame24("TIT2", latin1("T")), 0x40)));
    ASSERT_EQ(parsed.frames.size(), 1u);
    // Bytes after the frames that are no frame header count as padding.
    ASSERT_TRUE(parsed.parse(tag(3, frame23("TIT2", latin1("T")) + "junk\x01\x02\x03junk")));
    EXPECT_EQ(parsed.frames.size(), 1u);

    const std::string footer =
        tag(4, frame24("TIT2", latin1("T")), 0x10) + "3DI" + std::string(7, 0);
    // The flag 0x10 announces a footer of ten bytes: 10 for the header, 12 for the frame and 10
    // for the footer make 32.
    EXPECT_EQ(Id3v2Frames::tagSize(reinterpret_cast<const uint8_t*>(footer.data())), footer.size());
    // An unsupported major version has no size, reported as 0.
    EXPECT_EQ(Id3v2Frames::tagSize(reinterpret_cast<const uint8_t*>("ID3\x05\0\0\0\0\0\0")), 0u);
}

// Each row breaks one part of an otherwise sound tag. The byte 80 put at offset 6 is refused
// because size bytes in the header use seven bits only. The flag 0x40 means compression in 2.2 but
// an extended header in 2.3, hence two different errors for it.
TEST(Id3v2FramesTest, DamagedTagsAreRefused) {
    const std::string title = frame23("TIT2", latin1("Title"));
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {tag(3, title).substr(0, 15), "the ID3v2 tag is cut short"},
        {tag(3, title.substr(0, 4) + bigEndian(500, 4) + title.substr(8)),
         "frame TIT2 runs past the end of the tag"},
        {"ID3\x05" + tag(3, title).substr(4), "ID3v2.5 tags are not supported"},
        {tag(3, title).replace(6, 1, "\x80"), "the ID3v2 header is damaged"},
        {tag(2, frame22("TT2", latin1("x")), 0x40), "compressed ID3v2.2 tags are not supported"},
        {tag(3, bigEndian(99, 4) + title, 0x40),
         "the extended header runs past the end of the tag"},
        {"ID3", "no ID3v2 header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Id3v2Frames parsed;
        EXPECT_FALSE(parsed.parse(c.bytes));
        EXPECT_EQ(parsed.error(), c.error);
        // A refused tag hands out no frames, not even those read before the damage.
        EXPECT_TRUE(parsed.frames.empty());
    }
}

// Frames of size zero are skipped wherever they stand, and reading goes on with the next header. A
// tag with nothing else still parses, with an empty list.
TEST(Id3v2FramesTest, EmptyFramesAreLeftOutAndTheRestKept) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> ids;
    } cases[] = {
        {"2.2", tag(2, frame22("TEN", "") + frame22("TT2", latin1("T"))), {"TT2"}},
        {"2.3",
         tag(3, frame23("TIT2", latin1("T")) + frame23("TENC", "") + frame23("POPM", "") +
                    frame23("TPE1", latin1("A"))),
         {"TIT2", "TPE1"}},
        {"2.4", tag(4, frame24("TENC", "") + frame24("TIT2", latin1("T"))), {"TIT2"}},
        {"only empty frames", tag(3, frame23("TENC", "")), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Id3v2Frames parsed;
        ASSERT_TRUE(parsed.parse(c.bytes)) << parsed.error();
        std::vector<std::string> ids;
        for (const auto& frame : parsed.frames) ids.push_back(frame.id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(Id3v2FramesTest, BuildsWhatItParses) {
    Id3v2Frames parsed;
    const std::string frames =
        frame23("TIT2", latin1("T"), 0x0020) + frame23("PRIV", bytes("a\0b"));
    ASSERT_TRUE(parsed.parse(tag(3, frames, 0, 100)));
    // The 100 bytes of padding are not kept, but the frame flags are. Padding is written only when
    // the third argument asks for it.
    EXPECT_EQ(Id3v2Frames::build(3, parsed.frames), tag(3, frames));
    EXPECT_EQ(Id3v2Frames::build(3, parsed.frames, 7), tag(3, frames, 0, 7));
    // One zero is dropped after each FF: FF 00 00 becomes FF 00, FF 00 becomes FF, and an FF at
    // the very end stays.
    EXPECT_EQ(Id3v2Frames::resync(bytes("\xFF\x00\x00\xFF\x00\xFF")), bytes("\xFF\x00\xFF\xFF"));
}
