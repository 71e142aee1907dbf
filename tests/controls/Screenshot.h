// Saves a picture of a window for a person to look at: <folder>/<name>.png, where the folder is
// $JV_SCREENSHOT_DIR or "screenshots" in the test's working folder (build/tests/<part>/ under
// ctest). The window is laid out and painted offscreen first. Returns the file's path, or ""
// when it could not be written (a failure of the calling test).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <cstdlib>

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
