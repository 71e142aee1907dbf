/*
 * Checks how picture headers are sniffed, how picture specifications become PICTURE blocks, and
 * how the editor imports and exports them. Small builders assemble PNG, JPEG and GIF headers in
 * memory, so a test chooses size, depth and colours and can damage single bytes. The bytes go
 * straight to the sniffer, or through asString into a temporary file that a specification names.
 * The last two tests run the whole editor on copies of FLAC fixtures; there a result of 1 means
 * success and 0 failure.
 */
#include <FLAC/metadata.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "JVTag/flacedit/FlacPictureArgs.h"
#include "tests/JVTag/flacedit/FlacEditTestSupport.h"

using namespace flacedit_test;

namespace {

using Bytes = std::vector<FLAC__byte>;

// Appends v with the highest byte first, the order PNG uses for lengths and sizes: 300 becomes 0,
// 0, 1, 44. The cast keeps the low eight bits left after each shift.
void put32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<FLAC__byte>(v >> shift));
}

// A PNG header: signature, the chunks given (type and body), each with a dummy CRC.
Bytes png(const std::vector<std::pair<std::string, Bytes>>& chunks) {
    // With an empty chunk list these eight signature bytes are the whole result.
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const auto& [type, body] : chunks) {
        // The length counts the body alone, not the four type letters or the CRC. With a single
        // IHDR the file is 8 + 4 + 4 + 13 + 4 = 33 bytes, and tests below rely on these offsets.
        put32(b, static_cast<uint32_t>(body.size()));
        b.insert(b.end(), type.begin(), type.end());
        b.insert(b.end(), body.begin(), body.end());
        put32(b, 0);
    }
    return b;
}

// Builds the 13-byte IHDR body: two sizes of four bytes, bit depth, colour type, then zeros for
// compression, filter and interlace. The bits are per sample, so the expected depth is bits times
// samples per pixel, except for palettes.
Bytes ihdr(uint32_t width, uint32_t height, FLAC__byte bits, FLAC__byte colourType) {
    Bytes b;
    put32(b, width);
    put32(b, height);
    b.insert(b.end(), {bits, colourType, 0, 0, 0});
    return b;
}

// SOI, an APP0 segment, a start-of-frame segment (marker sof), EOI.
Bytes jpeg(FLAC__byte sof, FLAC__byte precision, uint16_t height, uint16_t width,
           FLAC__byte components) {
    // Segment lengths are big-endian and include their own two bytes: 6 covers the length and
    // "JFIF", 11 covers everything from the length to the single component entry. The second 0xFF
    // before sof is a fill byte, which JPEG allows ahead of a marker, so a reader has to skip it.
    // The frame stores height before width.
    Bytes b = {0xFF,
               0xD8,
               0xFF,
               0xE0,
               0x00,
               0x06,
               'J',
               'F',
               'I',
               'F',
               0xFF,
               0xFF,
               sof,
               0x00,
               11,
               precision,
               static_cast<FLAC__byte>(height >> 8),
               static_cast<FLAC__byte>(height),
               static_cast<FLAC__byte>(width >> 8),
               static_cast<FLAC__byte>(width),
               components,
               1,
               0x11,
               0,
               0xFF,
               0xD9};
    return b;
}

// Unlike PNG and JPEG, GIF stores its sizes with the low byte first. The result is 14 bytes: the
// six-letter signature, the seven-byte screen descriptor and one byte after it.
Bytes gif(uint16_t width, uint16_t height, FLAC__byte flags) {
    Bytes b = {'G',
               'I',
               'F',
               '8',
               '9',
               'a',
               static_cast<FLAC__byte>(width),
               static_cast<FLAC__byte>(width >> 8),
               static_cast<FLAC__byte>(height),
               static_cast<FLAC__byte>(height >> 8),
               flags,
               0,
               0,
               0};
    return b;
}

// Converts by range, so zero bytes inside an image survive; a conversion through a C string would
// stop at the first one.
std::string asString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

}  // namespace

// Runs one table of good and damaged headers through sniff_picture_data. The declared MIME type
// chooses the format to expect, so a valid PNG offered as image/jpeg has to fail.
TEST(FlacEditPictureTest, SniffersReadSizeDepthAndColours) {
    struct Case {
        const char* what;
        const char* mime;
        Bytes data;
        bool ok;
        PictureFormat expected;
    };
    // Twelve bytes are four palette entries of three bytes each, hence the 4 colours expected for
    // the palette case.
    const Bytes plte(12, 0);
    Bytes cutIhdr = png({{"IHDR", ihdr(5, 6, 8, 2)}});
    // Drops the four CRC bytes and the last two of the IHDR body. Width, height, depth and colour
    // type are still there, yet the chunk is incomplete and must be refused.
    cutIhdr.resize(cutIhdr.size() - 6);
    Bytes longChunk = png({{"IHDR", ihdr(5, 6, 8, 2)}});
    // Index 11 is the low byte of the first chunk's length, after the eight signature bytes and
    // three higher length bytes.
    longChunk[11] = 200;  // IHDR claims 200 bytes
    Bytes jpegCut = jpeg(0xC0, 8, 10, 20, 3);
    // Keeps bytes 0 to 17, which ends right after the frame's height, so the width is missing.
    jpegCut.resize(18);
    Bytes shortGif = gif(1, 1, 0);
    shortGif.pop_back();
    // Depth is bits per pixel: 8-bit RGB gives 24, 8-bit grey with alpha 16, RGBA 32. Palette
    // images report 24, the depth of a palette entry, and are the ones with a colour count. For
    // the GIF, the low three bits of 0xF4 are 4, which means 2^(4+1) = 32 colours.
    const Case cases[] = {
        {"PNG RGB", "image/png", png({{"IHDR", ihdr(40, 30, 8, 2)}}), true, {40, 30, 24, 0}},
        {"PNG grey", "image/png", png({{"IHDR", ihdr(3, 4, 16, 0)}}), true, {3, 4, 16, 0}},
        {"PNG grey+alpha", "image/png", png({{"IHDR", ihdr(3, 4, 8, 4)}}), true, {3, 4, 16, 0}},
        {"PNG RGBA", "image/png", png({{"IHDR", ihdr(3, 4, 8, 6)}}), true, {3, 4, 32, 0}},
        {"PNG palette",
         "image/png",
         png({{"IHDR", ihdr(7, 8, 8, 3)}, {"tEXt", Bytes(3, 'a')}, {"PLTE", plte}, {"IEND", {}}}),
         true,
         {7, 8, 24, 4}},
        {"PNG palette without PLTE",
         "image/png",
         png({{"IHDR", ihdr(7, 8, 8, 3)}, {"IEND", {}}}),
         false,
         {}},
        {"PNG cut inside IHDR", "image/png", cutIhdr, false, {}},
        {"PNG chunk past the end", "image/png", longChunk, false, {}},
        {"PNG signature only", "image/png", png({}), false, {}},
        {"JPEG baseline", "image/jpeg", jpeg(0xC0, 8, 10, 20, 3), true, {20, 10, 24, 0}},
        {"JPEG progressive grey",
         "image/jpeg",
         jpeg(0xC2, 12, 300, 200, 1),
         true,
         {200, 300, 12, 0}},
        {"JPEG without frame", "image/jpeg", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0, 2}, false, {}},
        {"JPEG cut in the frame", "image/jpeg", jpegCut, false, {}},
        {"JPEG two bytes", "image/jpeg", Bytes{0xFF, 0xD8}, false, {}},
        {"GIF", "image/gif", gif(300, 200, 0xF4), true, {300, 200, 24, 32}},
        {"GIF too short", "image/gif", shortGif, false, {}},
        {"PNG as JPEG", "image/jpeg", png({{"IHDR", ihdr(1, 1, 8, 2)}}), false, {}},
        {"other type", "image/bmp", gif(1, 1, 0), false, {}},
    };
    for (const Case& c : cases) {
        PictureFormat f;
        EXPECT_EQ(sniff_picture_data(c.mime, c.data.data(), c.data.size(), &f), c.ok) << c.what;
        // Nothing is expected of the format's fields after a failed sniff.
        if (!c.ok)
            continue;
        EXPECT_EQ(f.width, c.expected.width) << c.what;
        EXPECT_EQ(f.height, c.expected.height) << c.what;
        EXPECT_EQ(f.depth, c.expected.depth) << c.what;
        EXPECT_EQ(f.colors, c.expected.colors) << c.what;
    }
}

// Feeds specifications of the form type|MIME|description|WxHxD/colours|file to load_picture_block
// and checks either the block's fields or the exact error text.
TEST(FlacEditPictureTest, PictureArgumentsAndTheirErrors) {
    TempDir dir;
    const std::string pngFile = dir.file("a.png").str();
    TempDir::write(pngFile.c_str(), asString(png({{"IHDR", ihdr(40, 30, 8, 2)}})));
    const std::string icon = dir.file("icon.png").str();
    TempDir::write(icon.c_str(), asString(png({{"IHDR", ihdr(32, 32, 8, 6)}})));
    const std::string text = dir.file("a.txt").str();
    TempDir::write(text.c_str(), "not a picture at all");
    const std::string empty = dir.file("empty.png").str();
    TempDir::write(empty.c_str(), "");
    struct Case {
        std::string spec;
        // Error rows leave the numeric fields at their zero defaults, since those are compared for
        // accepted rows alone.
        const char* error;  // null: accepted
        uint32_t type = 0, width = 0, height = 0, depth = 0, colors = 0;
    };
    // An empty type means 3, front cover. A resolution given in the specification wins over the
    // file's own, so the 40x30 PNG is recorded as 100x100 in the second row. The MIME type -->
    // marks a URL, which is why that row must state its resolution. In 10x10x2/5, five colours do
    // not fit in two bits, which hold four. Both type 1 errors come from one broken condition
    // each: wrong size, then wrong MIME type.
    const Case cases[] = {
        {"|image/png|||" + pngFile, nullptr, 3, 40, 30, 24, 0},
        {"4|image/png|desc|100x100x24|" + pngFile, nullptr, 4, 100, 100, 24, 0},
        {"0|image/png||16x16x8/256|" + pngFile, nullptr, 0, 16, 16, 8, 256},
        {"1|image/png|||" + icon, nullptr, 1, 32, 32, 32, 0},
        {"|-->||320x240x24|http://example.com/a.jpg", nullptr, 3, 320, 240, 24, 0},
        {"image/png|" + pngFile, "invalid picture specification"},
        {"|image/png||||" + pngFile, "invalid picture specification"},
        {"x|image/png|||" + pngFile, "invalid picture type"},
        {"||||" + pngFile, "invalid MIME type"},
        {"|image/png||100x100|" + pngFile,
         "invalid picture specification: can't parse resolution/color part"},
        {"|image/png||10x10x2/5|" + pngFile,
         "invalid picture specification: can't parse resolution/color part"},
        {"|image/png||axbxc|" + pngFile,
         "invalid picture specification: can't parse resolution/color part"},
        {"|-->|||http://example.com/a.jpg",
         "unable to extract resolution and color info from URL, user must set explicitly"},
        {"|image/png|||" + dir.file("missing.png").str(), "error opening picture file"},
        {"|image/png|||" + empty, "error opening picture file"},
        {"|image/png|||" + text,
         "unable to extract resolution and color info from file, user must set explicitly"},
        {"1|image/png|||" + pngFile, "type 1 icon must be a 32x32 pixel PNG"},
        {"1|image/jpeg||32x32x24|" + icon, "type 1 icon must be a 32x32 pixel PNG"},
    };
    for (const Case& c : cases) {
        const char* error = nullptr;
        FLAC__StreamMetadata* block = load_picture_block(c.spec.c_str(), &error);
        if (c.error) {
            EXPECT_EQ(block, nullptr) << c.spec;
            EXPECT_STREQ(error, c.error) << c.spec;
            continue;
        }
        ASSERT_NE(block, nullptr) << c.spec << ": " << error;
        const auto& p = block->data.picture;
        EXPECT_EQ(static_cast<uint32_t>(p.type), c.type) << c.spec;
        EXPECT_EQ(p.width, c.width) << c.spec;
        EXPECT_EQ(p.height, c.height) << c.spec;
        EXPECT_EQ(p.depth, c.depth) << c.spec;
        EXPECT_EQ(p.colors, c.colors) << c.spec;
        // An accepted block belongs to the caller and has to be freed here; a refused one is null.
        FLAC__metadata_object_delete(block);
    }
}

TEST(FlacEditPictureTest, HugePictureFileIsRefusedBeforeItIsRead) {
    TempDir dir;
    const std::string huge = dir.file("huge.png").str();
    TempDir::write(huge.c_str(), asString(png({{"IHDR", ihdr(40, 30, 8, 2)}})));
    // FLAC stores a block's length in 24 bits, so a picture must stay below 16 MiB. The file keeps
    // its valid PNG header and grows to 64 MiB, which leaves the size as the reason for refusal.
    ASSERT_EQ(truncate(huge.c_str(), 64ll << 20), 0);  // sparse: costs no disk
    const char* error = nullptr;
    EXPECT_EQ(load_picture_block(("|image/png|||" + huge).c_str(), &error), nullptr);
    EXPECT_STREQ(error, "error opening picture file");
}

TEST(FlacEditPictureTest, ImportedPictureExportsByteForByte) {
    TempDir dir;
    const std::string flac = copyFixture(dir, "stereo.flac");
    // Taken before any edit, so that expectIntact can later compare the audio with its state
    // before the import.
    const AudioSnapshot audio(flac);
    const std::string picture = dir.file("cover.png").str();
    const Bytes data = png({{"IHDR", ihdr(40, 30, 8, 2)}, {"IDAT", Bytes(300, 7)}, {"IEND", {}}});
    TempDir::write(picture.c_str(), asString(data));
    RunResult run = runEditor({"--import-picture-from=|image/png|front||" + picture, flac});
    ASSERT_EQ(run.result, 1) << run.err;
    audio.expectIntact();
    const std::string out = dir.file("out.png").str();
    run = runEditor({"--export-picture-to=" + out, flac});
    ASSERT_EQ(run.result, 1) << run.err;
    // Comparing inside EXPECT_TRUE keeps binary picture bytes out of the failure message.
    EXPECT_TRUE(readBytes(out) == asString(data));
    // Block numbers count from 0: STREAMINFO is block 0, never a picture.
    const std::vector<FLAC__MetadataType> types = blockTypes(flac);
    // Stays -1 if no PICTURE block exists, which the assertion after the loop catches before the
    // number is put into an option.
    int pictureBlock = -1;
    for (size_t i = 0; i < types.size(); i++) {
        if (types[i] == FLAC__METADATA_TYPE_PICTURE)
            pictureBlock = static_cast<int>(i);
    }
    ASSERT_GT(pictureBlock, 0);
    const std::string out2 = dir.file("out2.png").str();
    run = runEditor(
        {"--block-number=" + std::to_string(pictureBlock), "--export-picture-to=" + out2, flac});
    EXPECT_EQ(run.result, 1) << run.err;
    EXPECT_TRUE(readBytes(out2) == asString(data));
    // The block number given before the export is the one it takes.
    run = runEditor({"--block-number=0", "--export-picture-to=" + out2, flac});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, flac + ": ERROR: FLAC file has no PICTURE block at block #0\n");
}

// Every refused import is paired with a valid tag edit, to show that one bad operation keeps the
// whole run from changing the file.
TEST(FlacEditPictureTest, RefusedPicturesLeaveTheFileAsItWas) {
    TempDir dir;
    const std::string flac = copyFixture(dir, "stereo.flac");
    const std::string icon = dir.file("icon.png").str();
    TempDir::write(icon.c_str(), asString(png({{"IHDR", ihdr(32, 32, 8, 6)}})));
    const std::string text = dir.file("a.txt").str();
    TempDir::write(text.c_str(), "not a picture");
    // Both icon types go in with one run. The file then holds one of each, so importing either
    // again breaks the limit of one per type.
    ASSERT_EQ(runEditor({"--import-picture-from=1|image/png|||" + icon,
                         "--import-picture-from=2|image/png|||" + icon, flac})
                  .result,
              1);
    const std::string bytes = readBytes(flac);
    struct Case {
        std::string arg;
        std::string message;
    };
    const Case cases[] = {
        {"--import-picture-from=1|image/png|||" + icon,
         ": ERROR: FLAC stream can only have one 32x32 standard icon (type=1) PICTURE block"},
        {"--import-picture-from=2|image/png|||" + icon,
         ": ERROR: FLAC stream can only have one icon (type=2) PICTURE block"},
        {"--import-picture-from=|image/png|||" + text,
         ": ERROR: while parsing picture specification \"|image/png|||" + text +
             "\": unable to extract resolution and color info from file, user must set "
             "explicitly\n"},
        {"--import-picture-from=|image/png|||" + text + "|",
         ": ERROR: while parsing picture specification \"|image/png|||" + text +
             "|\": invalid picture specification\n"},
    };
    for (const Case& c : cases) {
        // The tag option comes first and would succeed alone; identical bytes afterwards show that
        // it was not written either.
        const RunResult run = runEditor({"--set-tag=A=b", c.arg, flac});
        EXPECT_EQ(run.result, 0) << c.arg;
        EXPECT_NE(run.err.find(flac + c.message), std::string::npos) << run.err;
        EXPECT_TRUE(readBytes(flac) == bytes) << c.arg;
    }
    const std::string plain = copyFixture(dir, "untagged.flac");
    const RunResult run = runEditor({"--export-picture-to=" + dir.file("x").str(), plain});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, plain + ": ERROR: FLAC file has no PICTURE block\n");
}
