// The mp3 handler checked against mutagen's reading of the same files: mp3 files that ffmpeg
// encodes (or mutagen tags), some with bytes edited afterwards, read and written through the
// tag facade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "tests/JVTag/Id3TestBytes.h"
#include "tests/JVTag/MutagenOracle.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

using namespace id3test;

namespace {

// Each test makes a real mp3 in a temporary directory, has mutagen read it as the reference and
// compares that with what JVTag reads before or after a write. Files start in encode; where a test
// needs a tag that ffmpeg does not write, it encodes without one and then adds it through
// tagWithMutagen or as raw bytes put before the audio. The helpers pass only a path between them,
// so the file on disk is the shared state and the order of edits, writes and readings matters.
// Lengths are also checked against the audio that ffmpeg decodes.
class Mp3MutagenTest : public ::testing::Test {
protected:
    // A mono sine tone of the given length that ffmpeg encodes to mp3 with the extra
    // arguments (tag version, metadata, bit rate).
    std::string encode(const char* name, double seconds, const std::vector<std::string>& extra) {
        const std::string path = dir.file(name).str();
        // ffmpeg applies options to the next file named, so "-f lavfi" must stand before "-i", and
        // the channel count and codec after it, where they describe the output.
        std::vector<std::string> args = {
            "/usr/bin/ffmpeg",
            "-v",
            "error",
            "-y",
            "-f",
            "lavfi",
            "-i",
            "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds),
            "-ac",
            "1",
            "-c:a",
            "libmp3lame"};
        // The extra arguments must come before the output path, or ffmpeg would not apply them to
        // that file.
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(path);
        const ProcessResult r = runProcess(args);
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only return from a void
        // function. After a failed encoding the test goes on with the path.
        EXPECT_EQ(r.status, 0) << r.err;
        return path;
    }
    // Tags an untagged mp3 through mutagen; code is Python run with `f` the ID3 object.
    static void tagWithMutagen(const std::string& path, const std::string& code, int version) {
        // ID3() starts an empty tag without loading the file, so the saved frames are those that
        // code adds. The path travels as sys.argv[1] and needs no Python quoting. With
        // v23_sep=None mutagen stores several values of a 2.3 field as separate values; its
        // default would join them with "/".
        const std::string script =
            "import sys\nfrom mutagen.id3 import ID3, TALB, TCON, TDRC, TIT2, TPE1, TRCK\n"
            "f = ID3()\n" +
            code + "\nf.save(sys.argv[1], v2_version=" + std::to_string(version) +
            ", v23_sep=None)\n";
        const ProcessResult r = runProcess({"/usr/bin/python3", "-c", script, path});
        // A failed ASSERT returns from this helper alone; the calling test carries on with the
        // file as it is.
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static std::string read(const std::string& path) { return TempDir::read(path.c_str()); }
    static void write(const std::string& path, const std::string& bytes) {
        TempDir::write(path.c_str(), bytes);
    }
    // Puts a frame first in the file's ID3v2 tag, whose size grows by the frame's.
    static void insertFrame(const std::string& path, const std::string& frame) {
        std::string bytes = read(path);
        ASSERT_EQ(bytes.compare(0, 3, "ID3"), 0);
        // The size is syncsafe: four bytes with seven bits each, highest first. Bytes 00 00 02 01
        // give 2 * 128 + 1 = 257; a frame of 15 bytes makes it 272, stored as 00 00 02 10.
        uint32_t size = 0;
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | (static_cast<unsigned char>(bytes[i]) & 0x7F);
        // The first six bytes (mark, version, flags) stay. The size does not count the ten-byte
        // tag header, so it grows by exactly the frame's bytes. Putting the frame at offset 10
        // supposes a tag without an extended header.
        bytes = bytes.substr(0, 6) + syncsafe(size + static_cast<uint32_t>(frame.size())) + frame +
                bytes.substr(10);
        write(path, bytes);
    }
    // The seconds of audio ffmpeg decodes from the file (mono, 44.1 kHz, 16 bits).
    static double decodedSeconds(const std::string& path) {
        // The exit status is not checked: for a file cut short, what counts is how many samples
        // came out.
        const ProcessResult r = runProcess(
            {"/usr/bin/ffmpeg", "-v", "quiet", "-i", path, "-ac", "1", "-f", "s16le", "-"});
        // Two bytes a sample and 44100 samples a second, so 88200 bytes are one second. No output
        // gives 0.
        return static_cast<double>(r.out.size()) / 2 / 44100;
    }
    static double lengthSeconds(const std::string& path) {
        JVTag tag;
        EXPECT_EQ(tag.read(path.c_str(), 1), 1) << tag.lastError();
        // TLEN is text in milliseconds: "1044" becomes 1.044.
        return std::atof(tag.get("TLEN")) / 1000;
    }
    // Mutagen's values of a field as the library reads several values: each once, "; ".
    static std::string joined(const MutagenReading& m, const std::string& name) {
        // Values keep the order in which they first appear: A, B gives "A; B", and Same, Same
        // gives "Same". A field that mutagen does not report gives an empty string.
        std::vector<std::string> kept;
        auto found = m.tags.find(name);
        if (found != m.tags.end()) {
            for (const std::string& value : found->second) {
                if (std::find(kept.begin(), kept.end(), value) == kept.end())
                    kept.push_back(value);
            }
        }
        std::string out;
        for (const std::string& value : kept) out += (out.empty() ? "" : "; ") + value;
        return out;
    }

    // gtest builds a new fixture for each test, so file names need to differ only within one test.
    TempDir dir;
};

}  // namespace

TEST_F(Mp3MutagenTest, ABadFrameIsSkippedAndTheRestOfTheTagKept) {
    // Each frame breaks one rule: no contents at all, an address without its closing null, a flag
    // for a four-byte data length with one byte behind it, a language of two letters instead of
    // three, or a text encoding of 9 where ID3v2.4 ends at 3.
    const struct {
        const char* name;
        const char* version;
        std::string frame;
    } cases[] = {
        {"empty-tenc-v23.mp3", "3", frame23("TENC", "")},
        {"empty-tenc-v24.mp3", "4", frame24("TENC", "")},
        {"empty-popm-v23.mp3", "3", frame23("POPM", "")},
        {"empty-popm-v24.mp3", "4", frame24("POPM", "")},
        {"cut-popm-v23.mp3", "3", frame23("POPM", "someone@example")},
        {"cut-popm-v24.mp3", "4", frame24("POPM", "x", 0x0001)},
        {"short-comm-v24.mp3", "4", frame24("COMM", bytes("\0en"))},
        {"bad-encoding-v24.mp3", "4", frame24("TIT3", bytes("\x09x"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = encode(c.name, 2,
                                        {"-id3v2_version", c.version, "-metadata",
                                         "title=Kept Title", "-metadata", "artist=Kept Artist"});
        // The bad frame goes before the title and artist, so a reader that stopped at it would
        // lose both.
        insertFrame(path, c.frame);
        const MutagenReading m = readWithMutagen(path);
        ASSERT_TRUE(m.readable) << m.error;
        EXPECT_EQ(m.first("title"), "Kept Title");

        JVTag tag;
        // An ASSERT here would end the whole test; recording the failure and continuing still runs
        // the remaining cases.
        if (!tag.read(path.c_str(), 1)) {
            ADD_FAILURE() << tag.lastError();
            continue;
        }
        EXPECT_EQ(tag.get("TIT2"), m.first("title"));
        EXPECT_EQ(tag.get("TPE1"), m.first("artist"));
        // An mp3 frame of 1152 samples lasts about 0.026 s at 44.1 kHz, so 0.06 allows a
        // difference of two frames.
        EXPECT_NEAR(std::atof(tag.get("TLEN")) / 1000, m.length, 0.06);

        // A write keeps the sound frames, and mutagen reads what it wrote.
        JVTag edit(path.c_str());
        // This record was not read from the file and is given only the album, so title and artist
        // survive only if the write keeps what the file already has.
        edit.set("TALB", "New Album");
        ASSERT_EQ(edit.write(), 1) << edit.lastError();
        const MutagenReading after = readWithMutagen(path);
        EXPECT_EQ(after.first("title"), "Kept Title");
        EXPECT_EQ(after.first("artist"), "Kept Artist");
        EXPECT_EQ(after.first("album"), "New Album");
    }
}

TEST_F(Mp3MutagenTest, AnIdThreeVOneTagIsUpdatedWhereThereIsOneAndNeverAdded) {
    const char* const japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // three characters
    for (const bool hadV1 : {false, true}) {
        SCOPED_TRACE(hadV1 ? "with ID3v1" : "without ID3v1");
        const std::string path = encode(hadV1 ? "v1.mp3" : "v2.mp3", 1,
                                        {"-id3v2_version", "3", "-write_id3v1", hadV1 ? "1" : "0",
                                         "-metadata", "title=Old", "-metadata", "artist=Singer"});
        JVTag edit(path.c_str());
        edit.set("TIT2", japanese);
        ASSERT_EQ(edit.write(), 1) << edit.lastError();

        const std::string bytes = read(path);
        // An ID3v1 tag is the last 128 bytes of a file: "TAG", then 30 bytes of title from offset
        // 3 and 30 of artist from offset 33.
        const std::string tail = bytes.substr(bytes.size() - 128);
        // Checks both directions: the tag must still be there if the file had one, and must not
        // appear if it had none.
        EXPECT_EQ(tail.compare(0, 3, "TAG") == 0, hadV1);
        if (hadV1) {
            // The ID3v1 tag follows the new title as far as ISO-8859-1 can.
            EXPECT_EQ(tail.substr(3, 30), field("???", 30));
            // The artist was not set in this edit, so the old one must stay.
            EXPECT_EQ(tail.substr(33, 30), field("Singer", 30));
        }
        const MutagenReading m = readWithMutagen(path);
        EXPECT_EQ(m.first("title"), japanese);
        EXPECT_EQ(m.first("artist"), "Singer");
        JVTag back;
        ASSERT_EQ(back.read(path.c_str(), 1), 1);
        EXPECT_EQ(back.get("TIT2"), japanese);

        // A write with nothing to do is refused and leaves the file as it was.
        JVTag nothing(path.c_str());
        // The file has no album, so deleting it changes nothing.
        nothing.deleteKeys.set("TALB", "1");
        EXPECT_EQ(nothing.write(), 0);
        EXPECT_EQ(read(path), bytes);
    }
}

TEST_F(Mp3MutagenTest, SeveralValuesOfAFieldAreReadAsMutagenReadsThem) {
    const struct {
        const char* name;
        int version;
        std::string code;  // mutagen's frames; empty: the frames below, as bytes
        std::string frames;
    } cases[] = {
        {"lists-v24.mp3", 4,
         "f.add(TPE1(encoding=3, text=['A', 'B']))\n"
         "f.add(TIT2(encoding=1, text=['T\\u00e9', 'Two']))\n"
         "f.add(TALB(encoding=0, text=['Same', 'Same']))\n"
         "f.add(TCON(encoding=0, text=['17', 'Jazz']))\n"
         "f.add(TRCK(encoding=0, text=['3', '4']))\n"
         "f.add(TDRC(encoding=0, text=['2001', '2002']))",
         ""},
        {"lists-v23.mp3", 3,
         "f.add(TPE1(encoding=1, text=['\\u65e5', 'B']))\n"
         "f.add(TCON(encoding=0, text=['(17)(8)']))",
         ""},
        {"frames-v23.mp3", 3, "",
         frame23("TPE1", latin1("A")) + frame23("TPE1", latin1("B")) +
             frame23("TCON", latin1("(17)Jazz")) + frame23("TIT2", latin1("Only"))},
        {"frames-v22.mp3", 2, "",
         frame22("TP1", latin1("A")) + frame22("TP1", latin1("B")) +
             frame22("TCO", latin1("(8)(17)")) + frame22("TT2", latin1("Title"))},
        {"one-genre-v24.mp3", 4, "f.add(TCON(encoding=3, text=['Jazz', 'Jazz']))", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Version 0 makes ffmpeg write no ID3v2 tag, so the one added next is the only one at the
        // start of the file.
        std::string path = encode(c.name, 1, {"-id3v2_version", "0", "-write_xing", "0"});
        // Tags made from bytes cover what mutagen's save does not produce, such as version 2.2.
        // The old contents are read in full before write replaces them.
        if (c.code.empty())
            write(path, tag(c.version, c.frames) + read(path));
        else
            tagWithMutagen(path, c.code, c.version);

        const MutagenReading m = readWithMutagen(path);
        ASSERT_TRUE(m.readable) << m.error;
        JVTag tag;
        ASSERT_EQ(tag.read(path.c_str(), 1), 1) << tag.lastError();
        for (const auto& [key, name] : {std::pair{"TIT2", "title"}, std::pair{"TPE1", "artist"},
                                        std::pair{"TALB", "album"}, std::pair{"TCON", "genre"}}) {
            // A field missing from a case is compared too: joined gives an empty string, and the
            // library must do the same.
            EXPECT_EQ(tag.get(key), joined(m, name)) << key;
        }
        // Track and year take the first value alone.
        EXPECT_EQ(tag.get("TRCK"), m.first("tracknumber"));
        // Only the year is compared, the first four characters of the date.
        EXPECT_EQ(tag.get("TYER"), m.first("date").substr(0, 4));
    }
    // The values themselves, so that a fault shared with the oracle's use shows too.
    JVTag v24;
    // Reads a file the loop above left in the directory, so this part must stay after it.
    ASSERT_EQ(v24.read(dir.file("lists-v24.mp3"), 1), 1);
    EXPECT_EQ(v24.get("TPE1"), "A; B");
    // The stored values are 17 and Jazz; 17 is the ID3v1 number for Rock.
    EXPECT_EQ(v24.get("TCON"), "Rock; Jazz");
    EXPECT_EQ(v24.get("TALB"), "Same");
    JVTag v22;
    ASSERT_EQ(v22.read(dir.file("frames-v22.mp3"), 1), 1);
    // Stored as (8)(17): the order of the tag is kept, not that of the numbers.
    EXPECT_EQ(v22.get("TCON"), "Jazz; Rock");
}

TEST_F(Mp3MutagenTest, WritingOneFieldKeepsTheValuesOfTheOthers) {
    const std::string path = encode("keep.mp3", 1, {"-id3v2_version", "0", "-write_xing", "0"});
    write(path, tag(3, frame23("TPE1", latin1("A")) + frame23("TPE1", latin1("B")) +
                           frame23("TCON", latin1("(17)Jazz"))) +
                    read(path));
    // A record read from the file and written back with one change, as the tool does.
    JVTag edit;
    ASSERT_EQ(edit.read(path.c_str(), 1), 1);
    // After the read the record holds the artists as the single text "A; B". The write must not
    // store that text in place of the two values.
    edit.set("TIT2", "New");
    ASSERT_EQ(edit.write(), 1) << edit.lastError();
    const MutagenReading m = readWithMutagen(path);
    // at throws if the field is gone, which also fails the test.
    EXPECT_EQ(m.tags.at("artist"), (std::vector<std::string>{"A", "B"}));
    // "(17)Jazz" is one text with two genres: the number for Rock and the name behind it.
    EXPECT_EQ(m.tags.at("genre"), (std::vector<std::string>{"Rock", "Jazz"}));
    EXPECT_EQ(m.first("title"), "New");
}

TEST_F(Mp3MutagenTest, AnIdThreeVTwoPointTwoTagIsShownByItsFieldNames) {
    const std::string path = encode("v22.mp3", 1, {"-id3v2_version", "0", "-write_xing", "0"});
    write(path, tag(2, frame22("TT2", latin1("Old Song")) + frame22("TP1", latin1("Old Band")) +
                           frame22("COM", bytes("\0eng\0A remark"))) +
                    read(path));
    const MutagenReading m = readWithMutagen(path);
    // Checked against a literal first, so the comparisons below cannot pass with both sides empty.
    ASSERT_EQ(m.first("title"), "Old Song");
    JVTag tag;
    ASSERT_EQ(tag.read(path.c_str(), 1), 1);
    EXPECT_EQ(tag.get("TIT2"), m.first("title"));
    EXPECT_EQ(tag.get("TPE1"), m.first("artist"));
    // What jvtag prints: the same fields under the names the library uses.
    EXPECT_EQ(JVTag().getInfo(path.c_str()),
              "id3v1 = \r\nid3v2 = \r\nTIT2 = Old Song\r\nTPE1 = Old Band\r\nCOMM = A remark\r\n");
    double gain = 0;
    // A space follows each comment, hence the one at the end. The gain is only a place for the
    // call to use; its value is not checked.
    EXPECT_EQ(JVTag().getComments(path.c_str(), &gain), "A remark ");
}

TEST_F(Mp3MutagenTest, ALengthFromTheHeaderIsCappedByWhatTheFileHolds) {
    // Thirty seconds, so that the length in the header is far from what the cut files below can
    // hold.
    const std::string vbr =
        encode("vbr.mp3", 30, {"-id3v2_version", "3", "-q:a", "4", "-metadata", "title=x"});
    const std::string noHeader =
        encode("no-header.mp3", 30, {"-id3v2_version", "3", "-q:a", "4", "-write_xing", "0"});
    // Whole files read as ffmpeg decodes them, and as mutagen reads the one with a header.
    EXPECT_NEAR(lengthSeconds(vbr), decodedSeconds(vbr), 0.06);
    EXPECT_NEAR(lengthSeconds(vbr), readWithMutagen(vbr).length, 0.06);
    EXPECT_NEAR(lengthSeconds(noHeader), decodedSeconds(noHeader), 0.06);

    const std::string whole = read(vbr);
    // LAME marks its header frame "Xing" for a variable bit rate and "Info" for a constant one.
    const size_t xing =
        whole.find("Xing") != std::string::npos ? whole.find("Xing") : whole.find("Info");
    ASSERT_NE(xing, std::string::npos);
    // Four bytes of flags, highest first, follow the four letters, so the lowest is at offset 7.
    // Bit 1 announces the frame count and bit 2 the size in bytes.
    ASSERT_TRUE(whole[xing + 7] & 2) << "the header gives the stream's size";
    std::string withoutSize = whole;
    // Only the flag is cleared. The frame count lies before the size, so it keeps its place and
    // still gives the full length.
    withoutSize[xing + 7] = static_cast<char>(withoutSize[xing + 7] & ~2);
    // With the size, a reader can compare it with the file; without it, only the frame count
    // claims the full length. The third file ends in an ID3v1 tag, so the cut audio is not the
    // last thing in it.
    const struct {
        const char* name;
        std::string bytes;
    } cut[] = {
        {"cut.mp3", whole.substr(0, 6000)},
        {"cut-without-size.mp3", withoutSize.substr(0, 6000)},
        {"cut-with-v1.mp3", whole.substr(0, 6000) + v1("t", "", "", "", "", 1, 255)},
    };
    for (const auto& c : cut) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name).str();
        write(path, c.bytes);
        // Mutagen believes the header; what the file holds is what ffmpeg decodes.
        EXPECT_GT(readWithMutagen(path).length, 20);
        const double decoded = decodedSeconds(path);
        // Shows that the cut really shortened the audio, so header and contents disagree.
        ASSERT_LT(decoded, 1.5);
        // The cut falls at a byte count and not at a frame's edge, so the tolerance is wider than
        // for whole files: just under four frames.
        EXPECT_NEAR(lengthSeconds(path), decoded, 0.1);
    }
}
