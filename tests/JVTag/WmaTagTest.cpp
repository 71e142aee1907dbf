// WMA tags through the facade, on temporary copies of the ffmpeg-made fixtures; attributes
// of the types ffmpeg cannot write are added with our own editor first.
#include "JVTag/WmaTag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "platform/AsfFile.h"
#include "tests/platform/AsfTestBytes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

using asftest::le;
using asftest::utf16;
using platform::AsfFile;

namespace {

// One attribute to store. The value holds the raw bytes as they go into the file, so a string has
// to bring its own UTF-16 encoding and, where wanted, its closing pair of zero bytes.
struct Added {
    const char* name;
    WORD type;
    std::string value;
};

// Adds attributes with the editor and writes them into the file.
void addAttributes(const CString& path, const std::vector<Added>& attributes) {
    // The ASSERT macros return from this helper alone. After a failure here the calling test runs
    // on, already marked as failed.
    AsfFile f;
    ASSERT_EQ(f.Open(path), platform::S_OK) << f.error();
    for (const Added& a : attributes) {
        // The length passed is in bytes, not characters. An empty value goes in with length 0,
        // which is how the tests store a null string as opposed to an empty one.
        ASSERT_EQ(f.AddAttribute(0, a.name, nullptr, a.type, 0,
                                 reinterpret_cast<const BYTE*>(a.value.data()),
                                 static_cast<DWORD>(a.value.size())),
                  platform::S_OK)
            << f.error();
    }
    // The tests reopen the file by its path through other objects, so the additions have to be in
    // the file before this helper returns.
    ASSERT_EQ(f.Flush(), platform::S_OK) << f.error();
}

// Every attribute of that name, as the editor sees it.
std::vector<platform::AsfAttribute> instances(const CString& path, const char* name) {
    // A function that returns a value cannot use the ASSERT macros, hence ADD_FAILURE below. On a
    // failed open or lookup the result is an empty list: a caller that expects no instances would
    // see its check pass, but the test still fails.
    AsfFile f;
    std::vector<platform::AsfAttribute> out;
    std::vector<DWORD> indices;
    if (f.Open(path) != platform::S_OK ||
        f.GetAttributeIndices(0, name, nullptr, indices) != platform::S_OK) {
        ADD_FAILURE() << f.error();
        return out;
    }
    for (DWORD i : indices) {
        // The slot is made first and filled in place, so the attributes come out in the order of
        // their indices.
        out.emplace_back();
        f.GetAttributeByIndexEx(0, i, out.back());
    }
    return out;
}

class WmaTagTest : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so the fixed name song.wma does not
    // clash between tests, and edits go to the copy while the shared fixture file is merely read.
    CString copy(const char* name) {
        const CString path = dir.file("song.wma");
        TempDir::write(path, TempDir::read(fixture(name).c_str()));
        return path;
    }
    TempDir dir;
};

}  // namespace

TEST(WmaTagTextTest, EveryAttributeTypeAsText) {
    const std::string bigText(6000, 'w');
    // The names are empty because attributeToText gets just the type and the bytes. Values with
    // zero bytes inside need an explicit length, or the string would end at the first one.
    // Example: E9 00 20 20 00 00 is U+00E9, U+2020 and a terminator in little-endian UTF-16, which
    // becomes C3 A9 E2 80 A0 in UTF-8. A string of no bytes is shown as NULL, while one holding
    // just a terminator is empty text. A GUID needs 16 bytes, so 15 give ERROR.
    const std::vector<std::pair<Added, const char*>> cases = {
        {{"", platform::WMT_TYPE_DWORD, le(4000000000u, 4)}, "4000000000"},
        {{"", platform::WMT_TYPE_STRING, utf16("abc")}, "abc"},
        {{"", platform::WMT_TYPE_STRING, utf16("abc", false)}, "abc"},
        {{"", platform::WMT_TYPE_STRING, std::string("\xE9\0\x20\x20\0\0", 6)},
         "\xC3\xA9\xE2\x80\xA0"},
        {{"", platform::WMT_TYPE_STRING, ""}, "***** NULL *****"},
        {{"", platform::WMT_TYPE_STRING, std::string(2, '\0')}, ""},
        {{"", platform::WMT_TYPE_STRING, "\xFF\xFE" + utf16("hi")}, "UTF-16LE BOM+\"hi\""},
        {{"", platform::WMT_TYPE_STRING, std::string("\xFE\xFF\0h\0i\0\0", 8)},
         "UTF-16BE BOM+\"hi\""},
        {{"", platform::WMT_TYPE_BINARY, std::string(1234, 'b')}, "[1234 bytes]"},
        {{"", platform::WMT_TYPE_BINARY, ""}, "[0 bytes]"},
        {{"", platform::WMT_TYPE_BOOL, le(1, 4)}, "True"},
        {{"", platform::WMT_TYPE_BOOL, le(0, 4)}, "False"},
        {{"", platform::WMT_TYPE_QWORD, le(1ull << 50, 8)}, "1125899906842624"},
        {{"", platform::WMT_TYPE_WORD, le(65535, 2)}, "65535"},
        {{"", platform::WMT_TYPE_GUID, asftest::guid(asftest::kHeader)},
         "{75B22630-668E-11CF-A6D9-00AA0062CE6C}"},
        {{"", platform::WMT_TYPE_GUID, std::string(15, 'g')}, "ERROR"},
        {{"", 9, "x"}, "Bad data type (9): value not displayed"},
    };
    for (const auto& [in, text] : cases)
        EXPECT_EQ(WmaTag::attributeToText(in.type, in.value), text) << in.type << " " << text;
    // No length limit: a value is shown whole.
    EXPECT_EQ(WmaTag::attributeToText(platform::WMT_TYPE_STRING, utf16(bigText)), bigText.c_str());
}

TEST(WmaTagTextTest, DurationInMilliseconds) {
    // Durations count units of 100 ns, so 10000 of them make a millisecond: 10240000 becomes 1024,
    // and 10001 becomes 1 because the fraction is dropped. The conversion starts above 10000, so
    // 10000 itself comes back as it is. Text that is not a plain number, including 1e300, is
    // passed through too.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"2000000000", "200000"},
        {"10240000", "1024"},
        {"10001", "1"},
        {"10000", "10000"},
        {"", ""},
        {"abc", "abc"},
        {"1e300", "1e300"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(WmaTag::durationToMs(in), out) << in;
}

TEST_F(WmaTagTest, ReadsWithAndWithoutTranslation) {
    const CString path = copy("tagged.wma");
    JVTag tag;
    // With 1 as the second argument the attribute names are translated to the common keys; with 0,
    // further down, they keep their own names in upper case.
    ASSERT_EQ(tag.read(path, 1), 1);
    // TPE1 is filled from WM/AlbumArtist and not from Author, which stays under its own name. TLEN
    // is the Duration attribute turned into milliseconds, 10240000 to 1024.
    const std::vector<std::pair<const char*, const char*>> translated = {
        {"TIT2", "Wma Title"},
        {"TPE1", "Album Artist"},
        {"TALB", "Wma Album"},
        {"TCON", "Test Genre"},
        {"TRCK", "5"},
        {"TYER", "2008"},
        {"TLEN", "1024"},
        {"AUTHOR", "Wma Artist"},
        {"DESCRIPTION", "wma comment"},
        {"REPLAYGAIN_TRACK_GAIN", "-2.5 dB"},
    };
    for (const auto& [key, value] : translated) EXPECT_EQ(tag.get(key), value) << key;
    // A translated attribute is not kept under its old name as well, and get returns empty text
    // for a key that is not there.
    EXPECT_EQ(tag.get("WM/ALBUMARTIST"), "");
    EXPECT_EQ(tag.get("DURATION"), "");

    JVTag raw;
    ASSERT_EQ(raw.read(path, 0), 1);
    EXPECT_EQ(raw.get("DURATION"), "10240000");
    EXPECT_EQ(raw.get("WM/ALBUMARTIST"), "Album Artist");
    EXPECT_EQ(raw.get("TIT2"), "");
    EXPECT_EQ(WmaTag::getDuration(path), "1024");
    // An Ogg file cannot be opened as ASF, and the answer is then empty text rather than an error.
    EXPECT_EQ(WmaTag::getDuration(fixture("tagged.ogg").c_str()), "");
}

TEST_F(WmaTagTest, InfoAndComments) {
    const CString path = copy("tagged.wma");
    // The listing uses the names and units of the file, without translation: Title and title are
    // separate attributes, Author occurs twice, and Duration stays in 100 ns units.
    EXPECT_EQ(JVTag().getInfo(path),
              "Duration = 10240000\r\n"
              "Title = Wma Title\r\n"
              "Author = Wma Artist\r\n"
              "title = Wma Title\r\n"
              "Author = Wma Artist\r\n"
              "WM/AlbumTitle = Wma Album\r\n"
              "WM/Genre = Test Genre\r\n"
              "WM/TrackNumber = 5\r\n"
              "WM/Year = 2008\r\n"
              "Description = wma comment\r\n"
              "WM/AlbumArtist = Album Artist\r\n"
              "REPLAYGAIN_TRACK_GAIN = -2.5 dB\r\n");
    double gain = 0;
    // The comment comes back with a space after it. The gain is returned through the pointer, as
    // the number at the start of "-2.5 dB".
    EXPECT_EQ(JVTag().getComments(path, &gain), "wma comment ");
    EXPECT_DOUBLE_EQ(gain, -2.5);
}

TEST_F(WmaTagTest, EveryTypeReadsAsText) {
    const CString path = copy("untagged.wma");
    // The Qword value 1 << 33 is 8589934592, which does not fit in 32 bits, so a cut to a DWORD
    // would show up in the text.
    addAttributes(path, {{"WM/Dword", platform::WMT_TYPE_DWORD, le(7, 4)},
                         {"WM/Bool", platform::WMT_TYPE_BOOL, le(1, 4)},
                         {"WM/Qword", platform::WMT_TYPE_QWORD, le(1ull << 33, 8)},
                         {"WM/Word", platform::WMT_TYPE_WORD, le(12, 2)},
                         {"WM/Guid", platform::WMT_TYPE_GUID, asftest::guid(asftest::kData)},
                         {"WM/Picture", platform::WMT_TYPE_BINARY, std::string(2048, 'p')},
                         {"WM/Empty", platform::WMT_TYPE_STRING, std::string(2, '\0')},
                         {"WM/Null", platform::WMT_TYPE_STRING, ""}});
    JVTag tag;
    ASSERT_EQ(tag.read(path, 1), 1);
    EXPECT_EQ(tag.get("WM/DWORD"), "7");
    EXPECT_EQ(tag.get("WM/BOOL"), "True");
    EXPECT_EQ(tag.get("WM/QWORD"), "8589934592");
    EXPECT_EQ(tag.get("WM/WORD"), "12");
    EXPECT_EQ(tag.get("WM/GUID"), "{75B22636-668E-11CF-A6D9-00AA0062CE6C}");
    EXPECT_EQ(tag.get("WM/PICTURE"), "[2048 bytes]");
    // get returns empty text for an absent key as well, so contains is what proves that the key
    // was stored.
    EXPECT_TRUE(tag.contains("WM/EMPTY"));  // stored, with an empty value
    EXPECT_EQ(tag.get("WM/EMPTY"), "");
    EXPECT_EQ(tag.get("WM/NULL"), "***** NULL *****");
    // The file has no tags of its own, yet a length is found: it comes from the Duration
    // attribute, in milliseconds.
    EXPECT_EQ(tag.get("TLEN"), "704");
}

TEST_F(WmaTagTest, CountsEveryInstanceOfABasicKey) {
    const CString path = copy("tagged.wma");
    // The fixture counts as having single values even though getInfo lists Author twice and both
    // Title and title. A second WM/Genre is what turns the answer to 1.
    EXPECT_EQ(JVTag().hasMultipleValues(path), 0);
    addAttributes(path, {{"WM/Genre", platform::WMT_TYPE_STRING, utf16("Second")}});
    EXPECT_EQ(JVTag().hasMultipleValues(path), 1);
}

TEST_F(WmaTagTest, AWriteOfUnchangedValuesChangesNothing) {
    const CString path = copy("tagged.wma");
    const std::string before = TempDir::read(path);
    // The path given to the constructor is the one write works on; read takes its path separately.
    JVTag tag(path);
    ASSERT_EQ(tag.read(path, 1), 1);
    tag.set("FILE", path);  // never written
    // Having nothing to change counts as success. The byte comparison below shows that the file
    // was not even rewritten in another layout.
    EXPECT_EQ(tag.write(), 1);
    EXPECT_EQ(TempDir::read(path), before);
}

TEST_F(WmaTagTest, AChangedValueReplacesEveryInstanceByOneString) {
    const CString path = copy("tagged.wma");
    // The second Title and the second WM/TrackNumber give the write duplicates to collapse, and
    // the track number duplicate also differs in type. WM/Rating is there to stay unchanged.
    addAttributes(path, {{"Title", platform::WMT_TYPE_STRING, utf16("Second title")},
                         {"WM/TrackNumber", platform::WMT_TYPE_DWORD, le(5, 4)},
                         {"WM/Rating", platform::WMT_TYPE_DWORD, le(99, 4)}});
    // Two and not three: names are compared with their case, so the fixture's title is not
    // counted.
    ASSERT_EQ(instances(path, "Title").size(), 2u);
    JVTag tag(path);
    ASSERT_EQ(tag.read(path, 1), 1);
    tag.set("TIT2", "New title");
    tag.set("TRCK", "6");
    EXPECT_EQ(tag.write(), 1);
    const auto titles = instances(path, "Title");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].type, platform::WMT_TYPE_STRING);
    EXPECT_EQ(titles[0].value, utf16("New title"));
    // A string and a DWORD were stored under this name before; one string is left, since changed
    // values are written as text whatever type they had.
    const auto tracks = instances(path, "WM/TrackNumber");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].type, platform::WMT_TYPE_STRING);
    // Attributes the record did not change keep their type.
    const auto ratings = instances(path, "WM/Rating");
    ASSERT_EQ(ratings.size(), 1u);
    EXPECT_EQ(ratings[0].type, platform::WMT_TYPE_DWORD);
    EXPECT_EQ(instances(path, "title").size(), 1u);  // another name: untouched
}

TEST_F(WmaTagTest, DeletingAndTheWholeTag) {
    const CString path = copy("tagged.wma");
    const std::string before = TempDir::read(path);
    JVTag whole(path);
    whole.read(path, 1);
    whole.deleteWholeTag = 1;
    // This request is refused with 0 and the file keeps its bytes.
    EXPECT_EQ(whole.write(), 0);
    EXPECT_EQ(TempDir::read(path), before);

    // With keys to delete, nothing else is written.
    JVTag tag(path);
    tag.read(path, 1);
    tag.set("TIT2", "Not written");
    // deleteKeys takes the attribute names of the file, not translated keys such as TCON. A name
    // that does not occur, like WM/Missing, does not make the write fail.
    tag.deleteKeys.set("WM/Genre", "1");
    tag.deleteKeys.set("Author", "1");
    tag.deleteKeys.set("WM/Missing", "1");
    EXPECT_EQ(tag.write(), 1);
    EXPECT_TRUE(instances(path, "WM/Genre").empty());
    // The fixture holds two Author attributes, and one key removes both.
    EXPECT_TRUE(instances(path, "Author").empty());
    // at() throws if the title is gone, where operator[] would read outside the vector.
    EXPECT_EQ(instances(path, "Title").at(0).value, utf16("Wma Title"));

    // "Duration" cannot be deleted: a failure with its reason; the file stays as it was.
    const std::string kept = TempDir::read(path);
    JVTag duration(path);
    duration.deleteKeys.set("Duration", "1");
    EXPECT_EQ(duration.write(), 0);
    EXPECT_FALSE(duration.lastError().IsEmpty());
    EXPECT_EQ(TempDir::read(path), kept);
}

TEST_F(WmaTagTest, ValuesOfAnyLengthSurvive) {
    const CString path = copy("tagged.wma");
    // 40,000 characters, beyond the 16-bit byte lengths of the usual tag objects.
    CString lyrics;
    // Each round adds four characters in six UTF-8 bytes, so the whole takes 60,000 bytes in UTF-8
    // and 80,000 in UTF-16, more than the 65,535 a 16-bit length can hold.
    for (int i = 0; i < 10000; ++i) lyrics += "\xC3\xA9t\xC3\xA9 ";
    JVTag tag(path);
    ASSERT_EQ(tag.read(path, 1), 1);
    tag.set("TIT2", lyrics);
    // The qualified call picks the KVMap version of set directly. The key is given in mixed case
    // here and looked up in upper case after the file has been read again.
    tag.KVMap::set("WM/Lyrics", lyrics);
    ASSERT_EQ(tag.write(), 1);
    JVTag back;
    ASSERT_EQ(back.read(path, 1), 1);
    // Compared as a whole, without printing 40,000 characters on a failure.
    EXPECT_TRUE(back.get("TIT2") == lyrics);
    EXPECT_TRUE(back.get("WM/LYRICS") == lyrics);
    EXPECT_EQ(back.get("WM/LYRICS").GetLength(), lyrics.GetLength());
}

TEST_F(WmaTagTest, AFileThatIsNoWmaFileIsReportedAndLeftAlone) {
    const CString path = dir.file("fake.wma");
    const std::string bytes = "RIFF....WAVEfmt this is not what it claims";
    // The extension is right but the content is not, so the refusal has to come from the bytes of
    // the file.
    TempDir::write(path, bytes);
    JVTag tag(path);
    EXPECT_EQ(tag.read(path, 1), 0);
    EXPECT_EQ(tag.count(), 0);
    EXPECT_EQ(JVTag().getInfo(path), "");
    EXPECT_EQ(WmaTag::getDuration(path), "");
    // Setting a value and deleting a key take different ways through write, so both are tried on
    // the file that could not be read.
    tag.set("TIT2", "x");
    EXPECT_EQ(tag.write(), 0);
    tag.deleteKeys.set("Title", "1");
    EXPECT_EQ(tag.write(), 0);
    EXPECT_EQ(TempDir::read(path), bytes);
    EXPECT_EQ(JVTag().read(dir.file("missing.wma"), 1), 0);
}
