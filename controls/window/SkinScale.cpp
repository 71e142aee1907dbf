/*
 * Scales skin lengths, fonts and colour-keyed pictures by one factor. scaledLength does the
 * rounding for sizes and font heights; scaleSkinPicture turns key pixels transparent, scales
 * smoothly, then makes each pixel either opaque or key-coloured.
 */
#include "controls/window/SkinScale.h"

#include <algorithm>
#include <cmath>

#include "controls/window/WinMapping.h"

// Keeps the sign and never shrinks a length to 0: at 0.1, 3 gives 1 and -3 gives -1. Halves round
// away from zero, so 5 at 1.5 gives 8.
int scaledLength(int length, double scale) {
    if (length == 0 || scale == 1)
        return length;
    const long scaled = std::lround(length * scale);
    if (length > 0)
        return static_cast<int>(std::max(1L, scaled));
    return static_cast<int>(std::min(-1L, scaled));
}

QSize scaledSize(const QSize& size, double scale) {
    // scaledLength leaves 0 as 0, so the minimum of 1 is applied again here.
    return QSize(std::max(1, scaledLength(size.width(), scale)),
                 std::max(1, scaledLength(size.height(), scale)));
}

QImage scaleSkinPicture(const QImage& picture, double scale, COLORREF key, COLORREF otherKey) {
    if (picture.isNull() || scale == 1 || scale <= 0)
        return picture;
    const QSize size = scaledSize(picture.size(), scale);
    const int width = size.width();
    const int height = size.height();
    const QRgb keyPixel = toQRgb(key) & RGB_MASK;
    const QRgb otherPixel = toQRgb(otherKey) & RGB_MASK;

    QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    bool keyed = false;
    for (int y = 0; y < source.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb rgb = line[x] & RGB_MASK;
            if (rgb == keyPixel || rgb == otherPixel) {
                line[x] = 0;
                keyed = true;
            }
        }
    }
    // With no key pixel there is no edge to cut, so the picture is scaled directly.
    if (!keyed) {
        return picture.convertToFormat(QImage::Format_RGB32)
            .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Premultiplied, the cleared pixels add no colour to a blend, only lower its alpha; otherwise
    // their black would darken the edges.
    const QImage scaled =
        source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Alpha 128 stays and 127 becomes key colour. Both keys come out as the first.
            if (qAlpha(from[x]) < 128) {
                to[x] = 0xFF000000 | keyPixel;
                continue;
            }
            // Undoes the premultiplying, so a half-covered red pixel returns to full red.
            QRgb colour = qUnpremultiply(from[x]) | 0xFF000000;
            // A blend may land on a key colour by chance; one step of blue keeps it seen.
            const QRgb rgb = colour & RGB_MASK;
            if (rgb == keyPixel || rgb == otherPixel)
                colour ^= 1;
            to[x] = colour;
        }
    }
    return out;
}

LOGFONT scaledFont(const LOGFONT& font, double scale) {
    LOGFONT out = font;
    // lfHeight may be negative, and scaledLength preserves that sign.
    out.lfHeight = static_cast<LONG>(scaledLength(static_cast<int>(font.lfHeight), scale));
    return out;
}
