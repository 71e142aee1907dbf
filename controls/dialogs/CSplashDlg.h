// The start-up picture shown while the main window initialises: a borderless window of the
// picture's size, centred on the screen, on top, and cut to the picture's pixels that differ
// from the transparent colour. The picture is JVSplash.bmp in the program's resource folder
// when there is one there, else the built-in picture (500 x 250). User-interface thread only.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CSplashDlg : public QWidget {
public:
    // Loads and shapes the window at once; the window stays hidden until the creator shows
    // it. The main window passes no parent and pure red. JVSplash.bmp is looked for in
    // folder, by default the resource folder.
    CSplashDlg(QWidget* parent, COLORREF transparent, const CString& folder = resourceFolder());

    static CString resourceFolder();

    // The picture shown; null when neither the file nor the built-in picture loaded.
    const QImage& picture() const { return picture_; }
    // Where the picture came from: the file's path, or ":/bitmaps/JVSplash.bmp".
    const CString& source() const { return source_; }

    // Loads the picture and cuts and centres the window. Run by the constructor.
    void shape();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    COLORREF transparent_;
    CString folder_;
    QImage picture_;
    CString source_;
};
