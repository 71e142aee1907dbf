#include "controls/window/MaskedBitmap.h"

#include <QPainter>

#include "controls/window/SkinBlit.h"

int MaskedBitmap::set(const QImage& bitmap, COLORREF key) {
    clear();
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return kCannotDescribe;
    QImage copy = bitmap.convertToFormat(QImage::Format_RGB32);
    if (copy.isNull())
        return kCannotDescribe;
    // Held at a bit a pixel (a 32-bit mask of every button's three pictures took a MiB), and
    // widened again for each draw.
    QImage mask = CreateTransparencyMask(copy, copy.width(), copy.height(), key)
                      .convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    if (mask.isNull())
        return kNoMask;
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
