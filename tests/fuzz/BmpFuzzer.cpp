// Any bytes as a skin bitmap: a refusal, or a picture of the size its header gives that every
// placement mode can draw keyed; never a read outside the data.
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "controls/window/DIBSection.h"
#include "controls/window/SkinBlit.h"

namespace {

// Pictures above this are loaded but not drawn: the blits are not what such inputs explore.
constexpr int64_t kMaxDrawnPixels = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DIBSection dib;
    if (!dib.LoadFromMemory(data, size))
        return 0;
    if (dib.width() != dib.info().biWidth || dib.height() != dib.info().biHeight ||
        dib.image().format() != QImage::Format_RGB32 || dib.palette().empty())
        __builtin_trap();
    if (int64_t{dib.width()} * dib.height() > kMaxDrawnPixels)
        return 0;
    const COLORREF key = RGB(data[size - 1], data[size / 2], data[0]);
    for (int mode = SkinLayer::kStretch; mode <= SkinLayer::kCentre; ++mode) {
        QImage dest(23, 17, QImage::Format_RGB32);
        dest.fill(0xFF336699);
        QImage copy = dib.image();
        DrawSkinBitmap(dest, &copy, -3, 2, 20, 13, dib.width(), dib.height(), mode, TRUE, key, 1);
    }
    return 0;
}
