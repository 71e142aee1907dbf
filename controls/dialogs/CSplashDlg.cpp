/*
 * Loads a bitmap, cuts the window to its shape and centres it, all from the constructor. picture_
 * is the state the methods share: shape() fills it, paintEvent draws it, and closeEvent drops it.
 * While it is null, nothing is painted.
 */
#include "controls/dialogs/CSplashDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cerrno>

#include "controls/window/DIBSection.h"
#include "controls/window/KeyedRegion.h"
#include "platform/Paths.h"
#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/Misc.h"

CString CSplashDlg::resourceFolder() {
    return platform::resourceDir();
}

CSplashDlg::CSplashDlg(QWidget* parent, COLORREF transparent, const CString& folder)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      transparent_(transparent),
      folder_(folder) {
    setWindowTitle("Jukovant");
    setAttribute(Qt::WA_OpaquePaintEvent);
    shape();
}

void CSplashDlg::shape() {
    picture_ = QImage();
    DIBSection bitmap;
    const CString file = folder_.IsEmpty() ? CString() : folder_ + "/JVSplash.bmp";
    // Cleared so that the message box below cannot report an error left over from earlier work.
    errno = 0;
    // A file that exists but does not load also falls through to the built-in picture.
    if (!file.IsEmpty() && FileUtil::Exists(file) && bitmap.LoadFile(file))
        source_ = file;
    else if (bitmap.LoadResourceBitmap("JVSplash"))
        source_ = ":/bitmaps/JVSplash.bmp";
    if (bitmap.image().isNull()) {
        AppMessageBox("Error", Win32ErrorText(static_cast<DWORD>(errno)), FALSE, FALSE, 0);
        return;
    }
    picture_ = bitmap.image();
    setMask(keyedRegion(picture_, transparent_));

    QRect screen(0, 0, 1024, 768);
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->geometry();
    // A 500 x 250 picture on a 1920 x 1080 screen at the origin lands at 960 - 250 = 710 across
    // and 540 - 125 = 415 down.
    setGeometry(screen.x() + screen.width() / 2 - picture_.width() / 2,
                screen.y() + screen.height() / 2 - picture_.height() / 2, picture_.width(),
                picture_.height());
    raise();
}

void CSplashDlg::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void CSplashDlg::closeEvent(QCloseEvent* event) {
    picture_ = QImage();
    QWidget::closeEvent(event);
}
