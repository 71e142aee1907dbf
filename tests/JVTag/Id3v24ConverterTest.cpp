/*
 * Feeds ID3v2.4 tags to Id3v24Converter and checks the 2.3 tag it writes. Most tests go through a
 * helper that converts, checks the new header and parses the result with Id3v2Frames, so they
 * compare frame contents, flags and order. They cover text encodings, frames that have other names
 * in 2.3, frame flags with their extra bytes, and damaged frames. A damaged frame is dropped with
 * a reason in skipped(), while a tag of another version makes the conversion fail with error()
 * set.
 */
#include "JVTag/Id3v24Converter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>

#include "tests/JVTag/Id3TestBytes.h"

using namespace id3test;

namespace {

// Converts a 2.4 tag and parses the result: its frames by position.
std::vector<Id3v2Frames::Frame> converted(const std::string& frames24, uint8_t flags = 0) {
    // The input carries 30 bytes of padding, which must not turn up as frames. EXPECT is used
    // because ASSERT cannot return from a function that has a result.
    Id3v24Converter converter;
    std::string out;
    EXPECT_TRUE(converter.convert(tag(4, frames24, flags, 30), out)) << converter.error();
    // Version 3, revision 0 and no flags, even when the input header had flags set:
    // unsynchronisation is undone, not carried over.
    EXPECT_EQ(out.substr(0, 6), bytes("ID3\x03\x00\x00"));
    Id3v2Frames parsed;
    EXPECT_TRUE(parsed.parse(out)) << parsed.error();
    return parsed.frames;
}

std::string compressed(const std::string& plain) {
    // compressBound gives the largest size the output can need. compress takes that capacity in
    // size and replaces it with the real length, to which the string is then cut.
    std::string out(compressBound(plain.size()), '\0');
    uLongf size = out.size();
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(plain.data()), plain.size());
    out.resize(size);
    return out;
}

}  // namespace

TEST(Id3v24ConverterTest, TextIsStoredAsTwoPointThreeCanHoldIt) {
    const auto frames =
        converted(frame24("TIT2", bytes("\x03Gr\xC3\xBC\xC3\x9F"
                                        "e")) +                 // UTF-8 that fits Latin-1
                  frame24("TPE1", bytes("\x03\xE2\x98\xBA")) +  // UTF-8 that does not
                  frame24("TALB", bytes("\x02\x00"
                                        "A\x20\xAC")) +  // UTF-16BE
                  frame24("TCOM", bytes("\x01\xFF\xFE"
                                        "B\x00")) +  // UTF-16 stays
                  frame24("TPE2", bytes("\x03"
                                        "One\0Two\0")) +  // several values
                  frame24("COMM", bytes("\x03"
                                        "eng"
                                        "d\xC3\xA9sc\0"
                                        "t\xE2\x82\xAC"
                                        "xt")) +
                  frame24("TXXX", bytes("\x03"
                                        "key\0val\xC3\xBC"
                                        "e")) +
                  frame24("APIC", bytes("\x03"
                                        "image/png\0\x03"
                                        "\xE2\x98\xBA\0"
                                        "PNGDATA")));
    // Text that fits ISO-8859-1 gets encoding 0, other text becomes UTF-16 with a byte order mark.
    // A frame has one encoding byte for all its texts, so the euro sign in the COMM text also
    // forces its description into UTF-16. In APIC the MIME type stays in single bytes and only the
    // description changes. Several values are joined by a slash, and the zero that ended the last
    // one is dropped.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"TIT2", bytes("\x00Gr\xFC\xDF"
                       "e")},
        {"TPE1", bytes("\x01\xFF\xFE\x3A\x26")},
        {"TALB", bytes("\x01\xFF\xFE"
                       "A\x00\xAC\x20")},
        {"TCOM", bytes("\x01\xFF\xFE"
                       "B\x00")},
        {"TPE2", bytes("\x00"
                       "One/Two")},
        {"COMM", bytes("\x01"
                       "eng\xFF\xFE"
                       "d\x00\xE9\x00s\x00"
                       "c\x00\x00\x00\xFF\xFE"
                       "t\x00\xAC\x20x\x00t\x00")},
        {"TXXX", bytes("\x00"
                       "key\0val\xFC"
                       "e")},
        {"APIC", bytes("\x01"
                       "image/png\0\x03\xFF\xFE\x3A\x26\x00\x00"
                       "PNGDATA")},
    };
    // The frames are compared by position below, so a differing count has to stop the test first.
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(frames[i].id, expected[i].first);
        EXPECT_EQ(frames[i].data, expected[i].second) << expected[i].first;
    }
}

TEST(Id3v24ConverterTest, FramesNewInTwoPointFourTakeTheirOldForms) {
    // One 2.4 time stamp is spread over three 2.3 frames, and two lists of people are merged into
    // one.
    const auto frames = converted(frame24("TDRC", latin1("2004-05-06T12:34:56")) +
                                  frame24("TDOR", latin1("1999-02")) +
                                  frame24("TCON", bytes("\x00"
                                                        "17\0Rock\0RX")) +
                                  frame24("TIPL", bytes("\x00"
                                                        "mix\0Ann\0")) +
                                  frame24("TMCL", bytes("\x03"
                                                        "piano\0J\xC3\xB6rg")) +
                                  frame24("TSOP", bytes("\x03S\xC3\xB6rt")) +
                                  frame24("RVA2", bytes("\0\x01\xFD\x00\x00\x00\x00")));
    std::map<std::string, std::string> byId;
    // Data of equal ids is appended, so a frame written twice shows up as a doubled value.
    for (const auto& f : frames) byId[f.id] += f.data;
    EXPECT_EQ(byId["TYER"], latin1("2004"));
    // TDAT is day then month: 2004-05-06 gives 0605.
    EXPECT_EQ(byId["TDAT"], latin1("0605"));
    EXPECT_EQ(byId["TIME"], latin1("1234"));
    EXPECT_EQ(byId["TORY"], latin1("1999"));
    // The codes move to the front in parentheses and the plain name follows, since 2.3 has one
    // text here instead of a list.
    EXPECT_EQ(byId["TCON"], latin1("(17)(RX)Rock"));
    // Both lists end up in one frame with a zero after each entry, including the last, which had
    // none in the source. The two UTF-8 bytes C3 B6 become the single byte F6.
    EXPECT_EQ(byId["IPLS"], bytes("\x00mix\0Ann\0piano\0J\xF6rg\0"));
    // No 2.3 form: kept under their own names, text converted.
    EXPECT_EQ(byId["TSOP"], bytes("\x00S\xF6rt"));
    // This frame holds binary data, so its bytes must pass through without text conversion.
    EXPECT_EQ(byId["RVA2"], bytes("\0\x01\xFD\x00\x00\x00\x00"));
    for (const char* gone : {"TDRC", "TDOR", "TIPL", "TMCL"}) EXPECT_EQ(byId.count(gone), 0u);
    // The time stamp gives three frames, and TORY, TCON, IPLS, TSOP and RVA2 one each.
    EXPECT_EQ(frames.size(), 8u);

    // A year frame already there is never doubled: the time stamp stays as it is.
    const auto kept = converted(frame24("TYER", latin1("2001")) + frame24("TDRC", latin1("2004")));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].id, "TDRC");
    // A recording time that is no time stamp stays too.
    EXPECT_EQ(converted(frame24("TDRC", latin1("spring")))[0].id, "TDRC");
}

TEST(Id3v24ConverterTest, FrameFlagsAndTheirExtraBytes) {
    const std::string plain = latin1("Compressed title");
    // Flags: 0x4000 tag alter preservation (status), then the format byte:
    // 0x40 grouping, 0x08 compression, 0x04 encryption, 0x02 unsynchronisation, 0x01 length.
    const auto frames = converted(
        frame24("TIT2", syncsafe(static_cast<uint32_t>(plain.size())) + compressed(plain), 0x0009) +
        frame24("TALB",
                bytes("\x00"
                      "A\xFF\x00\xE0"),
                0x0002) +
        frame24("TPE1", bytes("\x07") + latin1("Grouped"), 0x0040) +
        frame24("TCOM", bytes("\x05") + bytes("\x80secret"), 0x0004) +
        frame24("TENC", latin1("kept"), 0x4000));
    ASSERT_EQ(frames.size(), 5u);
    // The length field is gone and the data inflated, so the frame no longer needs a flag.
    EXPECT_EQ(frames[0].data, plain);
    EXPECT_EQ(frames[0].flags, 0);
    EXPECT_EQ(frames[1].data, bytes("\x00"
                                    "A\xFF\xE0"));
    // The format bits have other places in 2.3: grouping moves from 0x40 to 0x20 and encryption
    // from 0x04 to 0x40. The group byte stays at the front of the data.
    EXPECT_EQ(frames[2].flags, 0x0020);
    EXPECT_EQ(frames[2].data, bytes("\x07") + latin1("Grouped"));
    EXPECT_EQ(frames[3].flags, 0x0040);  // encrypted: carried over as it is
    EXPECT_EQ(frames[3].data, bytes("\x05\x80secret"));
    // The status bit moves up by one, from 0x4000 to 0x8000.
    EXPECT_EQ(frames[4].flags, 0x8000);

    // The whole tag unsynchronised.
    const auto whole = converted(frame24("TIT2", bytes("\x00\xFF\x00\xE0")), 0x80);
    // The header flag 0x80 applies to the frame although its own flags are 0: FF 00 E0 is read as
    // FF E0.
    EXPECT_EQ(whole[0].data, bytes("\x00\xFF\xE0"));
}

TEST(Id3v24ConverterTest, AFrameThatCannotBeReadIsLeftOutAndTheRestKept) {
    const struct {
        std::string frame;
        const char* reason;
    } cases[] = {
        {frame24("TIT2", bytes("\x07text")), "ID3v2.4 frame TIT2 has an unknown text encoding"},
        {frame24("COMM", bytes("\x00"
                               "eng"
                               "no terminator")),
         "ID3v2.4 frame COMM lacks the end of a text"},
        {frame24("COMM", bytes("\x00"
                               "e")),
         "ID3v2.4 frame COMM is too short"},
        {frame24("TIT2", syncsafe(40) + "not zlib data", 0x0009),
         "ID3v2.4 frame TIT2 does not decompress"},
        {frame24("POPM", bytes("\x01\x02"), 0x0041), "ID3v2.4 frame POPM has no data"},
    };
    // Sound frames on both sides show that reading goes on at the right place behind the damaged
    // one.
    const std::string before = frame24("TPE1", latin1("Before"));
    const std::string after = frame24("TALB", latin1("After"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Id3v24Converter converter;
        std::string out;
        ASSERT_TRUE(converter.convert(tag(4, before + c.frame + after), out)) << converter.error();
        // The damaged frame leaves no trace: the output equals a tag built from the two neighbours
        // alone, without padding.
        EXPECT_EQ(out,
                  tag(3, frame23("TPE1", latin1("Before")) + frame23("TALB", latin1("After"))));
        EXPECT_EQ(converter.skipped(), std::vector<CString>{c.reason});
        // A skipped frame is not an error; it is reported by skipped() alone.
        EXPECT_EQ(converter.error(), "");
    }
    // A tag that is no sound 2.4 tag is still refused.
    Id3v24Converter converter;
    std::string out = "untouched";
    EXPECT_FALSE(converter.convert(tag(3, frame23("TIT2", latin1("x"))), out));
    EXPECT_EQ(converter.error(), "not an ID3v2.4 tag");
    // On failure the output string keeps what the caller had in it.
    EXPECT_EQ(out, "untouched");
}
