// The ASF header model in memory: what the attribute list shows, where added attributes go,
// what a rebuilt header holds, and refusal of every inconsistent header.
#include "platform/AsfHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/AsfTestBytes.h"

using namespace asftest;
using platform::AsfAttribute;
using platform::AsfHeader;

namespace {

AsfAttribute attr(const char* name, WORD type, std::string value, WORD language = 0) {
    AsfAttribute a;
    a.name = name;
    a.type = type;
    a.value = std::move(value);
    a.language = language;
    return a;
}

std::string names(const AsfHeader& h) {
    std::string out;
    for (size_t i = 0; i < h.count(); ++i) out += h.get(i).name.str() + ";";
    return out;
}

// Empty texts are left out (length 0), as writers do.
std::string contentObject(const std::string& title, const std::string& author) {
    const std::string t = title.empty() ? "" : utf16(title);
    const std::string a = author.empty() ? "" : utf16(author);
    return object(kContent,
                  le(t.size(), 2) + le(a.size(), 2) + le(0, 2) + le(0, 2) + le(0, 2) + t + a);
}

std::string descriptor(const std::string& name, WORD fileType, const std::string& value) {
    const std::string n = utf16(name);
    return le(n.size(), 2) + n + le(fileType, 2) + le(value.size(), 2) + value;
}

std::string record(WORD language, WORD stream, const std::string& name, WORD fileType,
                   const std::string& value) {
    const std::string n = utf16(name);
    return le(language, 2) + le(stream, 2) + le(n.size(), 2) + le(fileType, 2) +
           le(value.size(), 4) + n + value;
}

// A header with something in every object the attribute list is built from.
std::string fullHeader() {
    const std::string extended = object(
        kExtended, le(3, 2) + descriptor("WM/Genre", 0, utf16("Rock")) +
                       descriptor("WM/Track", 3, le(7, 4)) + descriptor("IsVBR", 2, le(1, 4)));
    const std::string metadata =
        object(kMetadata, le(2, 2) + record(0, 1, "StreamOnly", 5, le(3, 2)) +
                              record(0, 0, "WM/Mood", 0, utf16("calm")));
    const std::string library = object(
        kLibrary, le(3, 2) + record(0, 0, "WM/Picture", 1, std::string(300, 'P')) +
                      record(2, 1, "Other", 0, utf16("x")) + record(1, 0, "WM/Flag", 2, le(1, 2)));
    return headerObject({fileProperties(50000000, 3000), contentObject("T", "A"), extended,
                         headerExtension(metadata + library),
                         object(kPadding, std::string(40, '\0'))});
}

}  // namespace

TEST(AsfHeaderTest, ListsTheFileLevelAttributesOfEveryObject) {
    AsfHeader h;
    ASSERT_TRUE(h.parse(fullHeader())) << h.error();
    EXPECT_EQ(names(h),
              "Duration;Title;Author;WM/Genre;WM/Track;IsVBR;WM/Mood;WM/Picture;WM/Flag;");
    // Play duration includes the preroll (milliseconds): 5 s - 3 s in 100-ns units.
    EXPECT_EQ(h.get(0).type, platform::WMT_TYPE_QWORD);
    EXPECT_EQ(h.get(0).value, le(20000000, 8));
    EXPECT_TRUE(h.isReadOnly(0));
    EXPECT_EQ(h.get(1).value, utf16("T"));
    // The file's own type numbers become the editor's.
    EXPECT_EQ(h.get(3).type, platform::WMT_TYPE_STRING);
    EXPECT_EQ(h.get(4).type, platform::WMT_TYPE_DWORD);
    EXPECT_EQ(h.get(5).type, platform::WMT_TYPE_BOOL);
    EXPECT_EQ(h.get(7).type, platform::WMT_TYPE_BINARY);
    EXPECT_EQ(h.get(7).value.size(), 300u);
    // A BOOL of the metadata library (16 bits there) is handed out in 32 bits.
    EXPECT_EQ(h.get(8).type, platform::WMT_TYPE_BOOL);
    EXPECT_EQ(h.get(8).value, le(1, 4));
    EXPECT_EQ(h.get(8).language, 1);
    EXPECT_FALSE(h.modified());
}

TEST(AsfHeaderTest, DurationIsZeroWhenThePrerollIsLonger) {
    AsfHeader h;
    ASSERT_TRUE(h.parse(headerObject({fileProperties(20000000, 3000)})));
    EXPECT_EQ(h.get(0).value, le(0, 8));
    ASSERT_TRUE(h.parse(headerObject({contentObject("Only", "")})));
    EXPECT_EQ(names(h), "Title;");  // no file properties, no duration
}

TEST(AsfHeaderTest, AnUnchangedHeaderIsRebuiltByteForByte) {
    const std::string original = fullHeader();
    AsfHeader h;
    ASSERT_TRUE(h.parse(original + dataObject()));
    EXPECT_EQ(h.size(), original.size());
    std::string built;
    ASSERT_TRUE(h.build(0, built));
    // Only the file size field changes, to the size the caller gives.
    std::string expected = original;
    putLe(expected, 30 + 24 + 16, original.size(), 8);
    EXPECT_EQ(built, expected);
}

TEST(AsfHeaderTest, AddedAttributesGoWhereTheFormatLetsThemLive) {
    AsfHeader h;
    ASSERT_TRUE(h.parse(headerObject({fileProperties(50000000, 3000)})));
    const std::string big(70000, 'b');
    const std::vector<AsfAttribute> added = {
        attr("Title", platform::WMT_TYPE_STRING, utf16("New")),
        attr("Title", platform::WMT_TYPE_STRING, utf16("Second")),  // slot taken
        attr("WM/Text", platform::WMT_TYPE_STRING, utf16("t")),
        attr("WM/Text", platform::WMT_TYPE_STRING, utf16("u")),  // name taken in the descriptors
        attr("WM/Dword", platform::WMT_TYPE_DWORD, le(0xFFFFFFFF, 4)),
        attr("WM/Bool", platform::WMT_TYPE_BOOL, le(1, 4)),
        attr("WM/Qword", platform::WMT_TYPE_QWORD, le(1ull << 40, 8)),
        attr("WM/Word", platform::WMT_TYPE_WORD, le(65535, 2)),
        attr("WM/Guid", platform::WMT_TYPE_GUID, guid(kData)),
        attr("WM/Big", platform::WMT_TYPE_BINARY, big),
        attr("WM/Lang", platform::WMT_TYPE_STRING, utf16("fr"), 3),
        attr("WM/LibBool", platform::WMT_TYPE_BOOL, le(0, 4), 1),
    };
    for (const AsfAttribute& a : added) {
        size_t index = 99;
        ASSERT_TRUE(h.add(a, &index)) << a.name << ": " << h.error();
        EXPECT_EQ(h.get(index).name, a.name);
        EXPECT_EQ(h.get(index).value, a.value);
    }
    EXPECT_TRUE(h.modified());
    const char* const order =
        "Duration;Title;WM/Text;WM/Dword;WM/Bool;WM/Qword;WM/Word;"  // content, descriptors
        "Title;WM/Text;WM/Guid;WM/Big;WM/Lang;WM/LibBool;";          // metadata library
    EXPECT_EQ(names(h), order);

    std::string built;
    ASSERT_TRUE(h.build(1000, built));
    AsfHeader again;
    ASSERT_TRUE(again.parse(built)) << again.error();
    EXPECT_EQ(names(again), order);
    for (size_t i = 0; i < h.count(); ++i) {
        EXPECT_EQ(again.get(i).type, h.get(i).type) << i;
        EXPECT_EQ(again.get(i).value, h.get(i).value) << i;
        EXPECT_EQ(again.get(i).language, h.get(i).language) << i;
    }
    // New objects were counted, and the file size covers header and tail.
    EXPECT_EQ(readLe(built, 24, 4), 4u);  // file properties, content, descriptors, extension
    EXPECT_EQ(readLe(built, 30 + 24 + 16, 8), built.size() + 1000);
}

TEST(AsfHeaderTest, LongValuesMoveToTheMetadataLibrary) {
    AsfHeader h;
    ASSERT_TRUE(h.parse(headerObject({contentObject("T", "")})));
    // 40000 characters do not fit the 16-bit byte lengths of the other objects.
    const std::string longText = utf16(std::string(40000, 'x'));
    ASSERT_TRUE(h.remove(0));
    ASSERT_TRUE(h.add(attr("Title", platform::WMT_TYPE_STRING, longText), nullptr));
    ASSERT_TRUE(h.add(attr("WM/Lyrics", platform::WMT_TYPE_STRING, longText), nullptr));
    std::string built;
    ASSERT_TRUE(h.build(0, built));
    AsfHeader again;
    ASSERT_TRUE(again.parse(built));
    ASSERT_EQ(names(again), "Title;WM/Lyrics;");
    EXPECT_EQ(again.get(0).value, longText);
    EXPECT_EQ(again.get(1).value, longText);
    EXPECT_NE(find(built, kLibrary), std::string::npos);
}

TEST(AsfHeaderTest, RemovingShiftsTheListAndKeepsOtherStreams) {
    AsfHeader h;
    ASSERT_TRUE(h.parse(fullHeader()));
    EXPECT_FALSE(h.remove(0));  // Duration
    EXPECT_FALSE(h.remove(h.count()));
    ASSERT_TRUE(h.remove(1));  // Title: the slot empties
    ASSERT_TRUE(h.remove(2));  // WM/Genre
    ASSERT_TRUE(h.remove(4));  // WM/Mood
    ASSERT_TRUE(h.remove(4));  // WM/Picture
    EXPECT_EQ(names(h), "Duration;Author;WM/Track;IsVBR;WM/Flag;");
    std::string built;
    ASSERT_TRUE(h.build(0, built));
    AsfHeader again;
    ASSERT_TRUE(again.parse(built));
    EXPECT_EQ(names(again), "Duration;Author;WM/Track;IsVBR;WM/Flag;");
    // Records of other streams stay, unseen; the padding stays too.
    EXPECT_NE(built.find(utf16("StreamOnly")), std::string::npos);
    EXPECT_NE(built.find(utf16("Other")), std::string::npos);
    EXPECT_NE(find(built, kPadding), std::string::npos);
}

TEST(AsfHeaderTest, RefusesValuesThatDoNotSuitTheirType) {
    AsfHeader h;
    ASSERT_TRUE(h.parse(headerObject({fileProperties(1, 0)})));
    EXPECT_FALSE(h.add(attr("Duration", platform::WMT_TYPE_QWORD, le(5, 8)), nullptr));
    EXPECT_FALSE(h.add(attr("", platform::WMT_TYPE_STRING, utf16("x")), nullptr));
    EXPECT_FALSE(h.add(attr("D", platform::WMT_TYPE_DWORD, le(5, 2)), nullptr));
    EXPECT_FALSE(h.add(attr("B", platform::WMT_TYPE_BOOL, le(1, 2)), nullptr));
    EXPECT_FALSE(h.add(attr("G", platform::WMT_TYPE_GUID, "short"), nullptr));
    EXPECT_FALSE(h.add(attr("X", 7, "x"), nullptr));
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(h.count(), 1u);
}

TEST(AsfHeaderTest, RefusesHeadersWhoseSizesOrCountsLie) {
    const std::string fp = fileProperties(1, 0);
    std::string sizeZero = headerObject({fp, object(kPadding, "")});
    putLe(sizeZero, 30 + fp.size() + 16, 0, 8);
    std::string sizePastEnd = headerObject({fp});
    putLe(sizePastEnd, 30 + 16, fp.size() + 1, 8);
    std::string headerTooBig = headerObject({fp});
    putLe(headerTooBig, 16, headerTooBig.size() + 1, 8);
    std::string headerTooSmall = headerObject({fp});
    putLe(headerTooSmall, 16, 29, 8);
    std::string hugeHeader = headerObject({fp});
    putLe(hugeHeader, 16, ~0ull, 8);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"too short", guid(kHeader)},
        {"no header guid", object(kData, std::string(40, '\0'))},
        {"header size past the end", headerTooBig},
        {"header size below its fields", headerTooSmall},
        {"header size near 2^64", hugeHeader},
        {"object size zero", sizeZero},
        {"object size past the end", sizePastEnd},
        {"object cut off", guid(kHeader) + le(50, 8) + le(1, 4) + "\x01\x02" + fp.substr(0, 20)},
        {"file properties too short", headerObject({object(kFileProperties, std::string(20, 0))})},
        {"content lengths past the end",
         headerObject({object(kContent, le(100, 2) + le(0, 8) + "ab")})},
        {"content lengths cut", headerObject({object(kContent, le(2, 2))})},
        {"descriptor count far too big", headerObject({object(kExtended, le(65535, 2) + "abc")})},
        {"descriptor value past the end",
         headerObject(
             {object(kExtended, le(1, 2) + le(4, 2) + "a\0\0\0" + le(0, 2) + le(60000, 2) + "x")})},
        {"library value length 2^32-1",
         headerObject({headerExtension(object(kLibrary, le(1, 2) + le(0, 2) + le(0, 2) + le(4, 2) +
                                                            le(1, 2) + le(0xFFFFFFFF, 4) +
                                                            "a\0\0\0" + "xyz"))})},
        {"metadata record cut",
         headerObject({headerExtension(object(kMetadata, le(1, 2) + "abc"))})},
        {"extension data size lies",
         headerObject(
             {object(kHeaderExtension, guid(kExtensionReserved) + le(6, 2) + le(999, 4))})},
        {"extension child lies",
         headerObject({headerExtension(guid(kLibrary) + le(1000, 8) + le(0, 2))})},
    };
    for (const auto& [name, bytes] : cases) {
        AsfHeader h;
        EXPECT_FALSE(h.parse(bytes)) << name;
        EXPECT_FALSE(h.error().IsEmpty()) << name;
        EXPECT_EQ(h.count(), 0u) << name;
    }
}
