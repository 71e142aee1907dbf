/*
 * Checks raster transfers and skin layer drawing by drawing small in-memory pictures and reading
 * pixels back. Sources built by coordinates carry their own position as colour, so an expected
 * value names the source pixel that must land there. Layer tests draw onto kBackground, compare
 * the bounding box of what changed, then probe single pixels, since a box alone shows neither
 * holes nor misplaced pixels. Keyed draws alter the source bitmap, so those tests refill it
 * between draws.
 */
#include "controls/window/SkinBlit.h"

#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <vector>

namespace {

// Must not occur in a source picture, because drawnArea takes a pixel of this colour for undrawn.
// Coordinate pictures cannot hold it: their blue is 77, not 3.
const QRgb kBackground = qRgb(1, 2, 3);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kMagenta = qRgb(255, 0, 255);
// The same colour in the Windows layout, 0x00FF00FF, where the QRgb is 0xFFFF00FF with its alpha
// byte; the two types cannot be compared as plain numbers.
const COLORREF kMagentaKey = RGB(255, 0, 255);

QImage filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every pixel tells where it came from: (x, y) holds red x * step, green y * step.
QRgb at(int x, int y, int step) {
    // qRgb keeps eight bits a channel, so the largest coordinate times step must stay within 255
    // or two places share a colour: 29 * 8 = 232 and 63 * 3 = 189 both fit.
    return qRgb(x * step, y * step, 77);
}

QImage coordinates(int w, int h, int step) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, at(x, y, step));
    return image;
}

// The first row sets the width. There must be at least one row, and later rows must be at least as
// long, because the loop indexes them unchecked.
QImage fromRows(const std::vector<std::vector<QRgb>>& rows) {
    QImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, rows[y][x]);
    return image;
}

// Pixels that differ from the background, as the bounding rectangle of the drawing.
QRect drawnArea(const QImage& image) {
    // Starts as a null rectangle, which a union ignores, so it stays empty when nothing was drawn.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kBackground)
                area |= QRect(x, y, 1, 1);
    return area;
}

// The layer drawn with SRCCOPY onto a w x h picture of the background colour.
QImage drawn(int w, int h, const SkinLayer& layer, int offset = 0) {
    QImage dest = filled(w, h, kBackground);
    BlitByMode(dest, layer, offset, SRCCOPY);
    return dest;
}

struct Probe {
    int x, y;
    QRgb expected;
};

void expectProbes(const QImage& image, const std::vector<Probe>& probes) {
    // A failed probe does not stop the loop, so one run reports all the wrong pixels. Probes must
    // lie inside the image.
    for (const Probe& p : probes)
        EXPECT_EQ(image.pixel(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
}

}  // namespace

TEST(SkinBlit, RasterOperationsAreBitExact) {
    const QRgb d = qRgb(0xF0, 0x0F, 0xAA);
    const QRgb s = qRgb(0x3C, 0xC3, 0x55);
    struct Case {
        DWORD rop;
        QRgb expected;
    };
    // The operations work on the bits of each channel. For red, 0xF0 AND 0x3C is 0x30, and 0xF0 OR
    // 0x3C is 0xFC.
    const Case cases[] = {
        {SRCCOPY, s},
        {SRCAND, qRgb(0x30, 0x03, 0x00)},
        {SRCPAINT, qRgb(0xFC, 0xCF, 0xFF)},
    };
    for (const Case& c : cases) {
        QImage dest = filled(3, 3, d);
        EXPECT_TRUE(bitBlt(dest, 1, 1, 1, 1, filled(1, 1, s), 0, 0, c.rop));
        EXPECT_EQ(dest.pixel(1, 1), c.expected) << std::hex << c.rop;
        EXPECT_EQ(dest.pixel(0, 0), d);
        QImage stretched = filled(3, 3, d);
        EXPECT_TRUE(stretchBlt(stretched, 0, 0, 3, 3, filled(1, 1, s), 0, 0, 1, 1, c.rop));
        EXPECT_EQ(stretched.pixel(2, 2), c.expected);
    }
    QImage dest = filled(2, 2, d);
    // An operation outside the three above must return false and leave the destination as it was.
    EXPECT_FALSE(bitBlt(dest, 0, 0, 2, 2, filled(2, 2, s), 0, 0, 0x00660046));  // SRCINVERT
    EXPECT_EQ(dest.pixel(0, 0), d);
    QImage mono(2, 2, QImage::Format_Mono);
    EXPECT_FALSE(bitBlt(mono, 0, 0, 2, 2, filled(2, 2, s), 0, 0, SRCCOPY));
}

TEST(SkinBlit, BlitsClipToBothImagesAndReadBlackOutsideTheSource) {
    const QImage src = coordinates(4, 4, 10);
    QImage dest = filled(6, 6, kBackground);
    // The source moves up and left by one: destination (0, 0) shows source (1, 1), and four
    // columns from -1 end at 2, so (3, 3) stays background.
    bitBlt(dest, -1, -1, 4, 4, src, 0, 0, SRCCOPY);
    expectProbes(dest, {{0, 0, at(1, 1, 10)}, {2, 2, at(3, 3, 10)}, {3, 3, kBackground}});

    dest = filled(6, 6, kBackground);
    bitBlt(dest, 4, 4, 3, 3, src, 2, 2, SRCCOPY);
    expectProbes(dest, {{4, 4, at(2, 2, 10)}, {5, 5, at(3, 3, 10)}, {3, 3, kBackground}});

    dest = filled(6, 6, kBackground);
    // Reads source columns 2 to 4 and rows -1 to 1. Destination row 0 and column 2 fall outside
    // the 4 x 4 source and come out black, not skipped.
    bitBlt(dest, 0, 0, 3, 3, src, 2, -1, SRCCOPY);
    expectProbes(dest, {{0, 0, kBlack},
                        {0, 1, at(2, 0, 10)},
                        {1, 2, at(3, 1, 10)},
                        {2, 1, kBlack},
                        {3, 0, kBackground}});
    dest = filled(6, 6, kBackground);
    // The same transfer with OR: black adds no bits, so the pixels read from outside the source
    // keep the background.
    bitBlt(dest, 0, 0, 3, 3, src, 2, -1, SRCPAINT);
    expectProbes(dest, {{0, 0, kBackground}, {2, 2, kBackground}});

    // Within one image the transfer reads the picture as it was before.
    QImage self = src;
    // Moves the picture down one row onto itself. Copying from the top down without a snapshot
    // would spread row 0 over all the rows below.
    bitBlt(self, 0, 1, 4, 3, self, 0, 0, SRCCOPY);
    expectProbes(self, {{0, 0, at(0, 0, 10)}, {1, 1, at(1, 0, 10)}, {2, 3, at(2, 2, 10)}});
    self = src;
    stretchBlt(self, 0, 1, 4, 3, self, 0, 0, 4, 3, SRCPAINT);
    EXPECT_EQ(self.pixel(3, 3), at(3, 3, 10) | at(3, 2, 10));

    dest = filled(6, 6, kBackground);
    // The right edge, INT_MAX - 1 + INT_MAX, does not fit an int, so clipping needs wider
    // arithmetic. A transfer clipped away entirely still counts as success.
    EXPECT_TRUE(bitBlt(dest, INT_MAX - 1, INT_MIN, INT_MAX, INT_MAX, src, INT_MIN, 0, SRCCOPY));
    EXPECT_TRUE(drawnArea(dest).isEmpty());
}

TEST(SkinBlit, StretchTakesTheNearestPixel) {
    const QRgb a = qRgb(10, 0, 0), b = qRgb(20, 0, 0), c = qRgb(30, 0, 0), d = qRgb(40, 0, 0);
    QImage dest = filled(5, 5, kBackground);
    // Doubling gives each source pixel a 2 x 2 block: destination column 1 maps to 1 * 2 / 4 = 0
    // and column 2 to 1.
    stretchBlt(dest, 0, 0, 4, 4, fromRows({{a, b}, {c, d}}), 0, 0, 2, 2, SRCCOPY);
    expectProbes(
        dest,
        {{0, 0, a}, {1, 1, a}, {2, 1, b}, {3, 0, b}, {1, 2, c}, {3, 3, d}, {4, 4, kBackground}});

    const QImage src = coordinates(4, 1, 10);
    dest = filled(5, 1, kBackground);
    // Shrinking drops pixels instead of averaging them: columns 0 and 1 take source columns 0 and
    // 2.
    stretchBlt(dest, 0, 0, 2, 1, src, 0, 0, 4, 1, SRCCOPY);
    expectProbes(dest, {{0, 0, at(0, 0, 10)}, {1, 0, at(2, 0, 10)}, {2, 0, kBackground}});

    dest = filled(5, 1, kBackground);
    // A negative width draws nothing, where GDI's StretchBlt would mirror the picture. An empty
    // source also succeeds without drawing.
    EXPECT_TRUE(stretchBlt(dest, 0, 0, -2, 1, src, 0, 0, 4, 1, SRCCOPY));
    EXPECT_TRUE(stretchBlt(dest, 0, 0, 2, 1, src, 0, 0, 0, 1, SRCCOPY));
    EXPECT_TRUE(drawnArea(dest).isEmpty());
}

TEST(SkinBlit, StretchAndCopyModes) {
    const QImage src = coordinates(30, 30, 8);
    QImage image = src;
    // The placement is left, top, right, bottom with the last two exclusive, so this one is 60 x
    // 30. The width doubles and the height stays: (12, 11) shows source (2 / 2, 1).
    QImage dest = drawn(70, 70, SkinLayer(&image, {10, 10, 70, 40}, SkinLayer::kStretch, 30, 30));
    EXPECT_EQ(drawnArea(dest), QRect(10, 10, 60, 30));
    expectProbes(dest, {{10, 10, at(0, 0, 8)}, {69, 39, at(29, 29, 8)}, {12, 11, at(1, 1, 8)}});

    // Copy: only the bitmap, only inside the placement, moved by the offset.
    dest = drawn(70, 70, SkinLayer(&image, {5, 5, 20, 50}, SkinLayer::kCopy, 30, 30), 3);
    // The placement is 15 x 45 and the bitmap 30 x 30, so 15 x 30 remains. The offset moves the
    // clipping edge too: the last column is 20 + 3 - 1 = 22.
    EXPECT_EQ(drawnArea(dest), QRect(8, 8, 15, 30));
    expectProbes(dest, {{8, 8, at(0, 0, 8)}, {22, 37, at(14, 29, 8)}});
}

TEST(SkinBlit, FrameCornersAndBands) {
    const QImage src = coordinates(30, 30, 8);
    QImage image = src;
    // 300 x 60: corners of a third of the bitmap, 10 x 10.
    QImage dest = drawn(320, 80, SkinLayer(&image, {10, 10, 310, 70}, SkinLayer::kFrame, 30, 30));
    EXPECT_EQ(drawnArea(dest), QRect(10, 10, 300, 60));
    // Bands and centre repeat the middle third instead of stretching it. At x = 57 the distance
    // past the left corner is 37, and 37 % 10 = 7 gives source column 17.
    expectProbes(dest, {
                           {10, 10, at(0, 0, 8)},
                           {19, 19, at(9, 9, 8)},
                           {300, 10, at(20, 0, 8)},
                           {309, 69, at(29, 29, 8)},
                           {10, 60, at(0, 20, 8)},
                           {20, 10, at(10, 0, 8)},
                           {35, 13, at(15, 3, 8)},
                           {299, 19, at(19, 9, 8)},
                           {57, 43, at(17, 13, 8)},
                           {300, 20, at(20, 10, 8)},
                           {305, 59, at(25, 19, 8)},
                           {20, 60, at(10, 20, 8)},
                           {15, 45, at(5, 15, 8)},
                       });

    // 20 x 20: the corners shrink to 6 x 6 and the bands stop at them.
    dest = drawn(40, 40, SkinLayer(&image, {10, 10, 30, 30}, SkinLayer::kFrame, 30, 30));
    EXPECT_EQ(drawnArea(dest), QRect(10, 10, 20, 20));
    // The corner is 20 / 3 = 6, and the source is cut by that size too: its right corner starts at
    // 30 - 6 = 24. The middle is 8 wide with a tile of 6, so x = 22 starts again at source column
    // 6.
    expectProbes(dest, {
                           {15, 15, at(5, 5, 8)},
                           {24, 10, at(24, 0, 8)},
                           {29, 29, at(29, 29, 8)},
                           {16, 10, at(6, 0, 8)},
                           {22, 10, at(6, 0, 8)},
                           {23, 10, at(7, 0, 8)},
                           {23, 23, at(7, 7, 8)},
                           {16, 24, at(6, 24, 8)},
                       });

    // Each pixel is drawn once, so ORed onto black the frame comes out as copied.
    for (const RECT& placement : {RECT{10, 10, 30, 30}, RECT{3, 5, 38, 39}}) {
        // Black is neutral for OR, so a pixel hit twice with different colours would show mixed
        // bits. The second placement leaves bands of 15 and 14 pixels, which cut a 10-pixel tile
        // midway.
        QImage copied = filled(40, 40, kBlack);
        QImage ored = copied;
        const SkinLayer layer(&image, placement, SkinLayer::kFrame, 30, 30);
        BlitByMode(copied, layer, 0, SRCCOPY);
        BlitByMode(ored, layer, 0, SRCPAINT);
        EXPECT_EQ(ored, copied);
    }
}

TEST(SkinBlit, TilesAreCutAtTheEdge) {
    const QImage src = coordinates(64, 64, 3);
    QImage image = src;
    QImage dest = drawn(120, 120, SkinLayer(&image, {10, 10, 110, 110}, SkinLayer::kTile, 64, 64));
    EXPECT_EQ(drawnArea(dest), QRect(10, 10, 100, 100));
    // The second tile starts at 10 + 64 = 74, and the last visible pixel is 99 - 64 = 35 in both
    // directions.
    expectProbes(dest, {{73, 10, at(63, 0, 3)},
                        {74, 10, at(0, 0, 3)},
                        {10, 74, at(0, 0, 3)},
                        {74, 74, at(0, 0, 3)},
                        {109, 109, at(35, 35, 3)}});

    // TileBlt keeps the tiles' phase when they start far off the destination.
    dest = filled(8, 8, kBackground);
    // -1000001 + 3 * 333333 = -2, so x = 0 is column 2 of its tile. Row 4 is row 1 of the second
    // row of tiles.
    TileBlt(-1000001, 0, 2000000, 8, -1000001, 999999, 0, 8, 3, 3, 0, 0, src, dest, SRCCOPY, 0);
    // Tiles start at -1000001 + 3k, so one starts at -2 and the next at 1.
    expectProbes(dest, {{0, 0, at(2, 0, 3)}, {2, 4, at(1, 1, 3)}});
}

TEST(SkinBlit, CentreModeCentresAndClipsToThePlacement) {
    const QImage src = coordinates(10, 10, 20);
    QImage small = src;
    QImage dest = drawn(40, 30, SkinLayer(&small, {0, 0, 31, 20}, SkinLayer::kCentre, 10, 10));
    EXPECT_EQ(drawnArea(dest), QRect(10, 5, 10, 10));  // (31 - 10) / 2 rounded down
    expectProbes(dest, {{10, 5, at(0, 0, 20)}, {19, 14, at(9, 9, 20)}});

    // A bitmap larger than the placement shows its middle, inside the placement only.
    const QImage large = coordinates(30, 30, 8);
    QImage big = large;
    dest = drawn(40, 30, SkinLayer(&big, {5, 5, 16, 15}, SkinLayer::kCentre, 30, 30));
    // The left edge is (11 - 30) / 2 = -9.5, rounded down to -10, so the first column shown is 10.
    // Plain integer division would give -9 and column 9.
    EXPECT_EQ(drawnArea(dest), QRect(5, 5, 11, 10));
    expectProbes(dest, {{5, 5, at(10, 10, 8)}, {15, 14, at(20, 19, 8)}});
}

TEST(SkinBlit, NothingIsDrawnWhereThereIsNothingToDraw) {
    QImage tiny = coordinates(2, 2, 50);
    QImage flat = coordinates(30, 0, 1);
    QImage image = coordinates(30, 30, 8);
    struct Case {
        const char* name;
        SkinLayer layer;
    };
    // A third of 2 pixels rounds down to 0, which leaves a frame no corners, and a tile of size 0
    // would never advance a stepping loop.
    const Case cases[] = {
        {"frame of a bitmap under 3 pixels", {&tiny, {0, 0, 20, 20}, SkinLayer::kFrame, 2, 2}},
        {"frame of a placement under 3 pixels", {&image, {0, 0, 2, 20}, SkinLayer::kFrame, 30, 30}},
        {"tile of no width", {&image, {0, 0, 20, 20}, SkinLayer::kTile, 0, 30}},
        {"tile of no height", {&flat, {0, 0, 20, 20}, SkinLayer::kTile, 30, 0}},
        {"unknown mode 5", {&image, {0, 0, 20, 20}, 5, 30, 30}},
        {"unknown mode -1", {&image, {0, 0, 20, 20}, -1, 30, 30}},
        {"no bitmap", {nullptr, {0, 0, 20, 20}, SkinLayer::kStretch, 30, 30}},
        {"inverted placement", {&image, {20, 20, 0, 0}, SkinLayer::kCopy, 30, 30}},
    };
    for (const Case& c : cases) EXPECT_TRUE(drawnArea(drawn(24, 24, c.layer)).isEmpty()) << c.name;
    QImage dest = filled(24, 24, kBackground);
    TileBlt(0, 0, 20, 20, 0, 20, 0, 20, 0, 0, 0, 0, image, dest, SRCCOPY, 0);
    EXPECT_TRUE(drawnArea(dest).isEmpty());

    // A one-pixel tile over a placement of four billion pixels a side ends at once.
    SkinLayer huge(&tiny, {-2000000000, -2000000000, 2000000000, 2000000000}, SkinLayer::kTile, 1,
                   1);
    // The placement's width of 4000000000 exceeds an int, and stepping from its corner would take
    // far too long, so the visible part must be worked out first.
    BlitByMode(dest, huge, 0, SRCCOPY);
    EXPECT_EQ(dest.pixel(23, 23), at(0, 0, 50));
}

TEST(SkinBlit, MaskMarksTheKeyAndBlackensItInTheSource) {
    const QRgb nearMagenta = qRgb(254, 0, 255);
    const QRgb red = qRgb(255, 0, 0);
    QImage bitmap = fromRows({{kMagenta, nearMagenta, red}, {red, red, kMagenta}});
    // Shares its pixels with bitmap until one is written, so blackening the key must detach first
    // and leave this copy magenta.
    const QImage untouchedCopy = bitmap;
    // The mask is asked for one column wider than the bitmap. White marks an exact match of the
    // key, so nearMagenta stays black, as does the column beyond the bitmap.
    const QImage mask = CreateTransparencyMask(bitmap, 4, 2, kMagentaKey);
    ASSERT_EQ(mask.size(), QSize(4, 2));
    const QRgb white = qRgb(255, 255, 255);
    expectProbes(mask, {{0, 0, white},
                        {1, 0, kBlack},
                        {2, 0, kBlack},
                        {2, 1, white},
                        {3, 0, kBlack},
                        {3, 1, kBlack}});
    expectProbes(bitmap, {{0, 0, kBlack}, {1, 0, nearMagenta}, {2, 1, kBlack}, {0, 1, red}});
    EXPECT_EQ(untouchedCopy.pixel(0, 0), kMagenta);

    // A size of zero or less gives a null image.
    EXPECT_TRUE(CreateTransparencyMask(bitmap, 0, 2, kMagentaKey).isNull());
    EXPECT_TRUE(CreateTransparencyMask(bitmap, 3, -1, kMagentaKey).isNull());
}

TEST(SkinBlit, TransparentLayersShowTheDestinationThroughTheKey) {
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const QImage picture = fromRows({{kMagenta, red}, {blue, kMagenta}});

    QImage bitmap = picture;
    QImage dest = filled(8, 8, kBackground);
    // The layer keeps a pointer to bitmap, so assigning picture to bitmap again later restores the
    // key pixels for this same layer.
    SkinLayer layer(&bitmap, {1, 1, 3, 3}, SkinLayer::kCopy, 2, 2);
    BlitSkinBitmap(dest, &layer, TRUE, kMagentaKey, 0);
    expectProbes(dest, {{1, 1, kBackground}, {2, 1, red}, {1, 2, blue}, {2, 2, kBackground}});

    // The key-coloured pixels are black now: a second keyed draw blackens them.
    BlitSkinBitmap(dest, &layer, TRUE, kMagentaKey, 0);
    EXPECT_EQ(dest.pixel(1, 1), kBlack);

    bitmap = picture;
    dest = filled(8, 8, kBackground);
    // Without transparency the key is drawn as an ordinary colour, and the offset of 2 moves the
    // corner from (1, 1) to (3, 3).
    BlitSkinBitmap(dest, &layer, FALSE, kMagentaKey, 2);
    expectProbes(dest, {{3, 3, kMagenta}, {4, 3, red}, {1, 1, kBackground}});
    // A null layer must be accepted; the test only needs the call to return.
    BlitSkinBitmap(dest, nullptr, TRUE, kMagentaKey, 0);

    bitmap = picture;
    dest = filled(8, 8, kBackground);
    // The mask has to stretch along with the picture: each source pixel covers 2 x 2, shifted by
    // 1, so the key at source (1, 1) leaves (4, 4) as background.
    DrawSkinBitmap(dest, &bitmap, 0, 0, 4, 4, 2, 2, SkinLayer::kStretch, TRUE, kMagentaKey, 1);
    expectProbes(dest, {{1, 1, kBackground},
                        {2, 2, kBackground},
                        {3, 1, red},
                        {4, 2, red},
                        {1, 4, blue},
                        {4, 4, kBackground},
                        {0, 0, kBackground}});
}
