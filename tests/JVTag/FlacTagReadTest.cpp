// FLAC tags read and written through the facade on files made here with sox, flac and
// metaflac; each file is also read by mutagen, the reader the results are held against.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "JVTag/JVTag.h"
#include "tests/JVTag/FlacTestFiles.h"
#include "tests/JVTag/MutagenOracle.h"
#include "tests/JVTag/VorbisValueReads.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using flactest::blocksOf;
using flactest::makeFlac;
using flactest::restate;
using flactest::run;
using flactest::setComments;

bool hasCommentBlock(const CString& path) {
    const ProcessResult r =
        runProcess({"/usr/bin/metaflac", "--list", "--block-type=VORBIS_COMMENT", path.str()});
    return r.status == 0 && r.out.find("VORBIS_COMMENT") != std::string::npos;
}

// Moves the picture block before the comment block.
std::string pictureFirst(const std::string& bytes) {
    size_t comment = 0, picture = 0, after = 0;
    const auto blocks = blocksOf(bytes);
    for (size_t i = 0; i + 1 < blocks.size(); ++i) {
        if (blocks[i].first == 4)
            comment = blocks[i].second;
        if (blocks[i].first == 6) {
            picture = blocks[i].second;
            after = blocks[i + 1].second;
        }
    }
    EXPECT_TRUE(comment && comment < picture);
    return bytes.substr(0, comment) + bytes.substr(picture, after - picture) +
           bytes.substr(comment, picture - comment) + bytes.substr(after);
}

}  // namespace

// Some taggers state a comment or picture block shorter than what they wrote; libFLAC's
// iterator then loses its way, and mutagen reads the blocks whole. So does the reader here:
// the fields, the length and the picture, the damage noted in the record. Neither a tag
// write nor a picture write touches such a file.
TEST(FlacTagReadTest, BlocksLongerThanTheyStateAreReadAsMutagenReadsThem) {
    TempDir dir;
    const CString base = dir.file("base.flac");
    ASSERT_NO_FATAL_FAILURE(makeFlac(base, 44100, 54441));
    ASSERT_NO_FATAL_FAILURE(
        setComments(base, {"title=Damaged", "artist=Band", "ALBUM=Disc", "artist=Guest"}));
    const CString art = dir.file("art.bin");
    const std::string picture = "picture bytes, not looked into " + std::string(300, 'x');
    TempDir::write(art, picture);
    ASSERT_NO_FATAL_FAILURE(
        run({"/usr/bin/metaflac", "--import-picture-from=3|image/png|cover|4x3x24|" + art.str(),
             base.str()}));
    const std::string bytes = TempDir::read(base);
    struct Row {
        const char* name;
        std::string bytes;
    };
    std::vector<Row> rows;
    for (const auto& [name, type, delta] : std::vector<std::tuple<const char*, unsigned, int>>{
             {"comments 30 bytes short", 4, -30},
             {"comments 1 byte short", 4, -1},
             {"picture 20 bytes short", 6, -20},
             {"picture 300 bytes short", 6, -300}}) {
        std::string b = bytes;
        restate(b, type, delta);
        rows.push_back({name, b});
    }
    std::string b = pictureFirst(bytes);
    restate(b, 6, -7);
    rows.push_back({"picture first, 7 bytes short", b});

    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CString path = dir.file("damaged.flac");
        TempDir::write(path, r.bytes);
        const MutagenReading reading = readWithMutagen(path.str());
        ASSERT_TRUE(reading.readable) << reading.error;
        EXPECT_EQ(reading.tags.at("artist"), (std::vector<std::string>{"Band", "Guest"}));
        JVTag tag;
        ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
        EXPECT_EQ(tag.get("TIT2"), reading.first("title"));
        EXPECT_EQ(tag.get("TPE1"), "Band; Guest");
        EXPECT_EQ(tag.get("TALB"), "Disc");
        EXPECT_EQ(tag.get("TLEN"), "1234");
        EXPECT_NEAR(reading.length * 1000, 1234.5, 0.1);
        EXPECT_NE(tag.damage.Find("block states"), -1) << tag.damage;
        BYTE* data = nullptr;
        int length = 0;
        JVTag artRead;
        ASSERT_EQ(artRead.getArt(path, &data, &length, ""), 1);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), picture);
        delete[] data;
        JVTag info;
        EXPECT_NE(info.getInfo(path).Find("Image = image/png 4x3 cover"), -1);

        JVTag edit(path);
        edit.set("TIT2", "Never Written");
        EXPECT_EQ(edit.write(), 0);
        EXPECT_NE(edit.lastError(), "");
        JVTag artWrite(path);
        artWrite.set("mimetype", "image/png");
        std::string png = TempDir::read(fixture("cover.png").c_str());
        BYTE* pngData = reinterpret_cast<BYTE*>(png.data());
        int pngLength = static_cast<int>(png.size());
        EXPECT_EQ(artWrite.setArt(path, &pngData, &pngLength), 0);
        EXPECT_EQ(TempDir::read(path), r.bytes);
    }
}

// A comment block may state so few bytes that libFLAC takes what follows for the header of a
// last block and reads some comments, or none, without a word of damage. The reader goes by
// what the block holds, as mutagen does, and notes the damage; a write leaves the file as it
// is, every comment kept. A comment whose own length is off reads as libFLAC reads it, noted.
TEST(FlacTagReadTest, CommentsBeyondWhatTheBlockStatesAreReadAndNoted) {
    TempDir dir;
    const CString path = dir.file("cafe.flac");
    ASSERT_NO_FATAL_FAILURE(makeFlac(path, 44100, 54441));
    ASSERT_NO_FATAL_FAILURE(setComments(path, flactest::cafeComments()));
    const std::string sound = TempDir::read(path);
    std::string bytes = sound;
    flactest::stateCommentsOntoAHeader(bytes);
    TempDir::write(path, bytes);
    const MutagenReading reading = readWithMutagen(path.str());
    ASSERT_TRUE(reading.readable) << reading.error;
    ASSERT_EQ(reading.tags.size(), 6u);

    JVTag tag;
    ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
    EXPECT_EQ(tag.get("TIT2"), reading.first("title"));
    EXPECT_EQ(tag.get("TPE1"), reading.first("artist"));
    EXPECT_EQ(tag.get("TALB"), reading.first("album"));
    EXPECT_EQ(tag.get("TCON"), reading.first("genre"));
    EXPECT_EQ(tag.get("TYER"), reading.first("date"));
    EXPECT_EQ(tag.get("COMMENT"), reading.first("comment"));
    EXPECT_NE(tag.damage.Find("the comment block states"), -1) << tag.damage;

    JVTag edit(path);
    edit.set("TIT2", "Only The Title");
    EXPECT_EQ(edit.write(), 0);
    EXPECT_EQ(TempDir::read(path), bytes);
    EXPECT_EQ(readWithMutagen(path.str()).tags, reading.tags);

    // The first comment's length one short: the lengths after it are read a byte off.
    std::string offByOne = sound;
    const size_t content = flactest::blockAt(offByOne, 4) + 4;
    const auto vendor = static_cast<unsigned char>(offByOne[content]);
    offByOne[content + 8 + vendor] = static_cast<char>(offByOne[content + 8 + vendor] - 1);
    TempDir::write(path, offByOne);
    JVTag shifted;
    ASSERT_EQ(shifted.read(path, 1), 1) << shifted.lastError();
    EXPECT_NE(shifted.damage, "");
}

// metaflac --remove --block-type=VORBIS_COMMENT leaves a valid file that every reader takes:
// it reads with no tags and its length, and a write gives it a comment block.
TEST(FlacTagReadTest, AFileWithoutACommentBlockIsReadAndCanBeTagged) {
    TempDir dir;
    const CString path = dir.file("bare.flac");
    ASSERT_NO_FATAL_FAILURE(makeFlac(path, 44100, 54441));
    ASSERT_NO_FATAL_FAILURE(
        run({"/usr/bin/metaflac", "--remove", "--block-type=VORBIS_COMMENT", path.str()}));
    ASSERT_FALSE(hasCommentBlock(path));
    const MutagenReading before = readWithMutagen(path.str());
    ASSERT_TRUE(before.readable) << before.error;
    EXPECT_TRUE(before.tags.empty());
    const std::string audio = testsupport::decodedAudio(path.str());

    JVTag tag;
    ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
    EXPECT_EQ(tag.get("TIT2"), "");
    EXPECT_EQ(tag.get("TPE1"), "");
    EXPECT_EQ(tag.get("TLEN"), "1234");
    EXPECT_EQ(tag.get("FILE"), path);
    EXPECT_EQ(tag.lastError(), "");
    JVTag info;
    EXPECT_EQ(info.getInfo(path), "");
    EXPECT_EQ(info.lastError(), "");

    JVTag edit(path);
    edit.set("TIT2", "Given Title");
    edit.set("TPE1", "Given Artist");
    ASSERT_EQ(edit.write(), 1) << edit.lastError();
    EXPECT_TRUE(hasCommentBlock(path));
    MutagenReading after = readWithMutagen(path.str());
    ASSERT_TRUE(after.readable) << after.error;
    EXPECT_EQ(after.tags["title"], std::vector<std::string>{"Given Title"});
    EXPECT_EQ(after.tags["artist"], std::vector<std::string>{"Given Artist"});
    EXPECT_EQ(runProcess({"/usr/bin/flac", "-s", "-t", path.str()}).status, 0);
    EXPECT_EQ(testsupport::decodedAudio(path.str()), audio);

    JVTag again;
    ASSERT_EQ(again.read(path, 1), 1) << again.lastError();
    EXPECT_EQ(again.get("TIT2"), "Given Title");
    EXPECT_EQ(again.get("TLEN"), "1234");
}

// The length is the stream's sample count in milliseconds, cut (never rounded up) to whole
// milliseconds as the MP3 reading gives it; a stream that does not know its sample count
// has no length.
TEST(FlacTagReadTest, LengthsKeepTheirMilliseconds) {
    struct Row {
        unsigned rate;
        unsigned samples;
        bool countUnknown;  // STREAMINFO's total sample count cleared to 0
        const char* length;
    } rows[] = {
        {44100, 54441, false, "1234"},   // 1234.49 ms
        {8000, 5600, false, "700"},      // under a second: once read as 0
        {48000, 47999, false, "999"},    // one sample short of a second
        {96000, 240000, false, "2500"},  // exact
        {22050, 1, false, "0"},          // a single sample
        {44100, 44100, true, ""},
    };
    TempDir dir;
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.rate) + " Hz, " + std::to_string(r.samples) + " samples");
        const CString path = dir.file(("length" + std::to_string(n++) + ".flac").c_str());
        ASSERT_NO_FATAL_FAILURE(makeFlac(path, r.rate, r.samples));
        if (r.countUnknown) {
            // The 36-bit count ends STREAMINFO's sample-format bytes 18..25 of the file.
            std::string bytes = TempDir::read(path);
            bytes[21] = static_cast<char>(bytes[21] & 0xF0);
            bytes.replace(22, 4, 4, '\0');
            TempDir::write(path, bytes);
        }
        const MutagenReading reading = readWithMutagen(path.str());
        ASSERT_TRUE(reading.readable) << reading.error;
        JVTag tag;
        ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
        EXPECT_EQ(tag.get("TLEN"), r.length);
        if (r.countUnknown) {
            EXPECT_EQ(reading.length, 0.0);
            continue;
        }
        const double milliseconds = std::atof(tag.get("TLEN"));
        EXPECT_LE(milliseconds, reading.length * 1000 + 1e-6);
        EXPECT_GT(milliseconds, reading.length * 1000 - 1);
    }
}

// Several comments of one field read as one text: each distinct value once, in the file's
// order, joined with "; "; the track number and the date take their first value. The same
// holds for a read that keeps the comments' own names (the tag tool's listing).
TEST(FlacTagReadTest, SeveralValuesOfOneFieldAreJoined) {
    std::vector<ValueRow> rows = sharedValueRows();
    rows.insert(rows.end(),
                {
                    {{"ARTIST=Solo"}, "TPE1", "Solo"},
                    {{"ALBUM=Live", "ALBUM=Studio"}, "TALB", "Live; Studio"},
                    {{"ALBUMARTIST=Band", "ALBUMARTIST=Guest"}, "ALBUMARTIST", "Band; Guest"},
                    {{"COMMENT=first", "COMMENT=second"}, "COMMENT", "first; second"},
                });
    TempDir dir;
    const CString base = dir.file("base.flac");
    ASSERT_NO_FATAL_FAILURE(makeFlac(base, 8000, 800));
    const std::string baseBytes = TempDir::read(base);
    int n = 0;
    for (const ValueRow& r : rows) {
        SCOPED_TRACE(r.comments.front());
        const CString path = dir.file(("values" + std::to_string(n++) + ".flac").c_str());
        TempDir::write(path, baseBytes);
        ASSERT_NO_FATAL_FAILURE(setComments(path, r.comments));
        expectValuesRead(path, r.comments, r.key, r.read);
    }
}

// A record read and written back with another field changed leaves the separate comments
// of a field it did not change as they were; a changed field gets the one new value.
TEST(FlacTagReadTest, AWriteKeepsTheSeparateValuesOfFieldsItLeftAlone) {
    TempDir dir;
    const CString path = dir.file("kept.flac");
    ASSERT_NO_FATAL_FAILURE(makeFlac(path, 8000, 800));
    ASSERT_NO_FATAL_FAILURE(setComments(
        path, {"ARTIST=A", "ARTIST=B", "DATE=2001", "DATE=2002", "GENRE=Rock", "TITLE=T"}));

    JVTag tag;
    ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
    tag.set("TALB", "New Album");
    ASSERT_EQ(tag.write(), 1) << tag.lastError();
    MutagenReading reading = readWithMutagen(path.str());
    ASSERT_TRUE(reading.readable) << reading.error;
    EXPECT_EQ(reading.tags["artist"], (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(reading.tags["date"], (std::vector<std::string>{"2001", "2002"}));
    EXPECT_EQ(reading.tags["album"], std::vector<std::string>{"New Album"});
    EXPECT_EQ(reading.tags["title"], std::vector<std::string>{"T"});

    JVTag change;
    ASSERT_EQ(change.read(path, 1), 1) << change.lastError();
    change.set("TPE1", "Solo");
    change.set("TYER", "1990");
    ASSERT_EQ(change.write(), 1) << change.lastError();
    reading = readWithMutagen(path.str());
    ASSERT_TRUE(reading.readable) << reading.error;
    EXPECT_EQ(reading.tags["artist"], std::vector<std::string>{"Solo"});
    EXPECT_EQ(reading.tags["date"], std::vector<std::string>{"1990"});
    EXPECT_EQ(reading.tags["genre"], std::vector<std::string>{"Rock"});
}

// What is no readable FLAC file is refused with a reason, by a read and by a write, and
// the write leaves the bytes alone.
TEST(FlacTagReadTest, BrokenFilesAreRefusedAndLeftAsTheyWere) {
    TempDir dir;
    const CString good = dir.file("good.flac");
    ASSERT_NO_FATAL_FAILURE(makeFlac(good, 8000, 800));
    const std::string flac = TempDir::read(good);
    struct Row {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"text", "this is no audio file at all\n"},
        {"marker only", "fLaC"},
        {"stream information cut short", flac.substr(0, 20)},
        {"cut inside the padding", flac.substr(0, 200)},
        // The iterator's failure is read once: asked again, libFLAC says all is well.
        {"cut after the stream information", flac.substr(0, 42)},
        {"no FLAC marker", "OggS" + flac.substr(4)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CString path = dir.file("broken.flac");
        TempDir::write(path, r.bytes);
        EXPECT_FALSE(readWithMutagen(path.str()).readable);
        JVTag tag;
        EXPECT_EQ(tag.read(path, 1), 0);
        EXPECT_NE(tag.lastError(), "");
        EXPECT_EQ(tag.lastError().Find("FLAC__"), -1) << tag.lastError();
        EXPECT_EQ(tag.get("TLEN"), "");
        JVTag edit(path);
        edit.set("TIT2", "Never Written");
        EXPECT_EQ(edit.write(), 0);
        EXPECT_NE(edit.lastError(), "");
        EXPECT_EQ(TempDir::read(path), r.bytes);
    }
}
