#include "controls/window/KeyedRegion.h"

#include <vector>

#include "controls/window/WinMapping.h"

QRegion keyedRegion(const QImage& picture, COLORREF key) {
    const QImage image = picture.format() == QImage::Format_RGB32
                             ? picture
                             : picture.convertToFormat(QImage::Format_RGB32);
    const QRgb keyPixel = toQRgb(key) & 0x00FFFFFFu;
    std::vector<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && (row[x] & 0x00FFFFFFu) == keyPixel) ++x;
            const int start = x;
            while (x < image.width() && (row[x] & 0x00FFFFFFu) != keyPixel) ++x;
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
        }
    }
    // Row runs come sorted by row and column and never overlap: the banded form Qt wants.
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}
