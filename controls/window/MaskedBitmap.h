// One skin bitmap drawn through a mask of its key colour, as the skinned button and slider draw
// their images: the mask (white where the bitmap has the key colour, black elsewhere) is made
// once when the bitmap is set, and the key-coloured pixels of the held copy are blackened then,
// so every draw is the two block transfers mask AND destination, then bitmap OR destination.
// Key-coloured pixels thus leave whatever lies beneath untouched.
//
// Holds its own copies; the caller's images are not changed. User-interface thread only.
#pragma once

#include <QImage>
#include <QPoint>

#include "platform/WinTypes.h"

class QPainter;

class MaskedBitmap {
public:
    enum Result { kOk = 0, kCannotDescribe = 1, kNoMask = 2 };

    // 0 when held, 1 for an image of no size or one that cannot be turned into 32 bits per
    // pixel, 2 when the mask cannot be made; on a failure the object is left empty.
    int set(const QImage& bitmap, COLORREF key);
    void clear();

    bool isNull() const { return bitmap_.isNull(); }
    int width() const { return bitmap_.width(); }
    int height() const { return bitmap_.height(); }
    COLORREF key() const { return key_; }
    const QImage& bitmap() const { return bitmap_; }
    // White where the bitmap has the key colour, black elsewhere, at a bit a pixel.
    const QImage& mask() const { return mask_; }

    // Draws the picture at its own size with its top-left corner at `at`; nothing when empty.
    void draw(QPainter& painter, QPoint at) const;
    // The picture laid over a white block of its size, as a disabled-state effect starts from.
    QImage overWhite() const;

private:
    // The mask at 32 bits a pixel, as the block transfers take it.
    QImage wideMask() const;

    QImage bitmap_;
    QImage mask_;
    COLORREF key_ = 0;
};
