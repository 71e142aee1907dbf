// Which fields the tool writes and deletes, format by format, and how it answers an edit
// that changes nothing: every field the library's lists and the tag editor show is written
// and deleted in every format, Vorbis comment names are matched without regard to case,
// the mp3 text frames beyond the basic ones are written, and an edit the file already
// holds, or a deletion of what it lacks, ends with a non-zero status and the file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "tests/JVTag/MutagenOracle.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/tagtool/JvTagToolFixture.h"

namespace {

const char* const kFormats[] = {"tagged.ogg", "tagged.flac", "tagged.wma", "tagged-v23.mp3",
                                "cbr.mp3"};

class JvTagToolFieldsTest : public JvTagToolTest {
protected:
    // The field as the library reads it.
    CString field(const std::string& file, const char* key) {
        JVTag tag;
        EXPECT_EQ(tag.read(file.c_str(), 1), 1) << tag.lastError();
        return tag.get(key);
    }
    // An edit refused because it changes nothing: the file is left byte for byte.
    void expectNothingChanged(const std::vector<std::string>& args, const std::string& file) {
        const std::string before = TempDir::read(file.c_str());
        const ProcessResult r = jvtag(args);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "error!\n");
        EXPECT_NE(r.err, "");
        EXPECT_EQ(TempDir::read(file.c_str()), before);
    }
};

}  // namespace

TEST_F(JvTagToolFieldsTest, EveryShownFieldIsWrittenAndDeletedInEveryFormat) {
    const std::pair<const char*, const char*> fields[] = {
        {"TCON", "Blues"},     {"TPE1", "New Artist"}, {"TALB", "New Album"},
        {"TIT2", "New Title"}, {"TRCK", "9"},          {"TYER", "1999"}};
    for (const char* name : kFormats) {
        const std::string file = copy(name);
        for (const auto& [key, value] : fields) {
            SCOPED_TRACE(std::string(name) + " " + key);
            ProcessResult r = jvtag({"-k", key, "-v", value, name});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(field(file, key), value);
            r = jvtag({"-df", key, name});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(field(file, key), "");
            expectNothingChanged({"-df", key, name}, file);
        }
    }
}

// Vorbis comment names ignore case: "artist", "Artist" and ARTIST (and its tag key TPE1)
// name one field. WMA attribute names do not.
TEST_F(JvTagToolFieldsTest, CommentNamesAreMatchedWithoutRegardToCase) {
    for (const char* name : {"tagged.ogg", "tagged.flac"}) {
        SCOPED_TRACE(name);
        const std::string file = copy(name);
        for (const char* artist : {"TPE1", "artist", "Artist"}) {
            ProcessResult r = jvtag({"-k", "ARTIST", "-v", "Someone", name});
            ASSERT_EQ(r.status, 0) << r.err;
            r = jvtag({"-df", artist, name});
            EXPECT_EQ(r.status, 0) << artist << ": " << r.err;
            EXPECT_EQ(readWithMutagen(file).tags.count("artist"), 0u) << artist;
        }
        ProcessResult r = jvtag({"-df", "Album", "-k", "genre", "-v", "Folk", name});
        EXPECT_EQ(r.status, 0) << r.err;
        const MutagenReading reading = readWithMutagen(file);
        EXPECT_EQ(reading.tags.count("album"), 0u);
        EXPECT_EQ(reading.tags.at("genre"), std::vector<std::string>{"Folk"});
    }
    copy("tagged.wma");
    expectNothingChanged({"-df", "wm/albumtitle", "tagged.wma"}, at("tagged.wma"));
    EXPECT_EQ(jvtag({"-df", "WM/AlbumTitle", "tagged.wma"}).status, 0);
    EXPECT_EQ(field(at("tagged.wma"), "TALB"), "");
}

// Album artist, composer and disc number: before, a write returned 0 and stored nothing.
TEST_F(JvTagToolFieldsTest, Mp3TextFramesBeyondTheBasicOnes) {
    for (const char* name : {"tagged-v23.mp3", "cbr.mp3"}) {
        SCOPED_TRACE(name);
        const std::string file = copy(name);
        ProcessResult r = jvtag({"-k", "TPE2", "-v", "The Band", "-k", "TCOM", "-v", "Writer", "-k",
                                 "tpos", "-v", "1/2", name});
        EXPECT_EQ(r.status, 0) << r.err;
        MutagenReading reading = readWithMutagen(file);
        EXPECT_EQ(reading.first("albumartist"), "The Band");
        EXPECT_EQ(reading.first("composer"), "Writer");
        EXPECT_EQ(reading.first("discnumber"), "1/2");
        r = jvtag({"-df", "TCOM", name});
        EXPECT_EQ(r.status, 0) << r.err;
        reading = readWithMutagen(file);
        EXPECT_EQ(reading.tags.count("composer"), 0u);
        EXPECT_EQ(reading.first("albumartist"), "The Band");
        // A user text frame needs a description; the length is the audio's own.
        const std::string before = TempDir::read(file.c_str());
        r = jvtag({"-k", "TXXX", "-v", "x", name});
        EXPECT_EQ(r.status, 255);
        EXPECT_NE(r.err.find("TXXX is no text field"), std::string::npos) << r.err;
        expectNothingChanged({"-k", "TLEN", "-v", "5", name}, file);
        EXPECT_EQ(TempDir::read(file.c_str()), before);
    }
}

TEST_F(JvTagToolFieldsTest, AnEditThatChangesNothingSaysSo) {
    for (const char* name : kFormats) {
        SCOPED_TRACE(name);
        const std::string file = copy(name);
        const CString title = field(file, "TIT2");
        if (!title.IsEmpty())
            expectNothingChanged({"-k", "TIT2", "-v", title.str(), name}, file);
        expectNothingChanged({"-df", "NOSUCHFIELD", name}, file);
    }
}
