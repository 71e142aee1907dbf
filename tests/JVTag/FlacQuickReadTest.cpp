// The FLAC read from memory: it takes the files whose blocks are as they state, reads them as
// libFLAC does, and gives up on everything else (which libFLAC then reads). The files are
// made here byte by byte.
#include "JVTag/FlacQuickRead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "platform/FileView.h"
#include "tests/support/TempDir.h"

namespace {

std::string little32(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

std::string block(unsigned type, const std::string& content, bool last = false) {
    const auto n = static_cast<uint32_t>(content.size());
    return std::string{static_cast<char>(type | (last ? 0x80 : 0)), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 8), static_cast<char>(n)} +
           content;
}

// Stream information of 44,100 Hz and 5,000,000,000 samples (more than 32 bits).
std::string streamInfo() {
    std::string b(34, '\0');
    const uint64_t samples = 5000000000ull;
    b[10] = static_cast<char>(44100 >> 12);
    b[11] = static_cast<char>(44100 >> 4);
    b[12] = static_cast<char>((44100 & 0x0F) << 4);
    b[13] = static_cast<char>((samples >> 32) & 0x0F);
    for (int i = 0; i < 4; ++i) b[14 + i] = static_cast<char>(samples >> (24 - 8 * i));
    return block(0, b);
}

std::string comments(const std::vector<std::string>& entries, uint32_t count, size_t slack = 0) {
    std::string b = little32(6) + "vendor" + little32(count);
    for (const std::string& e : entries) b += little32(static_cast<uint32_t>(e.size())) + e;
    return block(4, b + std::string(slack, '\0'));
}

std::string comments(const std::vector<std::string>& entries) {
    return comments(entries, static_cast<uint32_t>(entries.size()));
}

const std::string kPadding = block(1, std::string(100, '\0'), true);

}  // namespace

TEST(FlacQuickReadTest, TakesOnlyFilesWhoseBlocksAreAsTheyState) {
    const std::vector<std::string> entries{"TITLE=Song", "ARTIST=Band"};
    const std::string tagged = comments(entries);
    // A cover of 20 KiB first puts the comments past the start read at once.
    const std::string bigCover = block(6, std::string(20 * 1024, 'p'));
    struct Case {
        const char* name;
        std::string bytes;
        bool taken;
        bool hasComments;
    };
    const Case cases[] = {
        {"plain", "fLaC" + streamInfo() + tagged + kPadding, true, true},
        {"cover first", "fLaC" + streamInfo() + bigCover + tagged + kPadding, true, true},
        {"no comment block", "fLaC" + streamInfo() + kPadding, true, false},
        {"comments with slack", "fLaC" + streamInfo() + comments(entries, 2, 3) + kPadding, false,
         false},
        {"fewer comments than counted", "fLaC" + streamInfo() + comments(entries, 3) + kPadding,
         false, false},
        {"ID3v2 before the stream",
         "ID3\x03" + std::string(6, '\0') + "fLaC" + streamInfo() + tagged + kPadding, false,
         false},
        {"reserved block type", "fLaC" + streamInfo() + block(9, "xx") + tagged + kPadding, false,
         false},
        {"stream information not 34 bytes", "fLaC" + block(0, std::string(30, '\0')) + kPadding,
         false, false},
        {"no stream information", "fLaC" + tagged + kPadding, false, false},
        {"stream information after another block",
         "fLaC" + block(1, "") + streamInfo() + tagged + kPadding, false, false},
        {"no last block", "fLaC" + streamInfo() + tagged, false, false},
        {"last block past the end",
         "fLaC" + streamInfo() + tagged + kPadding.substr(0, kPadding.size() - 1), false, false},
        {"too short", "fLa", false, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = dir.file("t.flac");
        TempDir::write(path, c.bytes);
        platform::FileView view;
        ASSERT_TRUE(view.open(path));
        FlacQuickRead quick;
        ASSERT_EQ(quick.read(view), c.taken);
        if (!c.taken)
            continue;
        EXPECT_EQ(quick.sampleRate(), 44100u);
        EXPECT_EQ(quick.totalSamples(), 5000000000ull);
        EXPECT_EQ(quick.hasComments(), c.hasComments);
        const std::vector<std::string> read(quick.comments().begin(), quick.comments().end());
        EXPECT_EQ(read, c.hasComments ? entries : std::vector<std::string>{});
    }
}

// Entries libFLAC finds not legal (a name with a character past '}', a value that is no
// UTF-8, no '=') stay out of a record read from memory as they did through libFLAC; a file
// the memory read gives up on is still read.
TEST(FlacQuickReadTest, TheRecordKeepsOnlyTheEntriesLibFlacTakes) {
    TempDir dir;
    const std::vector<std::string> entries{"TITLE=Song", "ART~IST=Bad Name", "ALBUM=\xff\xfe",
                                           "GENRE", "ARTIST=Band"};
    for (const std::string& bytes : {"fLaC" + streamInfo() + comments(entries) + kPadding,
                                     "fLaC" + streamInfo() + comments(entries, 5, 2) + kPadding}) {
        const CString path = dir.file("t.flac");
        TempDir::write(path, bytes);
        JVTag tag;
        ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
        EXPECT_EQ(tag.get("TIT2"), "Song");
        EXPECT_EQ(tag.get("TPE1"), "Band");
        EXPECT_EQ(tag.get("TALB"), "");
        EXPECT_EQ(tag.get("TCON"), "");
        EXPECT_EQ(tag.get("TLEN"), "113378684");
    }
}
