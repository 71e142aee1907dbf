// The skin drawn larger: pictures scaled smoothly without a rim of key colour round their
// shapes, the picture itself at factor 1, and lengths and fonts multiplied.
#include "controls/window/SkinScale.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QSet>
#include <cstdlib>

#include "controls/window/Skin.h"
#include "controls/window/WinMapping.h"

namespace {

constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kOtherKey = RGB(254, 0, 254);

QSet<QRgb> coloursOf(const QImage& picture) {
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y) & RGB_MASK);
    }
    return colours;
}

// A 12 x 12 picture: a ring of key colour round a disc of green shading to blue.
QImage keyedDisc() {
    QImage picture(12, 12, QImage::Format_RGB32);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const int dx = 2 * x - 11, dy = 2 * y - 11;
            const bool inside = dx * dx + dy * dy <= 100;
            picture.setPixel(x, y, inside ? qRgb(0, 200 - 15 * x, 15 * x) : toQRgb(kKey));
        }
    }
    return picture;
}

}  // namespace

TEST(SkinScaleTest, LengthsAndFontsAreMultipliedAndRounded) {
    const struct {
        int length;
        double scale;
        int scaled;
    } cases[] = {{68, 1.5, 102}, {82, 1.7, 139},  {100, 1.7, 170}, {0, 2, 0},
                 {1, 0.4, 1},    {-20, 1.7, -34}, {-1, 0.4, -1},   {7, 1, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(scaledLength(c.length, c.scale), c.scaled) << c.length << " x " << c.scale;

    LOGFONT font{};
    font.lfHeight = -20;
    font.lfWeight = 700;
    const LOGFONT larger = scaledFont(font, 1.7);
    EXPECT_EQ(larger.lfHeight, -34);
    EXPECT_EQ(larger.lfWeight, 700);
    font.lfHeight = 0;  // the application's size stays the application's
    EXPECT_EQ(scaledFont(font, 1.7).lfHeight, 0);
}

TEST(SkinScaleTest, AtFactorOneThePictureIsItself) {
    const QImage disc = keyedDisc();
    const QImage same = scaleSkinPicture(disc, 1, kKey, kKey);
    EXPECT_EQ(same, disc);
    EXPECT_TRUE(scaleSkinPicture(QImage(), 2, kKey, kKey).isNull());
}

// Nearest-pixel scaling only repeats the picture's own colours in blocks; smooth scaling
// shades between them.
TEST(SkinScaleTest, APictureWithoutKeyIsScaledSmoothly) {
    QImage steps(4, 1, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x) steps.setPixel(x, 0, x < 2 ? qRgb(0, 0, 0) : qRgb(240, 240, 240));
    const QImage scaled = scaleSkinPicture(steps, 4, kKey, kKey);
    ASSERT_EQ(scaled.size(), QSize(16, 4));
    EXPECT_GE(coloursOf(scaled).size(), 4) << "only the picture's two colours: blocky";
    // Left to right the grey never goes darker: a blend, not noise.
    for (int x = 1; x < 16; ++x) EXPECT_GE(qRed(scaled.pixel(x, 1)), qRed(scaled.pixel(x - 1, 1)));
}

// The disc comes out larger, shaded smoothly inside, and every pixel is either exactly the key
// (see-through) or a colour of the disc: no pixel blends the key's magenta into the green.
TEST(SkinScaleTest, KeyedShapesKeepCleanEdgesAndSmoothInsides) {
    const QImage disc = keyedDisc();
    int ownKeyed = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x)
            ownKeyed += (disc.pixel(x, y) & RGB_MASK) == (toQRgb(kKey) & RGB_MASK);
    }
    const double keyedShare = ownKeyed / 144.0;
    for (const double factor : {1.7, 2.5, 3.0}) {
        const QImage scaled = scaleSkinPicture(disc, factor, kKey, kOtherKey);
        ASSERT_EQ(scaled.width(), scaledLength(12, factor));
        int keyed = 0, inside = 0;
        QSet<QRgb> shades;
        for (int y = 0; y < scaled.height(); ++y) {
            for (int x = 0; x < scaled.width(); ++x) {
                const QRgb pixel = scaled.pixel(x, y) & RGB_MASK;
                if (pixel == (toQRgb(kKey) & RGB_MASK)) {
                    ++keyed;
                    continue;
                }
                ++inside;
                shades.insert(pixel);
                EXPECT_LE(qRed(pixel), 2) << factor << " at " << x << "," << y << ": a pink rim";
                EXPECT_NE(pixel, toQRgb(kOtherKey) & RGB_MASK);
            }
        }
        // The see-through share of the picture stays what it was.
        const double share = static_cast<double>(keyed) / (keyed + inside);
        EXPECT_NEAR(share, keyedShare, 0.06) << factor;
        // Twelve shades of green to blue become many more in between.
        EXPECT_GT(shades.size(), 20) << factor;
    }
}

// Pixels of the second key colour are see-through too and come out in the first.
TEST(SkinScaleTest, EitherKeyColourStaysSeeThrough) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(toQRgb(kOtherKey));
    picture.setPixel(1, 1, qRgb(10, 100, 10));
    picture.setPixel(2, 2, qRgb(10, 100, 10));
    picture.setPixel(1, 2, qRgb(10, 100, 10));
    picture.setPixel(2, 1, qRgb(10, 100, 10));
    const QImage scaled = scaleSkinPicture(picture, 2, kKey, kOtherKey);
    EXPECT_EQ(scaled.pixel(0, 0) & RGB_MASK, toQRgb(kKey) & RGB_MASK);
    EXPECT_EQ(scaled.pixel(7, 7) & RGB_MASK, toQRgb(kKey) & RGB_MASK);
    EXPECT_EQ(scaled.pixel(4, 4) & RGB_MASK, qRgb(10, 100, 10) & RGB_MASK);
}

// The skin keeps one scaled copy a factor; its own picture is what factor 1 gives.
TEST(SkinScaleTest, TheSkinScalesItsPicturesOnce) {
    Skin skin;
    skin.load(JV_CLASSIC_SKIN_DIR, RegistryKey());
    const QImage& own = skin.picture("ButtonPlayOut.bmp");
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(&skin.scaledPicture("ButtonPlayOut.bmp", 1, kKey, kKey), &own);
    const QImage& larger = skin.scaledPicture("ButtonPlayOut.bmp", 1.5, kKey, kKey);
    EXPECT_EQ(larger.size(),
              QSize(scaledLength(own.width(), 1.5), scaledLength(own.height(), 1.5)));
    EXPECT_EQ(&skin.scaledPicture("ButtonPlayOut.bmp", 1.5, kKey, kKey), &larger);
    EXPECT_TRUE(skin.scaledPicture("NoSuchPicture.bmp", 1.5, kKey, kKey).isNull());
}
