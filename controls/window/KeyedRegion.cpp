#include "controls/window/KeyedRegion.h"

#include <vector>

#include "controls/window/WinMapping.h"

QRegion keyedRegion(const QImage& picture, COLORREF key) {
    const QImage image = picture.format() == QImage::Format_RGB32
                             ? picture
                             : picture.convertToFormat(QImage::Format_RGB32);
    const QRgb keyPixel = toQRgb(key) & 0x00FFFFFFu;
    // The picture's size is asked once: a call into Qt for every pixel was most of the time
    // a window's shape took.
    const int width = image.width();
    const int height = image.height();
    std::vector<QRect> runs;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < width) {
            while (x < width && (row[x] & 0x00FFFFFFu) == keyPixel) ++x;
            const int start = x;
            while (x < width && (row[x] & 0x00FFFFFFu) != keyPixel) ++x;
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
        }
    }
    // Row runs come sorted by row and column and never overlap: the banded form Qt wants.
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}
