// The metadata editor on real files: reading an ffmpeg-made WMA file, writing every attribute
// type back, and what a write promises about the file: all or nothing, audio data copied
// unchanged, the original's permissions, no write over a file changed by someone else.
#include "platform/AsfFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/platform/AsfTestBytes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

using namespace asftest;
using platform::AsfAttribute;
using platform::AsfFile;
using platform::HRESULT;
using platform::S_OK;

namespace {

// Compares sound rather than file bytes: a write changes the header, so the files differ even
// where the audio is untouched.
std::string pcm(const std::string& path) {
    return testsupport::decodedAudio(path);
}

// The position in the result is the attribute's index in the editor, which the tests rely on when
// they check indices. The checks are EXPECT, since the ASSERT macros cannot be used in a function
// that returns a value.
std::vector<AsfAttribute> attributes(AsfFile& f) {
    DWORD count = 0;
    EXPECT_EQ(f.GetAttributeCountEx(0, &count), S_OK);
    std::vector<AsfAttribute> out(count);
    for (DWORD i = 0; i < count; ++i) EXPECT_EQ(f.GetAttributeByIndexEx(0, i, out[i]), S_OK);
    return out;
}

// One string carries names, order and repeats, so a single comparison notices an attribute that is
// missing, doubled or moved.
std::string names(AsfFile& f) {
    std::string out;
    for (const AsfAttribute& a : attributes(f)) out += a.name.str() + ";";
    return out;
}

// The value goes in as raw bytes with its own length, so zeros inside it survive. It must already
// be encoded as the type demands, for example with utf16() or le().
HRESULT add(AsfFile& f, const char* name, WORD type, const std::string& value, WORD lang = 0) {
    return f.AddAttribute(0, name, nullptr, type, lang, reinterpret_cast<const BYTE*>(value.data()),
                          static_cast<DWORD>(value.size()));
}

// The order of a directory iterator is unspecified: sort the result before comparing it with more
// than one name.
std::vector<std::string> folderEntries(const CString& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder.str()))
        out.push_back(e.path().filename().string());
    return out;
}

}  // namespace

TEST(AsfFileTest, ReadsTheAttributesFfmpegWrote) {
    AsfFile f;
    ASSERT_EQ(f.Open(fixture("tagged.wma").c_str()), S_OK) << f.error();
    EXPECT_EQ(names(f),
              "Duration;Title;Author;title;Author;WM/AlbumTitle;WM/Genre;WM/TrackNumber;"
              "WM/Year;Description;WM/AlbumArtist;REPLAYGAIN_TRACK_GAIN;");
    // Durations count units of 100 ns, so the 1.024 s become 1.024 * 10,000,000 = 10240000, held
    // in eight bytes.
    const std::vector<AsfAttribute> a = attributes(f);
    // ffmpeg's play duration is 4.124 s with a preroll of 3100 ms: 1.024 s of audio, as
    // ffprobe reports it.
    EXPECT_EQ(a[0].value, le(10240000, 8));
    EXPECT_EQ(a[1].type, platform::WMT_TYPE_STRING);
    EXPECT_EQ(a[1].value, utf16("Wma Title"));
    std::vector<DWORD> indices;
    ASSERT_EQ(f.GetAttributeIndices(0, "Author", nullptr, indices), S_OK);
    EXPECT_EQ(indices, (std::vector<DWORD>{2, 4}));
    // No attribute has language 1. The call still succeeds, and the vector, which held 2 and 4
    // from the call before, must come back empty instead of keeping old indices.
    WORD other = 1;
    ASSERT_EQ(f.GetAttributeIndices(0, "Author", &other, indices), S_OK);
    EXPECT_TRUE(indices.empty());
    ASSERT_EQ(f.GetAttributeIndices(0, "author", nullptr, indices), S_OK);
    EXPECT_TRUE(indices.empty());  // names are case-sensitive
    DWORD count = 0;
    EXPECT_EQ(f.GetAttributeCountEx(1, &count), platform::E_INVALIDARG);
    // Index 0 is Duration, which can be read but neither deleted nor added. Index 99 lies past the
    // twelve attributes and gets a different code, so a caller can tell a protected attribute from
    // a wrong index.
    EXPECT_EQ(f.DeleteAttribute(0, 0), platform::E_ACCESSDENIED);
    EXPECT_EQ(add(f, "Duration", platform::WMT_TYPE_QWORD, le(1, 8)), platform::E_ACCESSDENIED);
    EXPECT_EQ(f.DeleteAttribute(0, 99), platform::E_INVALIDARG);
    EXPECT_EQ(f.Close(), S_OK);
    EXPECT_EQ(f.GetAttributeCountEx(0, &count), platform::E_UNEXPECTED);
}

TEST(AsfFileTest, WritesEveryTypeAndLongValuesAndLeavesTheAudioAlone) {
    TempDir dir;
    const CString path = dir.file("song.wma");
    TempDir::write(path, TempDir::read(fixture("tagged.wma").c_str()));
    // A mode that a newly created file would not usually get, so a write that loses the original's
    // permissions shows at the end.
    chmod(path, 0640);
    const std::string audio = pcm(path.str());
    // 40000 characters make 80000 bytes in UTF-16, more than the 65535 a 16-bit length can state.
    // The 100000 bytes of binary below pass that limit too.
    const std::string longText = utf16(std::string(40000, 'L'));
    // The numbers are chosen to show a wrong width or sign: 4000000000 does not fit a signed
    // 32-bit integer, 1 << 50 needs more than 32 bits, and 513 is 0x0201, two different bytes. The
    // short binary value needs its explicit length because it begins with a zero byte.
    const std::vector<std::pair<WORD, std::string>> values = {
        {platform::WMT_TYPE_DWORD, le(4000000000u, 4)},
        {platform::WMT_TYPE_STRING, utf16("text")},
        {platform::WMT_TYPE_BINARY, std::string("\0\1\2\3", 4)},
        {platform::WMT_TYPE_BOOL, le(1, 4)},
        {platform::WMT_TYPE_QWORD, le(1ull << 50, 8)},
        {platform::WMT_TYPE_WORD, le(513, 2)},
        {platform::WMT_TYPE_GUID, guid(kPadding)},
        {platform::WMT_TYPE_STRING, longText},
        {platform::WMT_TYPE_BINARY, std::string(100000, '\xAB')},
    };
    {
        // This editor lives in a block of its own, so what is checked afterwards was read from
        // disk by another object.
        AsfFile f;
        ASSERT_EQ(f.Open(path), S_OK) << f.error();
        std::vector<DWORD> titles;
        ASSERT_EQ(f.GetAttributeIndices(0, "title", nullptr, titles), S_OK);
        ASSERT_EQ(titles.size(), 1u);
        ASSERT_EQ(f.DeleteAttribute(0, titles[0]), S_OK);
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string name = "Test/" + std::to_string(i);
            ASSERT_EQ(add(f, name.c_str(), values[i].first, values[i].second), S_OK) << f.error();
        }
        ASSERT_EQ(f.Flush(), S_OK) << f.error();
        EXPECT_EQ(f.Close(), S_OK);
    }
    AsfFile f;
    ASSERT_EQ(f.Open(path), S_OK) << f.error();
    const std::vector<AsfAttribute> read = attributes(f);
    // The fixture's twelve attributes less the deleted one leave eleven, so the added ones start
    // at index 11. "Author" moves from index 4 to 3.
    ASSERT_EQ(read.size(), 11u + values.size());
    EXPECT_EQ(read[3].name, "Author");  // "title" is gone
    for (size_t i = 0; i < values.size(); ++i) {
        const AsfAttribute& a = read[11 + i];
        EXPECT_EQ(a.name, ("Test/" + std::to_string(i)).c_str());
        EXPECT_EQ(a.type, values[i].first) << i;
        EXPECT_EQ(a.value, values[i].second) << i;
    }
    // Offset 40 is the object's GUID (16 bytes), its size (8) and the file ID (16), which stand
    // before the file size.
    const std::string bytes = TempDir::read(path);
    // The File Properties Object's file size is the new size.
    EXPECT_EQ(readLe(bytes, find(bytes, kFileProperties) + 40, 8), bytes.size());
    EXPECT_EQ(pcm(path.str()), audio);
    struct stat st {};
    ASSERT_EQ(stat(path, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A temporary file left beside the song by the write would appear here as a second entry.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"song.wma"});
}

TEST(AsfFileTest, AFlushWithoutChangesLeavesTheFileAlone) {
    TempDir dir;
    const CString path = dir.file("song.wma");
    const std::string original = TempDir::read(fixture("untagged.wma").c_str());
    TempDir::write(path, original);
    struct stat before {};
    ASSERT_EQ(stat(path, &before), 0);
    AsfFile f;
    ASSERT_EQ(f.Open(path), S_OK) << f.error();
    EXPECT_EQ(names(f), "Duration;");
    EXPECT_EQ(f.Flush(), S_OK);
    struct stat after {};
    ASSERT_EQ(stat(path, &after), 0);
    // Equal bytes alone would not reveal a file replaced by an identical copy; the inode number
    // does.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(TempDir::read(path), original);
    // A file without any tag objects gets them when attributes are added.
    ASSERT_EQ(add(f, "Title", platform::WMT_TYPE_STRING, utf16("T")), S_OK);
    ASSERT_EQ(add(f, "WM/Genre", platform::WMT_TYPE_STRING, utf16("G")), S_OK);
    ASSERT_EQ(add(f, "WM/Id", platform::WMT_TYPE_GUID, guid(kData)), S_OK);
    ASSERT_EQ(f.Flush(), S_OK) << f.error();
    // Read from the same object after its flush, without opening the file again: the editor stays
    // usable and shows what it wrote. ffprobe then serves as an independent reader.
    EXPECT_EQ(names(f), "Duration;Title;WM/Genre;WM/Id;");
    const ProcessResult probe =
        runProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format_tags=title,genre",
                    "-of", "default=nw=1", path.str()});
    EXPECT_EQ(probe.out, "TAG:title=T\nTAG:genre=G\n");
    EXPECT_EQ(pcm(path.str()), pcm(fixture("untagged.wma")));
}

TEST(AsfFileTest, WritesThroughASymbolicLink) {
    TempDir dir;
    const CString real = dir.file("real.wma");
    TempDir::write(real, TempDir::read(fixture("tagged.wma").c_str()));
    const CString link = dir.file("link.wma");
    // The target is relative and resolves against the link's own folder. Renaming a new file onto
    // the link's path would turn the link into a regular file and leave real.wma without the
    // change.
    ASSERT_EQ(symlink("real.wma", link), 0);
    AsfFile f;
    ASSERT_EQ(f.Open(link), S_OK);
    ASSERT_EQ(add(f, "WM/Mood", platform::WMT_TYPE_STRING, utf16("calm")), S_OK);
    ASSERT_EQ(f.Flush(), S_OK) << f.error();
    EXPECT_TRUE(std::filesystem::is_symlink(link.str()));
    EXPECT_NE(TempDir::read(real).find(utf16("calm")), std::string::npos);
}

TEST(AsfFileTest, DoesNotWriteOverAFileChangedSinceItWasOpened) {
    TempDir dir;
    const CString path = dir.file("song.wma");
    TempDir::write(path, TempDir::read(fixture("tagged.wma").c_str()));
    AsfFile f;
    ASSERT_EQ(f.Open(path), S_OK);
    ASSERT_EQ(add(f, "WM/Mood", platform::WMT_TYPE_STRING, utf16("calm")), S_OK);
    const std::string other = TempDir::read(fixture("untagged.wma").c_str());
    TempDir::write(dir.file("other"), other);
    // The rename puts a different file under the same path while the editor still holds what it
    // read from the first. The flush must fail and leave the newcomer's bytes as they are.
    ASSERT_EQ(rename(dir.file("other"), path), 0);
    EXPECT_EQ(f.Flush(), platform::E_FAIL);
    EXPECT_NE(f.error().Find("changed"), -1) << f.error();
    EXPECT_EQ(TempDir::read(path), other);
}

TEST(AsfFileTest, RefusesDamagedFilesWithAReason) {
    TempDir dir;
    const std::string real = TempDir::read(fixture("tagged.wma").c_str());
    const size_t header = readLe(real, 16, 8);
    const size_t data = find(real, kData);
    // The cases below rely on the data object starting right where the header ends: cutting at
    // header removes exactly the data, and data + 16 is that object's size field.
    ASSERT_EQ(data, header);
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::string noise(4000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    // Each call patches a fresh copy of the good file, so a case carries just one damaged field.
    auto patched = [&](size_t at, uint64_t value, int width) {
        std::string b = real;
        putLe(b, at, value, width);
        return b;
    };
    // An object opens with a 16-byte GUID and an 8-byte size. So + 16 is the size and + 24 the
    // first field: the title's length in the content object, the descriptor count in the extended
    // one, whose first name length follows at + 26.
    const size_t content = find(real, kContent);
    const size_t extended = find(real, kExtended);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"text", "this is no audio file\n"},
        {"noise", noise},
        {"noise behind the header guid", guid(kHeader) + noise},
        {"header only", real.substr(0, header)},
        {"cut in the header", real.substr(0, header / 2)},
        {"cut in the data", real.substr(0, real.size() - 100)},
        {"header size past the end", patched(16, real.size() + 10, 8)},
        {"header size 2^63", patched(16, 1ull << 63, 8)},
        {"header size zero", patched(16, 0, 8)},
        {"data size past the end", patched(data + 16, real.size(), 8)},
        {"content size zero", patched(content + 16, 0, 8)},
        {"content size past the header", patched(content + 16, header, 8)},
        {"content title length too long", patched(content + 24, 0xFFFF, 2)},
        {"descriptor count too big", patched(extended + 24, 0xFFFF, 2)},
        {"descriptor name length too long", patched(extended + 26, 0xFFFF, 2)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const CString path = dir.file("bad.wma");
        TempDir::write(path, bytes);
        AsfFile f;
        const HRESULT hr = f.Open(path);
        EXPECT_NE(hr, S_OK);
        // HRESULT is signed and failure codes have the top bit set, so they are negative; a
        // positive code would be a kind of success and still differ from S_OK.
        EXPECT_LT(hr, 0);  // a failure code
        EXPECT_FALSE(f.error().IsEmpty());
        EXPECT_EQ(f.Flush(), platform::E_UNEXPECTED);
        EXPECT_EQ(TempDir::read(path), bytes);
    }
    AsfFile f;
    // Windows error 2, file not found, in HRESULT form. The cast is there because the literal is
    // unsigned and HRESULT is signed.
    EXPECT_EQ(f.Open(dir.file("missing.wma")), static_cast<HRESULT>(0x80070002u));
    EXPECT_NE(f.error().Find("No such file"), -1) << f.error();
    EXPECT_EQ(f.Open(dir.path()), platform::E_INVALID_DATA);
}

TEST(AsfFileTest, KeepsWhatFollowsTheData) {
    TempDir dir;
    const std::string real = TempDir::read(fixture("tagged.wma").c_str());
    // Some programs append an ID3v1 tag even to WMA files.
    const std::string trailer = "TAG" + std::string(125, 'z');
    std::string openSize = real;
    putLe(openSize, readLe(real, 16, 8) + 16, 0, 8);  // a data object of open size
    for (const std::string& bytes : {real + trailer, openSize + trailer}) {
        const CString path = dir.file("song.wma");
        TempDir::write(path, bytes);
        AsfFile f;
        ASSERT_EQ(f.Open(path), S_OK) << f.error();
        ASSERT_EQ(add(f, "WM/Mood", platform::WMT_TYPE_STRING, utf16("calm")), S_OK);
        ASSERT_EQ(f.Flush(), S_OK) << f.error();
        const std::string after = TempDir::read(path);
        // The new attribute changes the header's length, so each file is cut at its own header
        // size. From there on the data object, its size field included, and the trailer must match
        // byte for byte.
        const size_t oldHeader = readLe(bytes, 16, 8), newHeader = readLe(after, 16, 8);
        EXPECT_EQ(after.substr(newHeader), bytes.substr(oldHeader));
    }
}
