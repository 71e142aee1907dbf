#include "controls/dialogs/CSplashDlg.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cstdlib>

#include "tests/support/TempDir.h"

#include "controls/window/KeyedRegion.h"
#include "controls/window/WinMapping.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(KeyedRegionTest, RowsBecomeRunsOfPixelsThatAreNotTheKey) {
    QImage picture(7, 3, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Row 0: key, three opaque, key, two opaque. Row 1: all key. Row 2: no key at all.
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(4, 0, Qt::red);
    for (int x = 0; x < 7; ++x) picture.setPixelColor(x, 1, Qt::red);
    const QRegion shape = keyedRegion(picture, kRed);
    QRegion expected;
    expected += QRect(1, 0, 3, 1);
    expected += QRect(5, 0, 2, 1);
    expected += QRect(0, 2, 7, 1);
    EXPECT_EQ(shape, expected);
    EXPECT_EQ(keyedRegion(QImage(4, 4, QImage::Format_RGB32), RGB(1, 2, 3)).boundingRect(),
              QRect(0, 0, 4, 4));
}

TEST(CSplashDlgTest, TheBuiltInPictureIsShapedAndCentred) {
    CSplashDlg splash(nullptr, kRed);
    ASSERT_FALSE(splash.picture().isNull());
    EXPECT_EQ(splash.picture().size(), QSize(500, 250));
    EXPECT_EQ(splash.source(), ":/bitmaps/JVSplash.bmp");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(splash.geometry(),
              QRect(screen.width() / 2 - 250, screen.height() / 2 - 125, 500, 250));
    // The picture's corners are pure red and cut away; its middle stays.
    EXPECT_FALSE(splash.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(splash.mask().contains(QPoint(499, 249)));
    EXPECT_TRUE(splash.mask().contains(QPoint(250, 125)));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    const QImage shown = splash.grab().toImage();
    EXPECT_EQ(shown.pixel(250, 125), splash.picture().pixel(250, 125));
}

TEST(CSplashDlgTest, AJVSplashFileInTheFolderWins) {
    TempDir folder;
    QImage picture(40, 20, QImage::Format_RGB888);
    picture.fill(Qt::green);
    QPainter(&picture).fillRect(0, 0, 40, 5, Qt::red);
    ASSERT_TRUE(picture.save(toQString(folder.path() + "/JVSplash.bmp"), "BMP"));
    CSplashDlg splash(nullptr, kRed, folder.path());
    EXPECT_EQ(splash.source(), folder.path() + "/JVSplash.bmp");
    EXPECT_EQ(splash.size(), QSize(40, 20));
    EXPECT_FALSE(splash.mask().contains(QPoint(10, 2)));
    EXPECT_TRUE(splash.mask().contains(QPoint(10, 10)));

    // A file that is not a bitmap is passed over for the built-in picture.
    TempDir::write(folder.file("JVSplash.bmp"), "BM not really a bitmap");
    CSplashDlg fallback(nullptr, kRed, folder.path());
    EXPECT_EQ(fallback.picture().size(), QSize(500, 250));
}

}  // namespace
