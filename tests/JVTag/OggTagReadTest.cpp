// Ogg Vorbis comments read and written through the facade on files made here with oggenc;
// each file is also read by mutagen, the reader the results are held against.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "tests/JVTag/MutagenOracle.h"
#include "tests/JVTag/VorbisValueReads.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

// A tenth of a second of mono Ogg Vorbis carrying these "NAME=value" comments in this order.
void makeOgg(const CString& path, const std::vector<std::string>& comments) {
    const CString raw = path + ".raw";
    std::string pcm;
    for (unsigned i = 0; i < 800; ++i) {
        const unsigned level = (i * 512) & 0xFFFF;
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

// Several comments of one field read as one text: each distinct value once, in the file's
// order, joined with "; "; the track number and the date take their first value. A read
// that keeps the comments' own names gives the same text under the upper-case name.
TEST(OggTagReadTest, SeveralValuesOfOneFieldAreJoined) {
    std::vector<ValueRow> rows = sharedValueRows();
    rows.insert(rows.end(), {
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
