#include "controls/window/SkinPictureFile.h"

#include <QFileInfo>

#include "controls/window/DIBSection.h"

namespace {

// The 14-byte file header and the 40-byte info header in front of every picture we read.
constexpr int64_t kHeadersSize = 14 + 40;

}  // namespace

QImage SkinPictureFile::read(const char* path, CString* reason) {
    if (!path || !*path) {
        *reason = "no file named";
        return QImage();
    }
    DIBSection dib;
    if (!dib.LoadFile(path)) {
        *reason = "cannot be read as a bitmap";
        return QImage();
    }
    const int64_t whole = kHeadersSize + int64_t{dib.colorEntries()} * 4 +
                          BytesPerLine(dib.width(), dib.info().biBitCount) * dib.height();
    if (QFileInfo(QString::fromUtf8(path)).size() < whole) {
        *reason = "is cut short";
        return QImage();
    }
    return dib.image();
}
