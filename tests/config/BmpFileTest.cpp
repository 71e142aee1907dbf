/*
 * Builds tiny bitmaps as byte strings, spoils one property in each, and checks both the verdict of
 * BmpFile::isReadable and its exact reason text. smallBitmap gives the sound bytes most cases
 * start from, and the put helpers overwrite numbers in place. Every case goes through the same
 * file on disk; a missing file and a FIFO are tried after the table.
 */
#include "config/BmpFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/FifoGuard.h"
#include "tests/support/TempDir.h"

namespace {

// Writes the low byte first, as BMP files store numbers. The string is not grown, so at + 1 must
// lie inside it.
void put16(std::string& s, size_t at, unsigned v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& s, size_t at, unsigned v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 2 x 2, 24-bit bitmap: 54 header bytes and two rows of 8 bytes.
std::string smallBitmap() {
    // A row of 2 pixels takes 6 bytes and is padded to 8, so 54 + 2 * 8 = 70.
    std::string s(70, '\0');
    s[0] = 'B';
    s[1] = 'M';
    put32(s, 2, 70);
    put32(s, 10, 54);
    put32(s, 14, 40);
    put32(s, 18, 2);
    put32(s, 22, 2);
    put16(s, 26, 1);
    put16(s, 28, 24);
    return s;
}

struct BmpCase {
    const char* name;
    std::string bytes;
    bool readable;
    const char* reason;
};

}  // namespace

TEST(BmpFileTest, TellsReadableBitmapsFromDamagedOnes) {
    std::string cut = smallBitmap();
    // Leaves 12 of the 16 pixel bytes, so the header is whole and the second row is short.
    cut.resize(66);
    std::string topDown = smallBitmap();
    // A negative height means rows stored from the top down; -2 goes in as FE FF FF FF.
    put32(topDown, 22, static_cast<unsigned>(-2));
    std::string core(26 + 16, '\0');  // 12-byte header, 2 x 2 at 24 bits: rows of 8 bytes
    core[0] = 'B';
    core[1] = 'M';
    // The pixels follow the 14-byte file header and the 12-byte core header: 14 + 12 = 26.
    put32(core, 10, 26);
    put32(core, 14, 12);
    put16(core, 18, 2);
    put16(core, 20, 2);
    put16(core, 22, 1);
    put16(core, 24, 24);
    std::string depth = smallBitmap();
    put16(depth, 28, 7);
    std::string compressed = smallBitmap();
    put32(compressed, 30, 4);  // JPEG inside a bitmap
    std::string huge = smallBitmap();
    // The file stays 70 bytes long, yet the reason expected is the size, so the size must be
    // judged before the length of the pixel data.
    put32(huge, 18, 100000);
    std::string offset = smallBitmap();
    put32(offset, 10, 500);

    const BmpCase cases[] = {
        {"good", smallBitmap(), true, ""},
        {"top-down", topDown, true, ""},
        {"core header", core, true, ""},
        {"cut off", cut, false, "pixel data cut off"},
        {"not a bitmap", "GIF89a" + std::string(60, 'x'), false, "not a BMP file"},
        {"empty", "", false, "too short for a bitmap"},
        {"unknown depth", depth, false, "unsupported colour depth"},
        {"unknown compression", compressed, false, "unsupported compression"},
        {"too wide", huge, false, "bad bitmap size"},
        {"pixels beyond the end", offset, false, "pixel data missing"},
        {"header only", smallBitmap().substr(0, 30), false, "bitmap header cut off"},
    };
    TempDir dir;
    for (const BmpCase& c : cases) {
        const CString path = dir.file("x.bmp");
        TempDir::write(path, c.bytes);
        // Fresh for each case, so a reason left by the case before cannot pass for this one.
        CString reason;
        EXPECT_EQ(BmpFile::isReadable(path, reason), c.readable ? TRUE : FALSE) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
    CString reason;
    EXPECT_FALSE(BmpFile::isReadable(dir.file("missing.bmp"), reason));
    EXPECT_EQ(reason, "cannot be opened");
    // A FIFO would hold a blocking open until a writer came.
    FifoGuard fifo(dir.file("fifo.bmp").str());
    // Without the FIFO the next call would merely test a missing file.
    ASSERT_TRUE(fifo.made());
    EXPECT_FALSE(BmpFile::isReadable(dir.file("fifo.bmp"), reason));
    EXPECT_EQ(reason, "cannot be opened: not a regular file");
    EXPECT_FALSE(fifo.rescued());
}
