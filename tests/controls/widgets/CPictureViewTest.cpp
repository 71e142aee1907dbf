/*
 * Tests a view that draws a picture loaded from memory or a file, either over its whole area or in
 * a centred square. Small pictures are made in code, encoded as PNG and loaded, and the view is
 * grabbed into an image whose pixels tell where the picture landed. Each loading call answers 1 or
 * 0, and a load that fails leaves the loader without a picture. The view keeps its background
 * separately, so the tests set a colour and then ask for the background to be painted.
 */
#include "controls/widgets/CPictureView.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QBuffer>
#include <QByteArray>
#include <QTemporaryDir>

#include "controls/window/WinMapping.h"

namespace {

// A picture whose left half is red and right half blue.
QImage halves(int width, int height) {
    // The blue half starts at width / 2, so a width of 300 is red up to x = 149.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

// PNG keeps the colours exactly, so any change seen in a grab comes from the drawing.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The limits leave room for colours that shift a little when the picture is scaled.
bool isRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 50 && qBlue(pixel) < 50;
}
bool isBlue(QRgb pixel) {
    return qBlue(pixel) > 200 && qRed(pixel) < 50 && qGreen(pixel) < 50;
}

TEST(PictureLoaderTest, TargetIsTheCentredSquareOrTheWholeArea) {
    struct Case {
        QSize client;
        BYTE mode;
        QRect target;
    };
    // The square's side is the smaller of the two lengths, and half the rest goes in front,
    // rounded down: 301 - 200 = 101 gives 50. With no width the side is 0 and the empty square
    // sits at half the height.
    const Case cases[] = {
        {{200, 200}, PictureLoader::kSquare, {0, 0, 200, 200}},
        {{300, 200}, PictureLoader::kSquare, {50, 0, 200, 200}},
        {{200, 301}, PictureLoader::kSquare, {0, 50, 200, 200}},
        {{300, 200}, 0, {0, 0, 300, 200}},
        {{0, 50}, PictureLoader::kSquare, {0, 25, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureLoader::targetRect(c.client, c.mode), c.target)
            << c.client.width() << "x" << c.client.height() << " mode " << int(c.mode);
}

TEST(PictureViewTest, WidePictureFillsTheSquareWithoutKeepingItsShape) {
    // A picture three times as wide as high: were its shape kept, rows 2 and 197 of the square
    // would show background. Stretched to 200 pixels, its halves meet at x = 150, between the
    // probes at 140 and 160.
    const QByteArray png = pngOf(halves(300, 100));
    CPictureView view(PictureLoader::kSquare);
    view.setBackgroundColor(RGB(0, 255, 0));
    view.resize(300, 200);
    view.paintBackground();
    EXPECT_EQ(view.loadMemory(png.constData(), static_cast<int>(png.size())), 1);
    const QImage shot = view.grab().toImage();
    // The square runs from x = 50 to 249 and over the whole height.
    EXPECT_TRUE(isRed(shot.pixel(52, 2)));
    EXPECT_TRUE(isRed(shot.pixel(52, 197)));
    EXPECT_TRUE(isRed(shot.pixel(140, 100)));
    EXPECT_TRUE(isBlue(shot.pixel(160, 100)));
    EXPECT_TRUE(isBlue(shot.pixel(247, 197)));
    EXPECT_FALSE(isRed(shot.pixel(48, 100)));
    EXPECT_FALSE(isBlue(shot.pixel(251, 100)));
}

TEST(PictureViewTest, SecondLoadReplacesTheFirstAndClearDrawsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage green(10, 10, QImage::Format_RGB32);
    green.fill(qRgb(0, 255, 0));
    const QString file = dir.filePath("cover.png");
    ASSERT_TRUE(green.save(file, "PNG"));

    CPictureView view(0);
    view.resize(40, 40);
    const QByteArray red = pngOf(halves(10, 10));
    ASSERT_EQ(view.loadMemory(red.constData(), static_cast<int>(red.size())), 1);
    EXPECT_TRUE(isRed(view.grab().toImage().pixel(5, 5)));
    EXPECT_EQ(view.loadFile(fromQString(file)), 1);
    EXPECT_EQ(view.grab().toImage().pixel(5, 5), qRgb(0, 255, 0));
    // The loader holds the picture at its own size, though it is drawn over 40 x 40.
    EXPECT_EQ(view.getLoader().image().size(), QSize(10, 10));

    view.clear();
    EXPECT_EQ(view.getHasPicture(), 0);
    EXPECT_FALSE(view.getLoader().hasPicture());
    EXPECT_NE(view.grab().toImage().pixel(5, 5), qRgb(0, 255, 0));
    view.setBackgroundColor(RGB(1, 2, 3));
    view.paintBackground();
    EXPECT_EQ(view.grab().toImage().pixel(5, 5), qRgb(1, 2, 3));
}

TEST(PictureViewTest, WhatIsNoPictureGivesZeroAndDrawsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray png = pngOf(halves(64, 64));
    // The file is closed when the lambda returns, so its bytes are on disk before the path is
    // used.
    auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return fromQString(file.fileName());
    };
    const CString fifo = fromQString(dir.filePath("pipe"));
    ASSERT_EQ(mkfifo(fifo, 0600), 0);

    const CString files[] = {
        fromQString(dir.filePath("missing.png")),
        write("empty.png", QByteArray()),
        write("text.png", QByteArray("this is not a picture at all")),
        fromQString(dir.path()),
        fifo,              // would block an open for reading until a writer came
        "/dev/zero",       // would never end
        "/proc/self/mem",  // a regular file whose read fails
    };
    CPictureView view(PictureLoader::kSquare);
    view.resize(50, 50);
    for (const CString& file : files) {
        SCOPED_TRACE(file.c_str());
        EXPECT_EQ(view.loadFile(file), 0);
        // The view's flag stays 1 after a failed load and drops to 0 on clear, as the test above
        // shows. Ask the loader whether there is a picture to draw.
        EXPECT_EQ(view.getHasPicture(), 1);
        EXPECT_FALSE(view.getLoader().hasPicture());
        view.grab();
    }
    // Starts with the PNG signature, so a check of the first bytes alone would let it through.
    const char garbage[] = "\x89PNG\r\n\x1a\n garbage";
    EXPECT_EQ(view.loadMemory(garbage, sizeof garbage), 0);
    // A null pointer, a zero length and a negative length are each answered with 0.
    EXPECT_EQ(view.loadMemory(nullptr, 10), 0);
    EXPECT_EQ(view.loadMemory(png.constData(), 0), 0);
    EXPECT_EQ(view.loadMemory(png.constData(), -5), 0);
    // A truncated picture may decode in part or not at all; either way nothing breaks.
    view.loadMemory(png.constData(), static_cast<int>(png.size() / 2));
    view.grab();
    // The buffer belongs to the caller: the view keeps its own copy of the picture.
    QByteArray owned = png;
    ASSERT_EQ(view.loadMemory(owned.constData(), static_cast<int>(owned.size())), 1);
    // Overwriting the caller's bytes after the load would spoil the grab below if the view still
    // read from them.
    owned.fill('\0');
    EXPECT_TRUE(isRed(view.grab().toImage().pixel(10, 25)));
}

}  // namespace
