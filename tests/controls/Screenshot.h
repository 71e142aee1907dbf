// Saves a picture of a window for a person to look at: <folder>/<name>.png, where the folder is
// $JV_SCREENSHOT_DIR or "screenshots" in the test's working folder (build/tests/<part>/ under
// ctest). The window is laid out and painted offscreen first. Returns the file's path, or ""
// when it could not be written (a failure of the calling test).
//
// And what the tests look for in such a picture: where a widget of the window stands in it,
// and how much ink (text, lines) an area holds on its background.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdlib>

// The place of child, a widget inside window, in a picture of window.
inline QRect areaIn(QWidget& window, const QWidget& child) {
    return QRect(child.mapTo(&window, QPoint(0, 0)), child.size());
}

// Whether a pixel shows colour: the style shades the fills of selected rows by a step or two.
inline bool sameShade(QRgb pixel, QRgb colour) {
    return std::abs(qRed(pixel) - qRed(colour)) <= 4 &&
           std::abs(qGreen(pixel) - qGreen(colour)) <= 4 &&
           std::abs(qBlue(pixel) - qBlue(colour)) <= 4;
}

// How many pixels of area in picture are not the background colour (alpha aside).
inline int inkPixels(const QImage& picture, const QRect& area, QRgb background) {
    const QRect inside = area.intersected(picture.rect());
    int ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ink += (picture.pixel(x, y) | 0xFF000000u) != (background | 0xFF000000u);
    }
    return ink;
}

inline QString saveScreenshot(QWidget& window, const char* name) {
    const char* folder = std::getenv("JV_SCREENSHOT_DIR");
    const QString dir = folder && *folder ? QString::fromUtf8(folder)
                                          : QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(QString::fromUtf8(name) + QStringLiteral(".png"));
    const bool saved = window.grab().toImage().save(path);
    EXPECT_TRUE(saved) << path.toStdString();
    return saved ? path : QString();
}
