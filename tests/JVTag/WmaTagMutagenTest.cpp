// WMA files made by ffmpeg (and, where ffmpeg cannot write a repeated attribute, by our own
// editor) read through the facade and checked against what mutagen reads from the same file:
// files cut short in their audio, the artist held in Author or in WM/AlbumArtist, and fields
// of several values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "JVTag/JVTag.h"
#include "JVTag/WmaTag.h"
#include "platform/AsfFile.h"
#include "tests/JVTag/MutagenOracle.h"
#include "tests/platform/AsfTestBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using Metadata = std::vector<std::pair<std::string, std::string>>;

// Two seconds of a tone as WMA, with the given ffmpeg metadata.
void makeWma(const CString& path, const Metadata& metadata) {
    std::vector<std::string> args = {"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi"};
    args.insert(args.end(), {"-i", "sine=d=2", "-ar", "8000", "-ac", "1", "-fflags", "+bitexact"});
    args.insert(args.end(), {"-c:a", "wmav2", "-b:a", "24k"});
    for (const auto& [name, value] : metadata) {
        args.push_back("-metadata");
        args.push_back(name + "=" + value);
    }
    args.push_back(path.str());
    const ProcessResult run = runProcess(args);
    ASSERT_EQ(run.status, 0) << run.err;
}

// Adds string attributes with our editor, next to those of the same name.
void addStrings(const CString& path, const Metadata& attributes) {
    platform::AsfFile f;
    ASSERT_EQ(f.Open(path), platform::S_OK) << f.error();
    for (const auto& [name, value] : attributes) {
        const std::string bytes = asftest::utf16(value);
        ASSERT_EQ(f.AddAttribute(0, name.c_str(), nullptr, platform::WMT_TYPE_STRING, 0,
                                 reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  platform::S_OK)
            << f.error();
    }
    ASSERT_EQ(f.Flush(), platform::S_OK) << f.error();
}

// The size of the file's Header Object, from its size field.
uint64_t headerSize(const CString& path) {
    return asftest::readLe(TempDir::read(path), 16, 8);
}

// mutagen's values of a name as the record should show them: different values once each,
// in file order, joined with "; ".
std::string joined(const MutagenReading& m, const std::string& name) {
    std::vector<std::string> seen;
    std::string text;
    const auto found = m.tags.find(name);
    if (found == m.tags.end())
        return text;
    for (const std::string& v : found->second) {
        if (std::find(seen.begin(), seen.end(), v) != seen.end())
            continue;
        seen.push_back(v);
        text += (text.empty() ? "" : "; ") + v;
    }
    return text;
}

// mutagen's length in whole milliseconds.
long lengthMs(const MutagenReading& m) {
    return std::lround(m.length * 1000);
}

const Metadata kTagged = {{"title", "Cut Title"}, {"artist", "Cut Artist"}, {"album", "Cut Album"},
                          {"genre", "Rock"},      {"track", "4"},           {"WM/Year", "1999"}};

}  // namespace

// The header holds every tag and the length: a cut in the audio after a whole header loses
// neither, reports the missing audio in the log, and a write to such a file is refused.
TEST(WmaTagCutShortTest, TheWholeHeaderStillReads) {
    struct Cut {
        const char* where;
        int64_t fromHeaderEnd;  // the file ends this many bytes after the header
    };
    const std::vector<Cut> cuts = {
        {"in the middle of the audio", 3000},
        {"inside the data object's own header", 30},
        {"right after the header", 0},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.where);
        TempDir dir;
        const CString path = dir.file("cut.wma");
        makeWma(path, kTagged);
        std::filesystem::resize_file(path.str(), headerSize(path) + cut.fromHeaderEnd);
        const MutagenReading m = readWithMutagen(path.str());
        ASSERT_TRUE(m.readable) << m.error;

        testsupport::LogCapture log;
        JVTag tag(path);
        ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
        EXPECT_EQ(tag.get("TIT2").str(), m.first("title"));
        EXPECT_EQ(tag.get("TPE1").str(), joined(m, "artist"));
        EXPECT_EQ(tag.get("TALB").str(), m.first("album"));
        EXPECT_EQ(tag.get("TCON").str(), m.first("genre"));
        EXPECT_EQ(tag.get("TRCK").str(), m.first("tracknumber"));
        EXPECT_EQ(tag.get("TYER").str(), m.first("date"));
        EXPECT_NEAR(std::atol(tag.get("TLEN")), lengthMs(m), 1);
        EXPECT_EQ(WmaTag::getDuration(path), tag.get("TLEN"));
        EXPECT_NE(log.text().find("audio is missing"), std::string::npos) << log.text();

        const std::string before = TempDir::read(path);
        tag.set("TIT2", "Not written");
        EXPECT_EQ(tag.write(), 0);
        EXPECT_FALSE(tag.lastError().IsEmpty());
        JVTag deleting(path);
        deleting.deleteKeys.set("WM/Genre", "1");
        EXPECT_EQ(deleting.write(), 0);
        EXPECT_FALSE(deleting.lastError().IsEmpty());
        EXPECT_EQ(TempDir::read(path), before);
    }
}

// A header that is itself cut off has no tags to trust: refused with a reason, as mutagen
// refuses it.
TEST(WmaTagCutShortTest, AHeaderCutOffIsRefused) {
    TempDir dir;
    const CString path = dir.file("cut.wma");
    makeWma(path, kTagged);
    std::filesystem::resize_file(path.str(), headerSize(path) - 10);
    EXPECT_FALSE(readWithMutagen(path.str()).readable);
    JVTag tag(path);
    EXPECT_EQ(tag.read(path, 1), 0);
    EXPECT_FALSE(tag.lastError().IsEmpty());
    EXPECT_EQ(tag.count(), 0);
    EXPECT_EQ(WmaTag::getDuration(path), "");
    const std::string before = TempDir::read(path);
    tag.set("TIT2", "Not written");
    EXPECT_EQ(tag.write(), 0);
    EXPECT_EQ(TempDir::read(path), before);
}

// The artist is WM/AlbumArtist where the file has one, else the Author that ffmpeg and most
// encoders write; mutagen names the two albumartist and artist.
TEST(WmaTagArtistTest, ReadFromAlbumArtistOrAuthor) {
    struct Case {
        const char* what;
        Metadata metadata;
        Metadata added;           // by our editor: ffmpeg leaves empty values out
        const char* mutagenName;  // what the artist must match
    };
    const std::vector<Case> cases = {
        {"Author alone", {{"artist", "Author Only"}}, {}, "artist"},
        {"both",
         {{"artist", "The Author"}, {"album_artist", "The Album Artist"}},
         {},
         "albumartist"},
        {"an empty album artist", {{"artist", "Real Author"}}, {{"WM/AlbumArtist", ""}}, "artist"},
        {"neither", {{"title", "No Artist"}}, {}, "artist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const CString path = dir.file("artist.wma");
        makeWma(path, c.metadata);
        if (!c.added.empty())
            addStrings(path, c.added);
        const MutagenReading m = readWithMutagen(path.str());
        ASSERT_TRUE(m.readable) << m.error;
        JVTag tag;
        ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
        EXPECT_EQ(tag.get("TPE1").str(), joined(m, c.mutagenName));
        // ffmpeg stores the Author twice, identical: no second value.
        EXPECT_EQ(JVTag().hasMultipleValues(path), 0);
    }
}

// Writing the artist, as `jvtag -k TPE1 -v X` does, changes what other players show: the
// Author follows WM/AlbumArtist. Everything else stays as it was.
TEST(WmaTagArtistTest, AWrittenArtistReachesAuthorToo) {
    const std::vector<std::pair<const char*, Metadata>> cases = {
        {"Author alone", {{"artist", "Old Author"}, {"title", "Kept"}}},
        {"both",
         {{"artist", "Old Author"}, {"album_artist", "Old Album Artist"}, {"title", "Kept"}}},
    };
    for (const auto& [what, metadata] : cases) {
        SCOPED_TRACE(what);
        TempDir dir;
        const CString path = dir.file("artist.wma");
        makeWma(path, metadata);
        JVTag tag(path);
        ASSERT_EQ(tag.read(path, 1), 1);
        tag.setVal(tag.convertKey("TPE1"), "New \xC3\x89tienne");
        ASSERT_EQ(tag.write(), 1) << tag.lastError();

        const MutagenReading m = readWithMutagen(path.str());
        ASSERT_TRUE(m.readable) << m.error;
        EXPECT_EQ(m.tags.at("artist"), std::vector<std::string>{"New \xC3\x89tienne"});
        EXPECT_EQ(m.tags.at("albumartist"), std::vector<std::string>{"New \xC3\x89tienne"});
        EXPECT_EQ(joined(m, "title"), "Kept");
        JVTag back;
        ASSERT_EQ(back.read(path, 1), 1);
        EXPECT_EQ(back.get("TPE1").str(), "New \xC3\x89tienne");
        EXPECT_EQ(back.get("AUTHOR").str(), "New \xC3\x89tienne");
    }
}

// Several attributes of one name: the text fields show every different value in file order,
// the track number and the year the first; both with translation and with the file's names.
TEST(WmaTagSeveralValuesTest, JoinedAsMutagenListsThem) {
    TempDir dir;
    const CString path = dir.file("several.wma");
    makeWma(path, {{"title", "First Title"},
                   {"artist", "Author One"},
                   {"album", "Album One"},
                   {"genre", "Rock"},
                   {"track", "7"},
                   {"WM/Year", "2001"}});
    addStrings(path, {{"WM/Genre", "Jazz"},
                      {"WM/Genre", "Rock"},  // a repeat: shown once
                      {"Title", "Second Title"},
                      {"WM/AlbumTitle", "Album Two"},
                      {"WM/TrackNumber", "8"},
                      {"WM/Year", "2002"},
                      {"Author", "Author Two"}});
    const MutagenReading m = readWithMutagen(path.str());
    ASSERT_TRUE(m.readable) << m.error;
    ASSERT_EQ(m.tags.at("genre").size(), 3u);  // the fixture holds what the cases claim

    struct Field {
        const char* key;     // translated
        const char* rawKey;  // the file's name, as the record keeps it
        const char* mutagenName;
        bool firstOnly;
    };
    const std::vector<Field> fields = {
        {"TCON", "WM/GENRE", "genre", false},
        {"TIT2", "TITLE", "title", false},
        {"TALB", "WM/ALBUMTITLE", "album", false},
        {"TPE1", "AUTHOR", "artist", false},
        {"TRCK", "WM/TRACKNUMBER", "tracknumber", true},
        {"TYER", "WM/YEAR", "date", true},
    };
    JVTag tag;
    ASSERT_EQ(tag.read(path, 1), 1);
    JVTag raw;
    ASSERT_EQ(raw.read(path, 0), 1);
    for (const Field& f : fields) {
        SCOPED_TRACE(f.key);
        const std::string expected =
            f.firstOnly ? m.first(f.mutagenName) : joined(m, f.mutagenName);
        EXPECT_EQ(tag.get(f.key).str(), expected);
        EXPECT_EQ(raw.get(f.rawKey).str(), expected);
    }
    EXPECT_EQ(tag.get("TCON").str(), "Rock; Jazz");
    EXPECT_EQ(JVTag().hasMultipleValues(path), 1);

    // Reading the joined values and writing them back changes nothing.
    const std::string before = TempDir::read(path);
    JVTag again(path);
    ASSERT_EQ(again.read(path, 1), 1);
    EXPECT_EQ(again.write(), 1);
    EXPECT_EQ(TempDir::read(path), before);

    // A new value replaces all of them by one.
    again.set("TCON", "Blues");
    ASSERT_EQ(again.write(), 1);
    const MutagenReading after = readWithMutagen(path.str());
    EXPECT_EQ(after.tags.at("genre"), std::vector<std::string>{"Blues"});
    EXPECT_EQ(joined(after, "title"), "First Title; Second Title");
}
