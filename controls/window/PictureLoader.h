// Decodes one picture (any format Qt's image readers know: PNG, JPEG, GIF, BMP...) from a file
// or from bytes in memory, and draws it scaled into its view's client area: in square mode into
// the largest centred square, otherwise over the whole area, without keeping the aspect ratio.
//
// Failures are results: a file that cannot be opened or read, an empty one, and bytes that are
// not a picture give 0 with the reason traced, and leave no picture. Only regular files are
// read, so a path naming a pipe or a device cannot block or exhaust the program.
//
// Owned by its CPictureView; user-interface thread only.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include "platform/WinTypes.h"

class CPictureView;
class QPainter;

class PictureLoader {
public:
    static constexpr BYTE kSquare = 1;

    PictureLoader(CPictureView* owner, BYTE mode);
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;
    virtual ~PictureLoader() = default;

    // 1 when the file held a picture.
    BYTE loadFile(const char* path);
    // TRUE when the bytes are a picture; they are not kept.
    BOOL loadMemory(const void* data, int size);
    // 1 unless picture is null.
    BYTE loadPicture(const QImage& picture);
    void release();

    // 0 without a picture, else render's result.
    BYTE paint(QPainter* dc);
    // Draws the picture into the owner's client area from (x, y) on; the last two arguments
    // play no part. TRUE when it was drawn.
    BOOL render(QPainter* dc, int x, int y, int, int);

    // Where the picture goes in a client area of that size with that mode.
    static QRect targetRect(const QSize& client, BYTE mode, int x = 0, int y = 0);

    bool hasPicture() const { return !picture.isNull(); }
    const QImage& image() const { return picture; }

private:
    QImage picture;
    CPictureView* owner;
    BYTE mode;
    QImage scaled_;  // the picture at the size it was last drawn, so a repaint does not scale
};
