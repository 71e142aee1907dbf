/*
 * Builds a picture and its one-bit key mask in a single pass over the pixels, then combines the
 * two with raster operations. set() fills the bitmap, mask and key together or leaves the object
 * empty, and draw() and overWhite() read them, taking a null bitmap as empty. Both widen the mask
 * first, through wideMask(), so that it matches the 32-bit picture.
 */
#include "controls/window/MaskedBitmap.h"

#include <QPainter>

#include "controls/window/SkinBlit.h"

int MaskedBitmap::set(const QImage& bitmap, COLORREF key) {
    clear();
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return kCannotDescribe;
    // With 32 bits a pixel each row can be read as an array of QRgb, whatever format the caller's
    // image had.
    QImage copy = bitmap.convertToFormat(QImage::Format_RGB32);
    if (copy.isNull())
        return kCannotDescribe;
    // Held at a bit a pixel (a 32-bit mask of every button's three pictures took a MiB), and
    // widened again for each draw; made at that width at once, as the key pixels of the copy
    // are blackened.
    QImage mask(copy.width(), copy.height(), QImage::Format_Mono);
    if (mask.isNull())
        return kNoMask;
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    // A COLORREF has red in its lowest byte and a QRgb has blue there, so the key is rebuilt
    // channel by channel. The top byte is masked off here and in the comparison, because RGB32
    // holds 0xFF in it.
    const QRgb keyColour = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0x00FFFFFF;
    const qsizetype copyLine = copy.bytesPerLine();
    const qsizetype maskLine = mask.bytesPerLine();
    uchar* const copyBits = copy.bits();  // detaches the copy from the caller's picture
    uchar* const maskBits = mask.bits();
    const int width = copy.width();
    const int height = copy.height();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(copyBits + y * copyLine);
        uchar* bits = maskBits + y * maskLine;
        for (int x = 0; x < width; ++x) {
            if ((row[x] & 0x00FFFFFF) == keyColour) {
                row[x] &= 0xFF000000;
                // Format_Mono puts the leftmost pixel in the highest bit: x = 10 lands in byte 1
                // with 0x80 >> 2 = 0x20.
                bits[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
            }
        }
    }
    // The members are assigned after the last step that can fail, so an early return leaves them
    // as clear() set them.
    bitmap_ = std::move(copy);
    mask_ = std::move(mask);
    key_ = key;
    return kOk;
}

void MaskedBitmap::clear() {
    bitmap_ = QImage();
    mask_ = QImage();
    key_ = 0;
}

void MaskedBitmap::draw(QPainter& painter, QPoint at) const {
    if (isNull())
        return;
    const QPainter::CompositionMode before = painter.compositionMode();
    // The AND must come first: it blacks out the area the picture will fill. After the OR it would
    // erase the picture just drawn.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(at, wideMask());
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(at, bitmap_);
    painter.setCompositionMode(before);
}

QImage MaskedBitmap::overWhite() const {
    if (isNull())
        return QImage();
    QImage scratch(width(), height(), QImage::Format_RGB32);
    if (scratch.isNull())
        return QImage();
    scratch.fill(Qt::white);
    bitBlt(scratch, 0, 0, width(), height(), wideMask(), 0, 0, SRCAND);
    bitBlt(scratch, 0, 0, width(), height(), bitmap_, 0, 0, SRCPAINT);
    return scratch;
}

QImage MaskedBitmap::wideMask() const {
    return mask_.convertToFormat(QImage::Format_RGB32);
}
