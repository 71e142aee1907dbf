// Ogg Vorbis comments read and written through the facade on files made here with oggenc;
// each file is also read by mutagen, the reader the results are held against.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "tests/JVTag/MutagenOracle.h"
#include "tests/JVTag/OggTestPages.h"
#include "tests/JVTag/VorbisValueReads.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

// `samples` samples of mono 8 kHz Ogg Vorbis (a tenth of a second unless told) carrying these
// "NAME=value" comments in this order.
void makeOgg(const CString& path, const std::vector<std::string>& comments,
             unsigned samples = 800) {
    const CString raw = path + ".raw";
    std::string pcm;
    for (unsigned i = 0; i < samples; ++i) {
        // A sawtooth whose pitch wanders, so that the encoder has something to spend pages on.
        const unsigned level = (i * (512 + (i / 1000) % 700 * 13)) & 0xFFFF;
        pcm += static_cast<char>(level & 0xFF);
        pcm += static_cast<char>(level >> 8);
    }
    TempDir::write(raw, pcm);
    std::vector<std::string> args{
        "/usr/bin/oggenc", "-Q", "-r", "-B", "16", "-C", "1", "-R", "8000"};
    for (const std::string& comment : comments) {
        args.push_back("-c");
        args.push_back(comment);
    }
    args.push_back("-o");
    args.push_back(path.str());
    args.push_back(raw.str());
    const ProcessResult r = runProcess(args);
    ASSERT_EQ(r.status, 0) << r.err;
}

}  // namespace

// Damaged Ogg Vorbis files whose headers are whole read as mutagen reads them: their comments
// (field names in lower case) and the length the last page states. Where vorbisfile gives up
// the damage is noted in the record; no write touches a damaged file, whether vorbisfile
// reads it or not, since the rewrite would drop the pages that fail their checksums.
TEST(OggTagReadTest, DamagedFilesWithWholeHeadersAreReadAndNeverWritten) {
    TempDir dir;
    const CString whole = dir.file("whole.ogg");
    ASSERT_NO_FATAL_FAILURE(
        makeOgg(whole, {"title=Hello", "artist=Someone", "album=Disc", "artist=Guest"}, 8000 * 30));
    const std::string bytes = TempDir::read(whole);
    const std::vector<OggTestPage> pages = oggPagesOf(bytes);
    ASSERT_GE(pages.size(), 8u) << "the damage below needs audio pages";
    const auto flipChecksum = [](std::string& b, const OggTestPage& p) {
        b[p.offset + 22] ^= 0x5A;
    };
    struct Row {
        const char* name;
        std::string bytes;
        bool noted;  // the record says what was damaged
    };
    std::vector<Row> rows;
    std::string b = bytes;
    for (const OggTestPage& p : pages) b.replace(p.offset + 22, 4, 4, '\0');
    rows.push_back({"every checksum zero", b, true});
    b = bytes;
    flipChecksum(b, pages[0]);
    rows.push_back({"the first page's checksum", b, true});
    b = bytes;
    flipChecksum(b, pages[1]);
    rows.push_back({"the comment page's checksum", b, true});
    b = bytes;
    for (size_t i = 3; i < pages.size(); ++i) flipChecksum(b, pages[i]);
    rows.push_back({"the audio pages' checksums", b, true});
    b = bytes;
    b.erase(pages[3].offset, pages[6].offset - pages[3].offset);
    rows.push_back({"three audio pages missing", b, false});
    b = bytes;
    flipChecksum(b, pages[1]);
    b.erase(pages[4].offset, pages[5].offset - pages[4].offset);
    b.insert(pages[2].offset, "junk between pages");
    rows.push_back({"a checksum, a page missing and junk", b, true});
    // A copy cut short inside its last page: vorbisfile reads it without a word.
    rows.push_back({"cut inside its last page", bytes.substr(0, pages.back().offset + 40), true});

    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CString path = dir.file("damaged.ogg");
        TempDir::write(path, r.bytes);
        const MutagenReading reading = readWithMutagen(path.str());
        ASSERT_TRUE(reading.readable) << reading.error;
        JVTag tag;
        ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
        EXPECT_EQ(tag.get("TIT2"), reading.first("title"));
        EXPECT_EQ(tag.get("TIT2"), "Hello");
        EXPECT_EQ(tag.get("TPE1"), "Someone; Guest");
        EXPECT_EQ(tag.get("TALB"), "Disc");
        if (r.noted) {
            EXPECT_NE(tag.damage.Find("is damaged ("), -1) << tag.damage;
            EXPECT_NEAR(std::atof(tag.get("TLEN")), reading.length * 1000, 1);
        } else {
            EXPECT_EQ(tag.damage, "");
        }
        JVTag edit(path);
        edit.set("TIT2", "Never Written");
        EXPECT_EQ(edit.write(), 0);
        EXPECT_NE(edit.lastError().Find("is damaged ("), -1) << edit.lastError();
        EXPECT_EQ(TempDir::read(path), r.bytes);
    }
}

// Bytes after the last page (an ID3v1 tag some program added) lose no audio: the file reads
// as whole and is rewritten as before, without them.
TEST(OggTagReadTest, ATagAfterTheLastPageIsNoDamage) {
    TempDir dir;
    const CString path = dir.file("tagged.ogg");
    ASSERT_NO_FATAL_FAILURE(makeOgg(path, {"TITLE=Kept"}));
    const std::string audio = testsupport::decodedAudio(path.str());
    TempDir::write(path, TempDir::read(path) + "TAG" + std::string(125, ' '));
    JVTag tag;
    ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
    EXPECT_EQ(tag.damage, "");
    tag.set("TPE1", "Written");
    ASSERT_EQ(tag.write(), 1) << tag.lastError();
    const MutagenReading reading = readWithMutagen(path.str());
    ASSERT_TRUE(reading.readable) << reading.error;
    EXPECT_EQ(reading.first("title"), "Kept");
    EXPECT_EQ(reading.first("artist"), "Written");
    EXPECT_EQ(testsupport::decodedAudio(path.str()), audio);
}

// Ogg streams of other codecs are named for what they are, for a read and for a write.
TEST(OggTagReadTest, OtherCodecsAreNamed) {
    TempDir dir;
    const CString wav = dir.file("tone.wav");
    ASSERT_EQ(runProcess({"/usr/bin/sox", "-n", "-r", "48000", "-c", "1", wav.str(), "synth", "0.3",
                          "sine", "440"})
                  .status,
              0);
    const CString oggFlac = dir.file("song.oga"), opus = dir.file("song.ogg");
    ASSERT_EQ(
        runProcess({"/usr/bin/flac", "-s", "-f", "--ogg", "-o", oggFlac.str(), wav.str()}).status,
        0);
    ASSERT_EQ(runProcess({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", wav.str(), "-c:a",
                          "libopus", opus.str()})
                  .status,
              0);
    const struct {
        CString path;
        const char* refusal;
    } rows[] = {{oggFlac, ": Ogg FLAC is not supported"}, {opus, ": Ogg Opus is not supported"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path.str());
        const std::string before = TempDir::read(r.path);
        JVTag tag;
        EXPECT_EQ(tag.read(r.path, 1), 0);
        EXPECT_EQ(tag.lastError(), r.path + r.refusal);
        JVTag edit(r.path);
        edit.set("TIT2", "Never Written");
        EXPECT_EQ(edit.write(), 0);
        EXPECT_EQ(edit.lastError(), r.path + r.refusal);
        EXPECT_EQ(TempDir::read(r.path), before);
    }
}

// Several comments of one field read as one text: each distinct value once, in the file's
// order, joined with "; "; the track number and the date take their first value. A read
// that keeps the comments' own names gives the same text under the upper-case name.
TEST(OggTagReadTest, SeveralValuesOfOneFieldAreJoined) {
    std::vector<ValueRow> rows = sharedValueRows();
    rows.insert(rows.end(),
                {
                    {{"ALBUMARTIST=Band", "albumartist=Guest"}, "ALBUMARTIST", "Band; Guest"},
                    {{"COMMENTS=first", "COMMENTS=second"}, "COMMENTS", "first; second"},
                });
    TempDir dir;
    int n = 0;
    for (const ValueRow& r : rows) {
        SCOPED_TRACE(r.comments.front());
        const CString path = dir.file(("values" + std::to_string(n++) + ".ogg").c_str());
        ASSERT_NO_FATAL_FAILURE(makeOgg(path, r.comments));
        expectValuesRead(path, r.comments, r.key, r.read);
    }
}

// A record read and written back with another field changed leaves the separate comments
// of a field it did not change as they were; a changed field gets the one new value.
TEST(OggTagReadTest, AWriteKeepsTheSeparateValuesOfFieldsItLeftAlone) {
    TempDir dir;
    const CString path = dir.file("kept.ogg");
    ASSERT_NO_FATAL_FAILURE(
        makeOgg(path, {"ARTIST=A", "artist=B", "DATE=2001", "DATE=2002", "GENRE=Rock"}));

    JVTag tag;
    ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
    EXPECT_EQ(tag.get("TPE1"), "A; B");
    tag.set("TALB", "New Album");
    ASSERT_EQ(tag.write(), 1) << tag.lastError();
    MutagenReading reading = readWithMutagen(path.str());
    ASSERT_TRUE(reading.readable) << reading.error;
    EXPECT_EQ(reading.tags["artist"], (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(reading.tags["date"], (std::vector<std::string>{"2001", "2002"}));
    EXPECT_EQ(reading.tags["album"], std::vector<std::string>{"New Album"});

    JVTag change;
    ASSERT_EQ(change.read(path, 1), 1) << change.lastError();
    change.set("TPE1", "Solo");
    ASSERT_EQ(change.write(), 1) << change.lastError();
    reading = readWithMutagen(path.str());
    ASSERT_TRUE(reading.readable) << reading.error;
    EXPECT_EQ(reading.tags["artist"], std::vector<std::string>{"Solo"});
    EXPECT_EQ(reading.tags["date"], (std::vector<std::string>{"2001", "2002"}));
    EXPECT_EQ(reading.tags["genre"], std::vector<std::string>{"Rock"});
}
