// The ID3v1 tag edited field by field: each write touches its own bytes only, and a track
// number or a long comment never takes the other's place.
#include "JVTag/Id3v1Tag.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/JVTag/Id3TestBytes.h"

using namespace id3test;

namespace {

// An ID3v1.0 tag: a comment of 30 bytes and no track number.
std::string v10(const std::string& comment) {
    // The parts add up to the fixed tag size: 3 + 3 * 30 + 4 + 30 + 1 = 128 bytes. The comment
    // runs right up to the genre byte, which is 8 here.
    return "TAG" + field("Title", 30) + field("Artist", 30) + field("Album", 30) + "1999" +
           field(comment, 30) + std::string(1, '\x08');
}

}  // namespace

// Each row compares the whole tag after one write, so a byte changed outside the edited field
// fails too.
TEST(Id3v1TagTest, EachFieldKeepsToItsOwnBytes) {
    const std::string v11 = v1("Title", "Artist", "Album", "1999", "Comment", 7, 8);
    const std::string thirty(30, 'c');
    // The last two comment bytes are shared: a zero followed by a nonzero byte means a track
    // number, which limits the comment to 28 bytes. With track 0 the comment may take all 30. The
    // 64 empty bytes in that row are artist, album and year, 30 + 30 + 4. A track must fit one
    // byte, so 300 becomes 0, and a genre without a code becomes 255.
    const struct {
        const char* name;
        std::string before;
        const char* key;
        std::string value;
        std::string after;  // the whole tag after the write
    } cases[] = {
        {"title in ISO-8859-1, '?' for the rest", v11, "TIT2", "Caf\xC3\xA9 \xE6\x97\xA5",
         v1("Caf\xE9 ?", "Artist", "Album", "1999", "Comment", 7, 8)},
        {"bytes that are no UTF-8 kept as they are", v11, "TPE1", "\xE9t\xE9",
         v1("Title", "\xE9t\xE9", "Album", "1999", "Comment", 7, 8)},
        {"a long album is cut", v11, "TALB", std::string(40, 'a'),
         v1("Title", "Artist", std::string(30, 'a'), "1999", "Comment", 7, 8)},
        {"the year of a date", v11, "TYER", "2010-05-03",
         v1("Title", "Artist", "Album", "2010", "Comment", 7, 8)},
        {"a comment leaves the track its bytes", v11, "COMM", thirty,
         v1("Title", "Artist", "Album", "1999", std::string(28, 'c'), 7, 8)},
        {"without a track a comment has 30 bytes", v1("T", "", "", "", "", 0, 8), "COMM", thirty,
         "TAG" + field("T", 30) + field("", 64) + thirty + std::string(1, '\x08')},
        {"a track with its total", v11, "TRCK", "3/12",
         v1("Title", "Artist", "Album", "1999", "Comment", 3, 8)},
        {"a track ID3v1 cannot hold is none", v11, "TRCK", "300",
         v1("Title", "Artist", "Album", "1999", "Comment", 0, 8)},
        {"no track where the comment fills 30 bytes", v10(thirty), "TRCK", "5", v10(thirty)},
        {"a genre by its name, in any case", v11, "TCON", "blues",
         v1("Title", "Artist", "Album", "1999", "Comment", 7, 0)},
        {"a genre list gives its first", v11, "TCON", "(17)Jazz",
         v1("Title", "Artist", "Album", "1999", "Comment", 7, 17)},
        {"a genre without a code is none", v11, "TCON", "Texas Rock",
         v1("Title", "Artist", "Album", "1999", "Comment", 7, 255)},
        {"an emptied field", v11, "TIT2", "", v1("", "Artist", "Album", "1999", "Comment", 7, 8)},
        {"a field ID3v1 does not have", v11, "TPE2", "Band", v11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Id3v1Tag tag(c.before);
        // The result tells whether a byte changed. It is false for the two rows whose tag stays
        // the same: the track with no room and the unsupported field.
        EXPECT_EQ(tag.set(c.key, c.value.c_str()), c.after != c.before);
        EXPECT_EQ(tag.bytes(), c.after);
    }
}
