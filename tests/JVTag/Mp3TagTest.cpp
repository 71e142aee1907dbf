// The mp3 handler through the tag facade, on temporary copies of the fixtures and on files
// made of fixture audio with tags built byte by byte.
#include "JVTag/Mp3Tag.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <random>

#include "JVTag/Id3v2Frames.h"
#include "JVTag/JVTag.h"
#include "tests/JVTag/Id3TestBytes.h"
#include "tests/JVTag/MutagenOracle.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"

using namespace id3test;

namespace {

class Mp3TagTest : public ::testing::Test {
protected:
    std::string copy(const char* name) {
        const std::string path = dir.file(name).str();
        TempDir::write(path.c_str(), TempDir::read(fixture(name).c_str()));
        return path;
    }
    std::string make(const char* name, const std::string& bytes) {
        const std::string path = dir.file(name).str();
        TempDir::write(path.c_str(), bytes);
        return path;
    }
    static std::string read(const std::string& path) { return TempDir::read(path.c_str()); }

    // The frames of the file's ID3v2 tag as stored.
    static std::vector<Id3v2Frames::Frame> framesOf(const std::string& path) {
        const std::string bytes = read(path);
        Id3v2Frames parsed;
        EXPECT_TRUE(parsed.parse(bytes)) << parsed.error();
        return parsed.frames;
    }
    static std::string frameData(const std::string& path, const char* id) {
        for (const auto& frame : framesOf(path)) {
            if (frame.id == id)
                return frame.data;
        }
        return "(none)";
    }
    // The audio between the tags, which no write may change.
    static std::string audioOf(const std::string& path) {
        std::string bytes = read(path);
        const uint64_t begin =
            bytes.compare(0, 3, "ID3") == 0
                ? Id3v2Frames::tagSize(reinterpret_cast<const uint8_t*>(bytes.data()))
                : 0;
        size_t end = bytes.size();
        if (end >= begin + 128 && bytes.compare(end - 128, 3, "TAG") == 0)
            end -= 128;
        return bytes.substr(begin, end - begin);
    }
    static int write(const std::string& path,
                     std::initializer_list<std::pair<const char*, const char*>> values) {
        JVTag tag(path.c_str());
        for (const auto& [key, value] : values) tag.set(key, value);
        return tag.write();
    }

    TempDir dir;
};

}  // namespace

TEST_F(Mp3TagTest, ReadsTheBasicKeysOfEveryTagVersion) {
    const struct {
        const char* name;
        const char* title;
        const char* artist;
        const char* album;
        const char* genre;
        const char* track;
        const char* year;
    } cases[] = {
        {"tagged-v23.mp3", "Sine Title", "Sine Artist", "Sine Album", "Jazz", "7/12", "2006"},
        {"tagged-v24.mp3",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x98\xBA",
         "Sine Artist", "Sine Album", "Jazz", "7/12", "2006"},
        {"tagged-v1.mp3", "V1 Title", "V1 Artist", "V1 Album", "(17)", "5", "1999"},
        // The ID3v2 tag has only an artist: the rest comes from the ID3v1 tag.
        {"tagged-both.mp3", "V1 Title", "V2 Artist", "", "(8)", "", "1999"},
        {"cbr.mp3", "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JVTag tag;
        EXPECT_EQ(tag.read(copy(c.name).c_str(), 1), 1);
        EXPECT_EQ(tag.get("TIT2"), c.title);
        EXPECT_EQ(tag.get("TPE1"), c.artist);
        EXPECT_EQ(tag.get("TALB"), c.album);
        EXPECT_EQ(tag.get("TCON"), c.genre);
        EXPECT_EQ(tag.get("TRCK"), c.track);
        EXPECT_EQ(tag.get("TYER"), c.year);
        EXPECT_EQ(tag.get("TLEN"), "1044");
        EXPECT_EQ(tag.hasMessage, 0);
        CStringList keys;
        tag.getKeys(keys);
        EXPECT_EQ(keys.GetCount(), 7);
    }
    EXPECT_EQ(Mp3Tag::getDuration(copy("vbr.mp3").c_str()), "1044");
    EXPECT_EQ(Mp3Tag::getDuration(dir.file("missing.mp3")), "");
}

TEST_F(Mp3TagTest, RawFramesCommentsAndInfo) {
    const std::string both =
        make("both.mp3", mp3(tag(3, frame23("TPE1", latin1("A")) + frame23("TPE1", latin1("B")) +
                                        frame23("COMM", bytes("\0eng\0first")) +
                                        frame23("RVA2", bytes("\0\x01\xF4\x00\x00\x00\x00")) +
                                        frame23("COMM", bytes("\0eng\0second"))),
                             v1("T", "", "", "", "", 0, 255)));
    JVTag multiple;
    EXPECT_EQ(multiple.hasMultipleValues(both.c_str()), 1);
    JVTag raw;
    raw.rawFrames = 1;
    EXPECT_EQ(raw.read(both.c_str(), 1), 1);
    EXPECT_EQ(raw.get("TPE1"), "B");
    EXPECT_EQ(raw.get("TIT2"), "T");
    EXPECT_EQ(raw.get("TLEN"), "");
    // One artist in each tag is no multiple value.
    const std::string one =
        make("one.mp3", mp3(tag(3, frame23("TPE1", latin1("A"))), v1("", "A", "", "", "", 0, 255)));
    EXPECT_EQ(JVTag().hasMultipleValues(one.c_str()), 0);

    JVTag comments;
    double gain = 7;
    EXPECT_EQ(comments.getComments(both.c_str(), &gain), "first second ");
    EXPECT_DOUBLE_EQ(gain, -6);
    gain = 7;
    EXPECT_EQ(JVTag().getComments(one.c_str(), &gain), "");
    EXPECT_EQ(gain, 7);

    EXPECT_EQ(JVTag().getInfo(both.c_str()),
              "id3v1 = \r\nTIT2 = T\r\nid3v2 = \r\nTPE1 = A\r\nTPE1 = B\r\nCOMM = first\r\n"
              "RVA2 = -6.000000\r\nCOMM = second\r\n");
    EXPECT_EQ(JVTag().getInfo(dir.file("missing.mp3")), "id3v1 = \r\nid3v2 = \r\n");
}

TEST_F(Mp3TagTest, WritesTheBasicFieldsAndKeepsTheAudio) {
    const std::string path = copy("tagged-v23.mp3");
    const std::string audio = audioOf(path);
    EXPECT_EQ(write(path, {{"TIT2", "Caf\xC3\xA9"},
                           {"TPE1", "\xE2\x98\xBA Smile"},
                           {"TRCK", "3/12"},
                           {"TCON", "Rock"},
                           {"COMM", "new comment"},
                           {"TLEN", "99"},
                           {"FILE", "/elsewhere"}}),
              1);
    // ISO-8859-1 where every character fits, UTF-16 otherwise.
    EXPECT_EQ(frameData(path, "TIT2"), bytes("\0Caf\xE9"));
    EXPECT_EQ(frameData(path, "TPE1"), bytes("\x01\xFF\xFE\x3A\x26 \0S\0m\0i\0l\0e\0"));
    EXPECT_EQ(frameData(path, "TRCK"), latin1("3/12"));
    EXPECT_EQ(frameData(path, "TCON"), latin1("Rock"));
    EXPECT_EQ(frameData(path, "COMM"), bytes("\0XXX\0new comment"));
    EXPECT_EQ(frameData(path, "TLEN"), "(none)");
    EXPECT_EQ(frameData(path, "TALB"), bytes("\0Sine Album\0"));  // not named: kept
    EXPECT_EQ(audioOf(path), audio);
    // The file had no ID3v1 tag and gets none.
    const std::string bytes = read(path);
    EXPECT_NE(bytes.substr(bytes.size() - 128, 3), "TAG");
    JVTag back;
    back.read(path.c_str(), 1);
    EXPECT_EQ(back.get("TIT2"), "Caf\xC3\xA9");
    EXPECT_EQ(back.get("TPE1"), "\xE2\x98\xBA Smile");
}

TEST_F(Mp3TagTest, TrackNumbersKeepTheirTotalAndTheirSize) {
    const std::string path =
        make("t.mp3", mp3(tag(3, frame23("TRCK", latin1("4/9"))), v1("", "", "", "", "", 4, 255)));
    const struct {
        const char* value;
        const char* stored;
    } cases[] = {
        {"3/12", "3/12"}, {"300", "300"}, {"0", "300"}, {"x", "300"}, {"07/", "7"}, {"5/x", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        write(path, {{"TRCK", c.value}});
        EXPECT_EQ(frameData(path, "TRCK"), latin1(c.stored));
    }
    // ID3v1 holds one byte: track 300 is left out of it rather than wrapped round to 44.
    write(path, {{"TRCK", "300"}, {"TIT2", "x"}});
    const std::string bytes = read(path);
    EXPECT_EQ(bytes[bytes.size() - 2], '\0');
}

TEST_F(Mp3TagTest, DeletingRemovesOnlyWhatIsNamed) {
    const std::string path = copy("tagged-v23.mp3");
    const std::string audio = audioOf(path);
    JVTag tag(path.c_str());
    tag.set("TIT2", "changed");
    tag.deleteKeys.set("TCON", "1");
    tag.deleteKeys.set("TPE2", "1");  // not one of the basic fields: ignored
    EXPECT_EQ(tag.write(), 1);
    EXPECT_EQ(frameData(path, "TCON"), "(none)");
    EXPECT_EQ(frameData(path, "TIT2"), bytes("\0Sine Title\0"));
    EXPECT_EQ(frameData(path, "TPE1"), bytes("\0Sine Artist\0"));

    // Nothing to remove and an ID3v1 tag in place: nothing is written.
    const std::string before = read(path);
    JVTag again(path.c_str());
    again.deleteKeys.set("TCON", "1");
    EXPECT_EQ(again.write(), 0);
    EXPECT_EQ(read(path), before);

    JVTag strip(path.c_str());
    strip.deleteWholeTag = 1;
    EXPECT_EQ(strip.write(), 1);
    EXPECT_EQ(read(path), audio);
    EXPECT_EQ(strip.write(), 0);  // no tag left to remove
    EXPECT_EQ(read(path), audio);
}

TEST_F(Mp3TagTest, FramesIdThreeLibCannotParseSurviveAWrite) {
    std::string deflated(100, '\0');
    uLongf size = deflated.size();
    compress(reinterpret_cast<Bytef*>(deflated.data()), &size,
             reinterpret_cast<const Bytef*>("\0Packed"), 7);
    deflated.resize(size);
    const std::string kept =
        frame23("TSOP", latin1("Sort")) + frame23("RVA2", bytes("\0\x01\xFD\0\0\0\0")) +
        frame23("XYZW", "private bytes") + frame23("PRIV", bytes("owner\0\x01\x02")) +
        frame23("TCOM", bytes("\x05secret"), 0x0040) +
        frame23("IPLS", bytes("\x01\xFF\xFE"
                              "A\0\0\0\xFF\xFE"
                              "B\0\0\0")) +
        frame23("PCNT", bytes("\0\0\0\0\0\0\0\x41"));
    const std::string path =
        make("kept.mp3", mp3(tag(3, kept + frame23("TIT3", bigEndian(7, 4) + deflated, 0x0080) +
                                        frame23("TIT2", latin1("Old")))));
    EXPECT_EQ(write(path, {{"TIT2", "New"}}), 1);
    const auto frames = framesOf(path);
    std::string stored;
    for (const auto& frame : frames) {
        if (frame.id != "TIT2" && frame.id != "TIT3")
            stored += frame23(frame.id, frame.data, frame.flags);
    }
    EXPECT_EQ(stored, kept);
    EXPECT_EQ(frameData(path, "TIT3"), bytes("\0Packed"));  // inflated, same text
    EXPECT_EQ(frameData(path, "TIT2"), latin1("New"));
}

// An extended-header flag with no extended header behind it (a frame begins there) is
// passed over, as mutagen passes it over; the tag was refused whole. A real extended header
// is still skipped.
TEST_F(Mp3TagTest, AFalseExtendedHeaderFlagCostsNothing) {
    const std::string frames =
        frame24("TIT2", latin1("Flagged")) + frame24("TPE1", latin1("Someone"));
    for (const int major : {3, 4}) {
        SCOPED_TRACE(major);
        const std::string body =
            major == 4 ? frames
                       : frame23("TIT2", latin1("Flagged")) + frame23("TPE1", latin1("Someone"));
        const std::string path = make("flagged.mp3", mp3(tag(major, body, 0x40)));
        EXPECT_EQ(readWithMutagen(path).first("title"), "Flagged");
        JVTag tag;
        ASSERT_EQ(tag.read(path.c_str(), 1), 1) << tag.lastError();
        EXPECT_EQ(tag.get("TIT2"), "Flagged");
        EXPECT_EQ(tag.get("TPE1"), "Someone");
        EXPECT_EQ(write(path, {{"TALB", "Album"}}), 1);
        const MutagenReading after = readWithMutagen(path);
        EXPECT_EQ(after.first("title"), "Flagged");
        EXPECT_EQ(after.first("album"), "Album");
    }
    // A 2.4 extended header of six bytes (its size, one flag byte, no flags) before the frames.
    const std::string extended = std::string("\0\0\0\x06\x01\0", 6);
    const std::string path = make("extended.mp3", mp3(tag(4, extended + frames, 0x40)));
    JVTag tag;
    ASSERT_EQ(tag.read(path.c_str(), 1), 1) << tag.lastError();
    EXPECT_EQ(tag.get("TIT2"), "Flagged");
}

// A 2.4 tag is written back as 2.4: its frames keep their bytes, also those that carry a
// data length, several values, or contents no reader here can parse.
TEST_F(Mp3TagTest, AnIdThreeVTwoPointFourTagStaysTwoPointFourWithEveryFrame) {
    const std::string kept =
        frame24("TIT2", bytes("\x03\xE2\x98\xBA")) + frame24("TDRC", latin1("2004-05-06")) +
        frame24("TSOP", bytes("\x03S\xC3\xB6rt")) + frame24("TXXX", bytes("\x03k\0v\0w")) +
        frame24("TPE1", syncsafe(4) + bytes("\0A\0B"), 0x0001) +
        frame24("PRIV", "owner" + std::string(300, '\x7F')) +
        frame24("COMM", bytes("\x03"
                              "eng"
                              "x"));  // no end to its description: left out of reading
    const std::string path = make("v24.mp3", mp3(tag(4, kept)));
    const std::string audio = audioOf(path);
    EXPECT_EQ(write(path, {{"TALB", "Album"}}), 1);
    EXPECT_EQ(read(path)[3], 4);
    std::string stored;
    for (const auto& frame : framesOf(path)) {
        if (frame.id != "TALB")
            stored += frame24(frame.id, frame.data, frame.flags);
    }
    EXPECT_EQ(stored, kept);
    // Frame sizes are syncsafe numbers, as 2.4 has them.
    EXPECT_NE(read(path).find(kept), std::string::npos);
    EXPECT_EQ(frameData(path, "TALB"), latin1("Album"));
    EXPECT_EQ(audioOf(path), audio);
    JVTag back;
    back.read(path.c_str(), 1);
    EXPECT_EQ(back.get("TIT2"), "\xE2\x98\xBA");
    EXPECT_EQ(back.get("TYER"), "2004");
    EXPECT_EQ(back.get("TPE1"), "A; B");
    EXPECT_EQ(back.hasMessage, 0);

    // The year of a 2.4 tag is its recording time.
    EXPECT_EQ(write(path, {{"TYER", "1999"}}), 1);
    EXPECT_EQ(frameData(path, "TDRC"), latin1("1999"));
    EXPECT_EQ(frameData(path, "TYER"), "(none)");

    // A tag unsynchronised as a whole keeps its frames as they lie, each marked as
    // unsynchronised: 0xFF 0xE0 ("\xFF\xE0" in ISO-8859-1) is stored as 0xFF 0x00 0xE0.
    const std::string unsynchronised = bytes("\0\xFF\0\xE0");
    const std::string whole =
        make("unsync24.mp3", mp3(tag(4, frame24("TIT2", unsynchronised), 0x80)));
    EXPECT_EQ(readWithMutagen(whole).first("title"), "\xC3\xBF\xC3\xA0");
    EXPECT_EQ(write(whole, {{"TALB", "Album"}}), 1);
    EXPECT_EQ(static_cast<unsigned char>(read(whole)[5]), 0u);
    EXPECT_EQ(framesOf(whole).front().flags, 0x0002);
    EXPECT_EQ(frameData(whole, "TIT2"), unsynchronised);
    EXPECT_EQ(readWithMutagen(whole).first("title"), "\xC3\xBF\xC3\xA0");
    JVTag title;
    title.read(whole.c_str(), 1);
    EXPECT_EQ(title.get("TIT2"), "\xC3\xBF\xC3\xA0");
}

// An ID3v2.2 tag is written as 2.3: each frame keeps its contents under its 2.3 name, the
// sort orders and compilation flag of a common encoder too; a picture's image format becomes
// a MIME type and a link names the 2.3 frame. The listing shows the frames by those names.
TEST_F(Mp3TagTest, AnIdThreeVTwoPointTwoTagIsConverted) {
    const struct {
        const char* id22;
        const char* id23;
        std::string data;
        std::string data23;  // empty: the same contents
    } frames[] = {
        {"TT2", "TIT2", latin1("Old Title"), ""},
        {"TP1", "TPE1", bytes("\x01\xFF\xFEO\0n\0e\0"), ""},
        {"TCP", "TCMP", latin1("1"), ""},
        {"TST", "TSOT", latin1("Title sort"), ""},
        {"TSA", "TSOA", latin1("Album sort"), ""},
        {"TSP", "TSOP", latin1("Artist sort"), ""},
        {"TS2", "TSO2", latin1("Album artist sort"), ""},
        {"TSC", "TSOC", latin1("Composer sort"), ""},
        {"COM", "COMM", bytes("\0eng\0remark"), ""},
        {"PIC", "APIC", bytes("\0JPG\x03\0\xFF\xD8picture"),
         bytes("\0image/jpeg\0\x03\0\xFF\xD8picture")},
        {"LNK", "LINK", bytes("TT2http://example.net/\0"), bytes("TIT2http://example.net/\0")},
    };
    std::string tag22;
    for (const auto& f : frames) tag22 += frame22(f.id22, f.data);
    const std::string path = make("v22.mp3", mp3(tag(2, tag22)));
    const CString listing = JVTag().getInfo(path.c_str());
    for (const char* line :
         {"TIT2 = Old Title\r\n", "TPE1 = One\r\n", "TCMP = 1\r\n", "TSOT = Title sort\r\n",
          "TSOA = Album sort\r\n", "TSOP = Artist sort\r\n", "TSO2 = Album artist sort\r\n",
          "TSOC = Composer sort\r\n", "COMM = remark\r\n"}) {
        EXPECT_NE(listing.Find(line), -1) << line << " in\n" << listing.c_str();
    }
    JVTag record;
    EXPECT_EQ(record.read(path.c_str(), 1), 1);
    EXPECT_EQ(record.get("TIT2"), "Old Title");
    EXPECT_EQ(record.message, "ID3v2.2 tag will be converted to ID3v2.3");

    EXPECT_EQ(write(path, {{"TALB", "Album"}}), 1);
    EXPECT_EQ(read(path)[3], 3);
    const auto written = framesOf(path);
    ASSERT_EQ(written.size(), std::size(frames) + 1);
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(frames[i].id22);
        EXPECT_EQ(written[i].id, frames[i].id23);
        EXPECT_EQ(written[i].data, frames[i].data23.empty() ? frames[i].data : frames[i].data23);
    }
    EXPECT_EQ(frameData(path, "TALB"), latin1("Album"));
}

// A 2.2 frame without a 2.3 form is named where the tag is listed and in the log, and the
// tag is never written without it.
TEST_F(Mp3TagTest, AnIdThreeVTwoPointTwoFrameWithoutATwoPointThreeFormIsNamed) {
    const std::string bytes22 =
        mp3(tag(2, frame22("TT2", latin1("Title")) + frame22("XYZ", "data") +
                       frame22("CRM", bytes("owner\0what\0secret")) + frame22("XYZ", "more") +
                       frame22("LNK", bytes("QQQhttp://example.net/\0"))));
    const std::string path = make("odd22.mp3", bytes22);
    testsupport::LogCapture log;
    JVTag record;
    EXPECT_EQ(record.read(path.c_str(), 1), 1);
    EXPECT_EQ(record.get("TIT2"), "Title");
    EXPECT_EQ(record.message,
              "ID3v2.2 frames XYZ, CRM, LNK have no ID3v2.3 form: the tag cannot be written");
    EXPECT_TRUE(
        log.has("Mp3Tag: ID3v2.2 frames without an ID3v2.3 form in " + path + ": XYZ, CRM, LNK"))
        << log.text();
    EXPECT_EQ(JVTag().getInfo(path.c_str()),
              "id3v1 = \r\nid3v2 = \r\nTIT2 = Title\r\n"
              "ID3v2.2 frames not converted = XYZ, CRM, LNK\r\n");

    JVTag edit(path.c_str());
    edit.set("TALB", "Album");
    EXPECT_EQ(edit.write(), 0);
    EXPECT_NE(edit.lastError().Find("XYZ, CRM, LNK"), -1) << edit.lastError().c_str();
    std::string picture = "picture";
    BYTE* data = reinterpret_cast<BYTE*>(picture.data());
    int length = 7;
    EXPECT_EQ(JVTag().setArt(path.c_str(), &data, &length), 0);
    EXPECT_EQ(read(path), bytes22);
}

TEST_F(Mp3TagTest, PicturesInAndOut) {
    const std::string path = copy("tagged-both.mp3");
    const std::string v1Before = read(path).substr(read(path).size() - 128);
    std::string picture(300, '\0');
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7);
    BYTE* data = reinterpret_cast<BYTE*>(picture.data());
    int length = static_cast<int>(picture.size());
    JVTag art(path.c_str());
    art.set("mimetype", "image/png");
    EXPECT_EQ(art.setArt(path.c_str(), &data, &length), 1);
    EXPECT_EQ(read(path).substr(read(path).size() - 128), v1Before);  // ID3v1 untouched
    EXPECT_EQ(frameData(path, "APIC"), bytes("\0image/png\0\0\0") + picture);

    BYTE* out = nullptr;
    int outLength = 0;
    EXPECT_EQ(JVTag().getArt(path.c_str(), &out, &outLength, ""), 1);
    std::unique_ptr<BYTE[]> owned(out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(outLength)), picture);

    // A second picture replaces the first.
    std::string small = "tiny";
    data = reinterpret_cast<BYTE*>(small.data());
    length = 4;
    EXPECT_EQ(art.setArt(path.c_str(), &data, &length), 1);
    size_t pictures = 0;
    for (const auto& frame : framesOf(path)) pictures += frame.id == "APIC";
    EXPECT_EQ(pictures, 1u);

    // Without a picture in the tag, the folder's picture.
    const std::string plain = copy("cbr.mp3");
    TempDir::write(dir.file("folder.jpg"), "folder picture");
    out = nullptr;
    EXPECT_EQ(JVTag().getArt(plain.c_str(), &out, &outLength, ""), 1);
    owned.reset(out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(outLength)),
              "folder picture");
}

TEST_F(Mp3TagTest, DamagedFilesAreNeitherReadNorWritten) {
    std::mt19937 rng(3);
    std::string noise(6000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    const std::string title = frame23("TIT2", latin1("Title"));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.mp3", ""},
        {"short.mp3", "ID3\x04"},
        {"noise.mp3", noise},
        {"text.mp3", "this is no mp3 file\n"},
        {"cut-tag.mp3", tag(3, title).substr(0, 14)},
        {"tag-past-end.mp3",
         tag(3, title + std::string(5000, 'x')).substr(0, 200) + mp3().substr(0, 100)},
        {"frame-past-end.mp3",
         mp3(tag(3, title.substr(0, 4) + bigEndian(9999, 4) + title.substr(8)))},
        {"bad-compression.mp3", mp3(tag(3, frame23("TIT3", bigEndian(50, 4) + "no zlib", 0x0080)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = make(c.name, c.bytes);
        JVTag tag;
        EXPECT_EQ(tag.read(path.c_str(), 1), 0);
        EXPECT_EQ(write(path, {{"TIT2", "x"}}), 0);
        std::string picture = "picture";
        BYTE* data = reinterpret_cast<BYTE*>(picture.data());
        int length = 7;
        EXPECT_EQ(JVTag().setArt(path.c_str(), &data, &length), 0);
        JVTag strip(path.c_str());
        strip.deleteWholeTag = 1;
        EXPECT_EQ(strip.write(), 0);
        EXPECT_EQ(read(path), c.bytes);
    }
    // A missing file stays missing (id3lib would have made a file of a tag alone).
    const CString missing = dir.file("missing.mp3");
    EXPECT_EQ(JVTag().read(missing, 1), 0);
    EXPECT_EQ(write(missing.str(), {{"TIT2", "x"}}), 0);
    EXPECT_FALSE(std::filesystem::exists(missing.str()));
}

TEST_F(Mp3TagTest, AFailedWriteLeavesTheFileAndAGoodOneItsPlaceAndMode) {
    // A name so long that no temporary file can be made beside it.
    const std::string longName = std::string(250, 'n') + ".mp3";
    const std::string path = copy("tagged-v23.mp3");
    const std::string longPath = make(longName.c_str(), read(path));
    EXPECT_EQ(write(longPath, {{"TIT2", "x"}}), 0);
    EXPECT_EQ(read(longPath), read(path));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path().str()))
        ++entries;
    EXPECT_EQ(entries, 2u);

    // A file anybody may write in a folder nobody may: no temporary file can be made beside
    // it. Root writes anywhere, so the write runs as a user.
    ASSERT_EQ(chmod(dir.path(), 0755), 0);
    const std::string folder = dir.file("ro").str();
    std::filesystem::create_directory(folder);
    const std::string inside = folder + "/song.mp3";
    TempDir::write(inside.c_str(), read(path));
    ASSERT_EQ(chmod(inside.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    {
        testsupport::AsUnprivilegedUser user;
        JVTag tag(inside.c_str());
        tag.set("TIT2", "x");
        EXPECT_EQ(tag.write(), 0);
        EXPECT_NE(tag.lastError().Find("Permission denied"), -1) << tag.lastError().c_str();
    }
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(read(inside), read(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);

    // Through a symbolic link the file it names is changed; the link stays a link.
    chmod(path.c_str(), 0640);
    const std::string link = dir.file("link.mp3").str();
    std::filesystem::create_symlink(path, link);
    EXPECT_EQ(write(link, {{"TIT2", "Linked"}}), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(frameData(path, "TIT2"), latin1("Linked"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
