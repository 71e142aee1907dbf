/*
 * Builds small bitmap files in memory, hands them to a DIBSection and checks the picture, header,
 * colour table, palette and log text that result. A test fills a BmpSpec, makeBmp turns it into
 * file bytes, and set32 or a resize then damages those bytes where a faulty file is wanted. The
 * fixture passes the bytes to LoadFromMemory, and pixelsOf flattens the decoded image for
 * comparison. One DIBSection and one log capture serve a whole test, so later loads in it also
 * show what an earlier load leaves behind. The last test reads the real skin files from disk.
 */
#include "controls/window/DIBSection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// A .bmp file built field by field. Rows are given top first and written bottom-up, each
// padded to whole 32-bit words; the colour table holds BGRX words (or masks).
struct BmpSpec {
    // The order of the fields matters: tests fill this struct by position, as in {3, 2, 1, BI_RGB,
    // 0, 40, table, rows}.
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 24;
    uint32_t compression = BI_RGB;
    uint32_t colorsUsed = 0;
    // Used twice by makeBmp: as the size the header declares and as the number of bytes the header
    // really takes.
    uint32_t headerSize = 40;
    // Words are written low byte first, so 0x00FF0000 lands as the bytes 0, 0, 255, 0: blue 0,
    // green 0, red 255.
    std::vector<uint32_t> table;
    // Nothing ties these to width and height, which lets a spec claim more pixels than it carries.
    std::vector<std::vector<uint8_t>> rows;
};

// The casts drop everything above bit 15, so a caller may pass a wider value and get its low half.
void put16(std::vector<BYTE>& out, uint32_t v) {
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void put32(std::vector<BYTE>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Overwrites four bytes in place, low byte first, and never grows the vector: at + 3 must already
// lie inside it.
void set32(std::vector<BYTE>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// The two type letters come first, hence offset 2; four bytes of size and four reserved bytes then
// put the pixel offset at 10.
constexpr size_t kSizeField = 2;
constexpr size_t kOffsetField = 10;

// Size and pixel offset are known only once the parts before them are written, so both start as 0
// and are patched. For small24 the headers take 14 + 40 = 54 bytes, which is the pixel offset, and
// two rows of 6 bytes padded to 8 bring the file to 70.
std::vector<BYTE> makeBmp(const BmpSpec& spec) {
    std::vector<BYTE> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, 0);  // size, filled in below
    put32(out, 0);
    put32(out, 0);  // pixel offset, filled in below
    put32(out, spec.headerSize);
    put32(out, static_cast<uint32_t>(spec.width));
    // A negative height goes out as its two's complement, -2 as 0xFFFFFFFE, which is how a
    // top-down bitmap is marked.
    put32(out, static_cast<uint32_t>(spec.height));
    put16(out, 1);
    put16(out, spec.bitCount);
    put32(out, spec.compression);
    // The image size stays 0, so a biSizeImage the tests read back from a loaded file was worked
    // out by the loader.
    put32(out, 0);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, spec.colorsUsed);
    put32(out, 0);
    // Forty header bytes have been written at this point. A headerSize of 12 cuts them to 12, and
    // 124 extends them with zeros, so the table and pixels follow directly in either case.
    out.resize(14 + spec.headerSize);
    for (uint32_t entry : spec.table) put32(out, entry);
    set32(out, kOffsetField, static_cast<uint32_t>(out.size()));
    for (auto row = spec.rows.rbegin(); row != spec.rows.rend(); ++row) {
        std::vector<uint8_t> padded = *row;
        // Rounds up to a multiple of four: 1 byte becomes 4, 6 become 8, and 8 stay 8. The added
        // bytes are zero.
        padded.resize((padded.size() + 3) / 4 * 4);
        out.insert(out.end(), padded.begin(), padded.end());
    }
    set32(out, kSizeField, static_cast<uint32_t>(out.size()));
    return out;
}

// Lists the pixels row by row from the top left; a null image gives an empty list. For an RGB32
// image pixel() reports full alpha, so the values compare equal to qRgb() ones.
std::vector<QRgb> pixelsOf(const QImage& image) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y));
    return pixels;
}

// A 2 x 2 24-bit picture: red, green over blue, white.
BmpSpec small24() {
    BmpSpec spec;
    spec.width = 2;
    spec.height = 2;
    // Bytes run blue, green, red, so {0, 0, 255} is a red pixel.
    spec.rows = {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}};
    return spec;
}

class DIBSectionTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a log that did not open is not
    // mistaken for a missing message.
    void SetUp() override { ASSERT_TRUE(log_.opened()); }
    std::string log() const { return log_.text(); }
    BOOL load(const std::vector<BYTE>& bytes) {
        return dib_.LoadFromMemory(bytes.data(), bytes.size());
    }

    // Members are destroyed in reverse order: the DIBSection goes first, while the log capture and
    // the directory still exist.
    TempDir dir_;
    testsupport::LogCapture log_;
    DIBSection dib_;
};

}  // namespace

TEST(DIBSectionFunctions, ColourEntriesAndRowSizes) {
    struct Case {
        int bitCount;
        DWORD compression;
        DWORD colorsUsed;
        int entries;
    };
    // A colour count of 0 means the full table for the depth, and larger counts are capped: 300 at
    // 8 bits gives 256, 17 at 4 bits gives 16. Above 8 bits only bit fields have entries, three
    // masks unless the count says otherwise, so a count of 5 at 24 or 32 bits is ignored. The
    // unsupported depth of 2 bits has none.
    const Case cases[] = {
        {1, BI_RGB, 0, 2},   {4, BI_RGB, 0, 16},       {8, BI_RGB, 0, 256},
        {8, BI_RGB, 16, 16}, {8, BI_RGB, 300, 256},    {4, BI_RGB, 17, 16},
        {16, BI_RGB, 0, 0},  {16, BI_BITFIELDS, 0, 3}, {32, BI_BITFIELDS, 2, 2},
        {32, BI_RGB, 5, 0},  {24, BI_RGB, 5, 0},       {2, BI_RGB, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumColorEntries(c.bitCount, c.compression, c.colorsUsed), c.entries)
            << c.bitCount << " bits, compression " << c.compression << ", " << c.colorsUsed;

    // The bits of a row are rounded up to whole 32-bit words: 33 bits need two words, 8 bytes, and
    // 3 pixels of 24 bits make 72 bits, three words, 12 bytes.
    EXPECT_EQ(BytesPerLine(1, 1), 4);
    EXPECT_EQ(BytesPerLine(33, 1), 8);
    EXPECT_EQ(BytesPerLine(3, 24), 12);
    EXPECT_EQ(BytesPerLine(5, 4), 4);
    // The widest row needs 2147483647 words of 4 bytes. Neither that result nor the bit count
    // before it fits 32 bits, so the arithmetic has to be 64-bit throughout.
    EXPECT_EQ(BytesPerLine(2147483647, 32), int64_t{8589934588});
}

TEST(DIBSectionFunctions, DefaultPaletteTable) {
    const std::vector<PALETTEENTRY> all = DefaultPalette(256);
    ASSERT_EQ(all.size(), 256u);
    // Widening the bytes to int makes a mismatch print as numbers instead of characters.
    auto rgb = [](const PALETTEENTRY& e) {
        return std::vector<int>{e.peRed, e.peGreen, e.peBlue, e.peFlags};
    };
    // Entry 1 is stored (128, 0, 0) blue-first: it comes out dark blue.
    EXPECT_EQ(rgb(all[1]), (std::vector<int>{0, 0, 128, 0}));
    // The probes sit on both sides of each seam: the cube fills 10 to 222, another run goes from
    // 223 to 245, and the last ten entries start at 246.
    EXPECT_EQ(rgb(all[9]), (std::vector<int>{240, 202, 166, 0}));
    EXPECT_EQ(rgb(all[10]), (std::vector<int>{0, 0, 44, 0}));
    EXPECT_EQ(rgb(all[15]), (std::vector<int>{0, 44, 0, 0}));
    EXPECT_EQ(rgb(all[221]), (std::vector<int>{255, 255, 192, 0}));
    EXPECT_EQ(rgb(all[222]), (std::vector<int>{255, 255, 255, 0}));
    EXPECT_EQ(rgb(all[223]), (std::vector<int>{17, 17, 17, 0}));
    EXPECT_EQ(rgb(all[245]), (std::vector<int>{255, 255, 255, 0}));
    EXPECT_EQ(rgb(all[246]), (std::vector<int>{240, 251, 255, 0}));
    EXPECT_EQ(rgb(all[249]), (std::vector<int>{0, 0, 255, 0}));
    EXPECT_EQ(rgb(all[255]), (std::vector<int>{255, 255, 255, 0}));
    // The cube leaves out the colours the first ten already have: (0,255,255) is not in it.
    for (size_t i = 10; i <= 222; ++i)
        EXPECT_FALSE(all[i].peRed == 255 && all[i].peGreen == 255 && all[i].peBlue == 0) << i;

    // Smaller palettes are picked from the two ends of the full one: two colours are its first and
    // last, sixteen are its first eight and last eight.
    const std::vector<PALETTEENTRY> two = DefaultPalette(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(rgb(two[0]), rgb(all[0]));
    EXPECT_EQ(rgb(two[1]), rgb(all[255]));
    const std::vector<PALETTEENTRY> sixteen = DefaultPalette(16);
    ASSERT_EQ(sixteen.size(), 16u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rgb(sixteen[i]), rgb(all[i]));
        EXPECT_EQ(rgb(sixteen[8 + i]), rgb(all[248 + i]));
    }
    // Sizes are rounded up to 2, 16 or 256, so 1 gives 2, 3 gives 16 and 17 gives 256. Zero and
    // anything above 256 give the full 256.
    EXPECT_EQ(DefaultPalette(1).size(), 2u);
    EXPECT_EQ(DefaultPalette(3).size(), 16u);
    EXPECT_EQ(DefaultPalette(0).size(), 256u);
    EXPECT_EQ(DefaultPalette(17).size(), 256u);
    EXPECT_EQ(DefaultPalette(300).size(), 256u);
}

TEST_F(DIBSectionTest, DecodesEveryDepth) {
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    struct Case {
        const char* name;
        BmpSpec spec;
        std::vector<QRgb> expected;  // top row first
    };
    std::vector<uint32_t> table16(16, 0);
    table16[1] = 0x00FF0000;  // blue, green, red bytes: red
    table16[2] = 0x0000FF00;
    table16[3] = 0x000000FF;
    table16[15] = 0x00FFFFFF;
    // Grey everywhere but at 7 and 200, so a wrongly read index shows up as grey; index 0 in the
    // bottom row expects exactly that.
    std::vector<uint32_t> table256(256, 0x00808080);
    table256[7] = 0x00FF0000;
    table256[200] = 0x000000FF;
    // Pixels sit in the high bits first: 0xA0 is 1010 0000, so three 1-bit pixels read 1, 0, 1,
    // and 0x12 0x30 gives the nibbles 1, 2, 3. Narrow fields are scaled to the full range: in
    // 0x4210 each 5-bit field is 16 of 31 and becomes 132, while green 32 of 63 in 0x0400 becomes
    // 130. The fourth byte of a 32-bit pixel (77, 1, 9) must not reach the picture.
    const Case cases[] = {
        {"1 bit",
         {3, 2, 1, BI_RGB, 0, 40, {0x000000, 0xFFFFFF}, {{0xA0}, {0x40}}},
         {white, black, white, black, white, black}},
        {"4 bits",
         {3, 2, 4, BI_RGB, 0, 40, table16, {{0x12, 0x30}, {0xF0, 0x10}}},
         {red, green, blue, white, black, red}},
        {"8 bits",
         {2, 2, 8, BI_RGB, 0, 40, table256, {{7, 200}, {0, 7}}},
         {red, blue, qRgb(128, 128, 128), red}},
        {"16 bits 5-5-5",
         {2, 2, 16, BI_RGB, 0, 40, {}, {{0x00, 0x7C, 0xE0, 0x03}, {0x1F, 0x00, 0x10, 0x42}}},
         {red, green, blue, qRgb(132, 132, 132)}},
        {"16 bits 5-6-5 fields",
         {2, 1, 16, BI_BITFIELDS, 0, 40, {0xF800, 0x07E0, 0x001F}, {{0x00, 0xF8, 0x00, 0x04}}},
         {red, qRgb(0, 130, 0)}},
        {"24 bits", small24(), {red, green, blue, white}},
        {"32 bits BGRX",
         {2, 1, 32, BI_RGB, 0, 40, {}, {{0, 0, 255, 77, 255, 0, 0, 1}}},
         {red, blue}},
        {"32 bits fields RGBX",
         {2,
          1,
          32,
          BI_BITFIELDS,
          0,
          40,
          {0x000000FF, 0x0000FF00, 0x00FF0000},
          {{255, 0, 0, 9, 0, 0, 255, 9}}},
         {red, blue}},
    };
    // The same object takes all the depths in turn, so a table or mask surviving from the case
    // before would spoil the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(makeBmp(c.spec)));
        EXPECT_EQ(dib_.width(), c.spec.width);
        EXPECT_EQ(dib_.height(), c.spec.height);
        EXPECT_EQ(dib_.image().format(), QImage::Format_RGB32);
        EXPECT_EQ(pixelsOf(dib_.image()), c.expected);
        EXPECT_EQ(dib_.info().biBitCount, c.spec.bitCount);
        // bitmap() hands out the address of the object's own image, not a copy.
        EXPECT_EQ(dib_.bitmap(), &dib_.image());
    }
}

TEST_F(DIBSectionTest, RefusesWhatTheReaderDoesNotHold) {
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        const char* reason;
    };
    std::vector<BYTE> wrongType = makeBmp(small24());
    wrongType[1] = 'A';
    BmpSpec core = small24();
    // The file is consistent with its short header: the table and pixels start right after byte
    // 26.
    core.headerSize = 12;
    BmpSpec v5 = small24();
    v5.headerSize = 124;
    BmpSpec topDown = small24();
    topDown.height = -2;
    // The four data bytes are valid RLE8, a run of two pixels of colour 1 and the end mark, so the
    // compression is the only ground for refusal.
    BmpSpec rle = {2, 1, 8, BI_RLE8, 2, 40, {0, 0xFFFFFF}, {{2, 1, 0, 1}}};
    std::vector<BYTE> truncated = makeBmp(small24());
    // The size field still says 70 while 67 bytes are there. Data missing against the field is an
    // error, whereas a field that itself claims less is mended, as a later test shows.
    truncated.resize(truncated.size() - 3);
    std::vector<BYTE> noSize = makeBmp(small24());
    // With a size of 0 and a pixel offset of 54 the pixel data would be -54 bytes long.
    set32(noSize, kSizeField, 0);
    // 100000 x 100000 pixels claimed by a file of a few bytes, its size field agreeing.
    BmpSpec huge = small24();
    huge.width = 100000;
    huge.height = 100000;
    std::vector<BYTE> hugeBytes = makeBmp(huge);
    // The picture needs 300000 bytes a row, 30000000000 in all. The expected reason is "too large"
    // and not cut-off data, so the dimensions have to be judged before the pixels are looked for.
    set32(hugeBytes, kSizeField, 0xFFFFFFFF);
    // With a colour count of 0 an 8-bit file owes 256 entries, 1024 bytes, but only three entries
    // follow the header.
    BmpSpec shortTable = {2, 1, 8, BI_RGB, 0, 40, {0, 0xFFFFFF, 0xFF}, {}};
    BmpSpec twoBits = small24();
    twoBits.bitCount = 2;
    BmpSpec fields24 = small24();
    fields24.compression = BI_BITFIELDS;
    std::vector<BYTE> cutHeader = makeBmp(small24());
    // Thirty bytes hold the 14-byte file header and just 16 of the 40 info header bytes.
    cutHeader.resize(30);

    // The text case is 14 bytes, as long as a file header, so its type letters refuse it and not
    // its length. Each reason is a fragment that must occur in the logged line.
    const Case cases[] = {
        {"wrong type word", wrongType, "not a BMP file"},
        {"not a BMP",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'},
         "not a BMP file"},
        {"empty", {}, "not a BMP file"},
        {"cut in the info header", cutHeader, "info header cut off"},
        {"12-byte header", makeBmp(core), "40-byte"},
        {"124-byte header", makeBmp(v5), "40-byte"},
        {"short colour table", makeBmp(shortTable), "colour table cut off"},
        {"top-down", makeBmp(topDown), "top-down"},
        {"file header without size", noSize, "pixel size not positive"},
        {"100000 x 100000", hugeBytes, "too large"},
        {"truncated pixels", truncated, "pixel data cut off"},
        {"RLE", makeBmp(rle), "RLE"},
        {"2 bits", makeBmp(twoBits), "bit count"},
        {"bit fields at 24 bits", makeBmp(fields24), "bit fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good picture goes in first, so the checks below prove that a refused load also drops
        // what was there before.
        ASSERT_TRUE(load(makeBmp(small24())));
        // The log keeps growing over the cases; remembering its length lets this case look at its
        // own text only.
        const size_t logged = log().size();
        EXPECT_FALSE(load(c.bytes));
        EXPECT_TRUE(dib_.image().isNull());
        EXPECT_EQ(dib_.bitmap(), nullptr);
        EXPECT_EQ(dib_.width(), 0);
        EXPECT_EQ(dib_.colorEntries(), 0);
        EXPECT_TRUE(dib_.palette().empty());
        EXPECT_EQ(dib_.info().biSize, 0u);
        const std::string line = log().substr(logged);
        // rfind with position 0 matches at the start only, which makes this a starts-with test.
        EXPECT_EQ(line.rfind("DIBSection::LoadFromMemory (memory) ", 0), 0u) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        // The first line break has to be the last two characters, so a refusal writes exactly one
        // line.
        EXPECT_EQ(line.find("\r\n"), line.size() - 2) << "one line: " << line;
    }
}

TEST_F(DIBSectionTest, LoadFileReadsOnlyRealFilesAndNamesThemInTheTrace) {
    const std::vector<BYTE> good = makeBmp(small24());
    std::string bytes(good.begin(), good.end());
    bytes += std::string(1000, 'x');  // data after bfSize is never looked at
    TempDir::write(dir_.file("good.bmp"), bytes);
    ASSERT_TRUE(dib_.LoadFile(dir_.file("good.bmp")));
    EXPECT_EQ(dib_.image().pixel(1, 1), qRgb(255, 255, 255));

    EXPECT_FALSE(dib_.LoadFile(dir_.file("missing.bmp")));
    EXPECT_TRUE(dib_.image().isNull());
    EXPECT_NE(log().find("DIBSection::LoadFile " + std::string(dir_.file("missing.bmp")) +
                         " cannot be opened"),
              std::string::npos);

    // Drops the appended filler and the last pixel byte, leaving 69 bytes under a size field of
    // 70.
    TempDir::write(dir_.file("cut.bmp"), bytes.substr(0, good.size() - 1));
    EXPECT_FALSE(dib_.LoadFile(dir_.file("cut.bmp")));
    EXPECT_NE(log().find("cut.bmp pixel data cut off"), std::string::npos);
    // A directory is refused as well, even where opening one for reading would succeed.
    EXPECT_FALSE(dib_.LoadFile(dir_.path()));
    EXPECT_FALSE(dib_.LoadResourceBitmap("NoSuchBitmap"));
    EXPECT_NE(log().find("DIBSection::LoadResourceBitmap NoSuchBitmap no such resource"),
              std::string::npos);
}

TEST_F(DIBSectionTest, MendsShortPixelDataAndIndexesPastTheTable) {
    // bfSize covers the bottom row only: the top row reads as zero bytes (black).
    std::vector<BYTE> shortData = makeBmp(small24());
    // 70 - 8 leaves 62, and 62 - 54 leaves 8 pixel bytes. The buffer still holds the top row's
    // real colours, so a black top row shows that the size field limits the reading.
    set32(shortData, kSizeField, static_cast<uint32_t>(shortData.size() - 8));
    ASSERT_TRUE(load(shortData));
    EXPECT_EQ(dib_.info().biSizeImage, 8u);
    EXPECT_EQ(pixelsOf(dib_.image()), (std::vector<QRgb>{qRgb(0, 0, 0), qRgb(0, 0, 0),
                                                         qRgb(0, 0, 255), qRgb(255, 255, 255)}));
    // Cut inside the top row: its first pixel is whole, the second has one byte of three.
    std::vector<BYTE> cutRow = makeBmp(small24());
    // This leaves 12 pixel bytes: the 8 of the bottom row and 0, 0, 255, 0 of the top one. The
    // bytes missing from the second pixel count as zero.
    set32(cutRow, kSizeField, static_cast<uint32_t>(cutRow.size() - 4));
    ASSERT_TRUE(load(cutRow));
    EXPECT_EQ(dib_.image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(dib_.image().pixel(1, 0), qRgb(0, 0, 0));
    // Zero bytes are colour index 0, whatever colour that is.
    const BmpSpec indexed = {2, 2, 8, BI_RGB, 2, 40, {0x00FF0000, 0x000000FF}, {{1, 1}, {1, 1}}};
    // An 8-bit row of two pixels is padded to 4 bytes, so cutting 4 removes the whole top row,
    // which then shows entry 0, red.
    std::vector<BYTE> halfIndexed = makeBmp(indexed);
    set32(halfIndexed, kSizeField, static_cast<uint32_t>(halfIndexed.size() - 4));
    ASSERT_TRUE(load(halfIndexed));
    EXPECT_EQ(pixelsOf(dib_.image()), (std::vector<QRgb>{qRgb(255, 0, 0), qRgb(255, 0, 0),
                                                         qRgb(0, 0, 255), qRgb(0, 0, 255)}));

    // Two colours in the table; indexes 5 and 255 take the last of them.
    const BmpSpec clamped = {3, 1, 8, BI_RGB, 2, 40, {0x000000FF, 0x0000FF00}, {{0, 5, 255}}};
    ASSERT_TRUE(load(makeBmp(clamped)));
    EXPECT_EQ(dib_.colorEntries(), 2);
    EXPECT_EQ(pixelsOf(dib_.image()),
              (std::vector<QRgb>{qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(0, 255, 0)}));
    // The byte 0x0F holds the indexes 0 and 15; with three colours in the table, 15 falls back to
    // entry 2, blue.
    const BmpSpec nibbles = {2, 1, 4, BI_RGB, 3, 40, {0xFF0000, 0x00FF00, 0x0000FF}, {{0x0F}}};
    ASSERT_TRUE(load(makeBmp(nibbles)));
    EXPECT_EQ(pixelsOf(dib_.image()), (std::vector<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}));
}

TEST_F(DIBSectionTest, PalettesFollowTheColourTable) {
    // Without a colour table the palette is the full default one, recognised here by the dark blue
    // of its entry 1.
    ASSERT_TRUE(load(makeBmp(small24())));
    EXPECT_EQ(dib_.colorEntries(), 0);
    ASSERT_EQ(dib_.palette().size(), 256u);
    EXPECT_EQ(dib_.palette()[1].peBlue, 128);

    std::vector<uint32_t> table(16);
    // Greys in steps of 16, so entry 15 is 0x00F0F0F0. The header claims 16 of 256 possible
    // colours and the palette has to follow that count.
    for (uint32_t i = 0; i < 16; ++i) table[i] = i * 0x00101010;
    const BmpSpec used16 = {1, 1, 8, BI_RGB, 16, 40, table, {{15}}};
    ASSERT_TRUE(load(makeBmp(used16)));
    EXPECT_EQ(dib_.colorEntries(), 16);
    ASSERT_EQ(dib_.palette().size(), 16u);
    EXPECT_EQ(dib_.palette()[15].peRed, 0xF0);
    EXPECT_EQ(dib_.palette()[15].peFlags, 0);
    EXPECT_EQ(dib_.image().pixel(0, 0), qRgb(0xF0, 0xF0, 0xF0));

    // Masks are no colours: a bit-field picture gets the default palette for three colours.
    const BmpSpec fields = {1, 1, 16, BI_BITFIELDS, 0, 40, {0xF800, 0x07E0, 0x001F}, {{0, 0}}};
    ASSERT_TRUE(load(makeBmp(fields)));
    EXPECT_EQ(dib_.colorEntries(), 3);
    EXPECT_EQ(dib_.palette().size(), 16u);
}

TEST_F(DIBSectionTest, PaletteAndColourTableChanges) {
    const BmpSpec fourColours = {2,       1, 8, BI_RGB, 4, 40, {0x0000FF, 0x00FF00, 0xFF0000, 0},
                                 {{0, 1}}};
    ASSERT_TRUE(load(makeBmp(fourColours)));
    const std::vector<QRgb> before = pixelsOf(dib_.image());

    // Palette entries run red, green, blue, but colour table entries run blue, green, red. Setting
    // the palette also writes these colours into the first two table entries.
    const std::vector<PALETTEENTRY> two = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    EXPECT_TRUE(dib_.SetPalette(&two));
    EXPECT_EQ(dib_.palette().size(), 2u);
    EXPECT_EQ(dib_.colorTable()[1].rgbRed, 40);
    EXPECT_EQ(dib_.colorTable()[1].rgbBlue, 60);
    EXPECT_EQ(dib_.colorTable()[2].rgbRed, 255);  // beyond the palette: kept
    EXPECT_EQ(pixelsOf(dib_.image()), before);    // the picture keeps its pixels

    // A null palette reports FALSE yet still has an effect: the palette is rebuilt from the colour
    // table, whose entry 0 now holds the 10 written by SetPalette.
    EXPECT_FALSE(dib_.SetLogPalette(nullptr));
    EXPECT_EQ(dib_.palette().size(), 4u);  // back to the colour table's palette
    EXPECT_EQ(dib_.palette()[0].peRed, 10);
    // One more than the 256 entries allowed. The refusal also discards the palette that was in
    // place.
    const std::vector<PALETTEENTRY> tooMany(257);
    EXPECT_FALSE(dib_.SetPalette(&tooMany));
    EXPECT_TRUE(dib_.palette().empty());
    EXPECT_FALSE(dib_.SetPalette(nullptr));

    // Stored blue first; the 9 in the reserved byte has to come back as 0.
    const RGBQUAD colours[5] = {
        {1, 2, 3, 9}, {4, 5, 6, 9}, {7, 8, 9, 9}, {1, 1, 1, 9}, {2, 2, 2, 9}};
    EXPECT_TRUE(dib_.SetColorTable(5, colours));
    EXPECT_EQ(dib_.colorTable()[3].rgbBlue, 1);
    EXPECT_EQ(dib_.colorTable()[3].rgbReserved, 0);
    EXPECT_EQ(dib_.colorTable()[4].rgbBlue, 0);  // biClrUsed 4 limits the change
    EXPECT_FALSE(dib_.SetColorTable(0, colours));
    // The count alone must cause the refusal, since the array holds just five entries.
    EXPECT_FALSE(dib_.SetColorTable(257, colours));
    EXPECT_FALSE(dib_.SetColorTable(1, nullptr));

    ASSERT_TRUE(load(makeBmp(small24())));
    EXPECT_FALSE(dib_.SetColorTable(1, colours));  // no colour table
    // A palette can be set on a picture that has no colour table.
    EXPECT_TRUE(dib_.SetLogPalette(&two));
    EXPECT_EQ(dib_.palette().size(), 2u);

    dib_.DeleteObject();
    EXPECT_FALSE(dib_.CreatePaletteFromColorTable());
    EXPECT_TRUE(dib_.palette().empty());
}

TEST_F(DIBSectionTest, SetBitmapAndCopiesOfImages) {
    BITMAPINFOHEADER header;
    header.biSize = 40;
    header.biWidth = 2;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // One row of red and green plus two padding bytes, half of the 16 bytes the header asks for.
    const BYTE bottomRowOnly[8] = {0, 0, 255, 0, 255, 0, 0, 0};
    ASSERT_TRUE(dib_.SetBitmap(header, nullptr, bottomRowOnly, sizeof bottomRowOnly));
    // Here the size is that of the full picture, two rows of 8 bytes, although fewer were passed;
    // a file with a short size field reports the shorter length instead.
    EXPECT_EQ(dib_.info().biSizeImage, 16u);
    EXPECT_EQ(dib_.image().pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(dib_.image().pixel(0, 0), qRgb(0, 0, 0));
    // Passing no pixel data at all is accepted and gives a black picture.
    ASSERT_TRUE(dib_.SetBitmap(header, nullptr, nullptr, 0));
    EXPECT_EQ(dib_.image().pixel(1, 1), qRgb(0, 0, 0));
    header.biCompression = BI_RLE8;
    EXPECT_FALSE(dib_.SetBitmap(header, nullptr, bottomRowOnly, sizeof bottomRowOnly));
    EXPECT_TRUE(dib_.image().isNull());

    QImage indexed(3, 2, QImage::Format_Indexed8);
    // Only two colours are set, but the copy reports a full 256-entry table and palette, as an
    // 8-bit picture with no colour count does.
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(1);
    indexed.setPixel(0, 0, 0);
    ASSERT_TRUE(dib_.SetBitmapFromHandle(indexed, nullptr));
    EXPECT_EQ(dib_.info().biBitCount, 8);
    // Three one-byte pixels are padded to 4 bytes a row, times two rows.
    EXPECT_EQ(dib_.info().biSizeImage, 8u);
    EXPECT_EQ(dib_.colorEntries(), 256);
    EXPECT_EQ(dib_.colorTable()[1].rgbBlue, 255);
    EXPECT_EQ(dib_.palette().size(), 256u);
    EXPECT_EQ(dib_.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(dib_.image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(dib_.image().pixel(2, 1), qRgb(0, 0, 255));

    QImage argb(4, 4, QImage::Format_ARGB32);
    argb.fill(qRgb(1, 2, 3));
    const std::vector<PALETTEENTRY> palette = {{9, 9, 9, 0}};
    // A palette passed along is taken as it is, one entry here, and not replaced by the default
    // one.
    ASSERT_TRUE(dib_.SetBitmapFromHandle(argb, &palette));
    EXPECT_EQ(dib_.info().biBitCount, 32);
    EXPECT_EQ(dib_.colorEntries(), 0);
    EXPECT_EQ(dib_.palette().size(), 1u);
    EXPECT_EQ(dib_.image().pixel(3, 3), qRgb(1, 2, 3));
    EXPECT_FALSE(dib_.SetBitmapFromHandle(QImage(), nullptr));
    EXPECT_TRUE(dib_.image().isNull());
}

TEST_F(DIBSectionTest, LoadsEveryBitmapOfTheDefaultSkin) {
    // JV_TEST_DATA must name the test data directory; the skin is found relative to it, two levels
    // up.
    const QDir skin(QString::fromUtf8(std::getenv("JV_TEST_DATA")) +
                    "/../../resources/skins/JVClassic");
    const QStringList files = skin.entryList({"*.bmp"}, QDir::Files);
    // A missing folder lists no files, and the loop below would then pass without checking
    // anything.
    ASSERT_GT(files.size(), 50);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = skin.filePath(name);
        ASSERT_TRUE(dib_.LoadFile(path.toUtf8().constData()));
        // Qt's own reader is the oracle for these plain 24-bit files.
        const QImage expected = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(dib_.image().size(), expected.size());
        // Comparing two images also compares their formats, which is why the expected one is
        // converted to RGB32 first.
        EXPECT_EQ(dib_.image(), expected);
    }
}
