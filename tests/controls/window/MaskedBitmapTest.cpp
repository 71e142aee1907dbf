#include "controls/window/MaskedBitmap.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

const QRgb kMaskedKeyColour = qRgb(255, 0, 255);
const COLORREF kMaskedKey = RGB(255, 0, 255);

// A picture of 37 x 5 pixels (rows of a mask do not end on a byte) whose every third pixel is
// the key colour; the others tell where they are, black and white among them.
QImage keyedPicture() {
    QImage image(37, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb colour = qRgb(x * 6, y * 50, 90);
            if ((x + y) % 3 == 0)
                colour = kMaskedKeyColour;
            else if (x == 1)
                colour = qRgb(0, 0, 0);
            else if (x == 2)
                colour = qRgb(255, 255, 255);
            image.setPixel(x, y, colour);
        }
    return image;
}

bool isKeyPixel(int x, int y) {
    return (x + y) % 3 == 0;
}

}  // namespace

// Drawn over a destination, the key-coloured pixels leave it as it was and the others show the
// picture, exactly; the same over white for the disabled look. The mask is kept at a bit a
// pixel, so this also holds the narrowing and widening of the mask to the 32-bit one.
TEST(MaskedBitmapTest, KeyPixelsShowWhatLiesBeneathAndTheRestThePicture) {
    const QImage source = keyedPicture();
    MaskedBitmap masked;
    ASSERT_EQ(masked.set(source, kMaskedKey), MaskedBitmap::kOk);
    EXPECT_EQ(masked.mask().depth(), 1);
    EXPECT_EQ(source.pixel(0, 0), kMaskedKeyColour) << "the caller's picture was changed";

    QImage drawn(41, 9, QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) drawn.setPixel(x, y, qRgb(x * 5, 200, y * 20));
    const QImage beneath = drawn.copy();
    {
        QPainter painter(&drawn);
        masked.draw(painter, QPoint(2, 3));
    }
    const QImage overWhite = masked.overWhite();
    ASSERT_EQ(overWhite.size(), source.size());
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const int px = x - 2, py = y - 3;
            const bool inside = source.rect().contains(px, py);
            const QRgb expected =
                inside && !isKeyPixel(px, py) ? source.pixel(px, py) : beneath.pixel(x, y);
            ASSERT_EQ(drawn.pixel(x, y), expected) << x << "," << y;
            if (inside) {
                ASSERT_EQ(overWhite.pixel(px, py),
                          isKeyPixel(px, py) ? qRgb(255, 255, 255) : source.pixel(px, py))
                    << px << "," << py;
            }
        }
}
