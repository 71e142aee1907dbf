/*
 * Holds one decoded picture and a copy scaled to the view. loadFile() checks and reads the file,
 * then hands the bytes to loadMemory() for decoding, while loadPicture() takes an image already
 * decoded. Each load starts with release(), so a failed one leaves no earlier picture behind.
 * paint() goes through render(), which asks targetRect() for the place and rescales when the size
 * differs from the kept copy.
 */
#include "controls/window/PictureLoader.h"

#include <QFileInfo>
#include <QPainter>
#include <climits>
#include <string>

#include "controls/widgets/CPictureView.h"
#include "controls/window/WinMapping.h"
#include "platform/AtomicFile.h"
#include "util/Logger.h"

PictureLoader::PictureLoader(CPictureView* owner, BYTE mode) : owner(owner), mode(mode) {}

BYTE PictureLoader::loadFile(const char* path) {
    release();
    const CString where(path ? path : "");
    const QFileInfo info(toQString(where));
    if (!info.isFile()) {
        logger.log("Picture: not a file:", where);
        return 0;
    }
    // loadMemory() takes its size as an int, so a larger file is refused before its bytes are read
    // into memory.
    if (info.size() > INT_MAX) {
        logger.log("Picture: too large:", where);
        return 0;
    }
    std::string bytes;
    CString error;
    if (!platform::readWholeFile(where, bytes, &error)) {
        logger.log("Picture: cannot read", where, error);
        return 0;
    }
    // The size is tested again on the bytes actually read, since the file may have changed after
    // the first check; this also keeps the cast below in range.
    if (bytes.empty() || bytes.size() > INT_MAX)
        return 0;
    return loadMemory(bytes.data(), static_cast<int>(bytes.size())) ? 1 : 0;
}

BOOL PictureLoader::loadMemory(const void* data, int size) {
    release();
    if (!data || size <= 0)
        return FALSE;
    QImage decoded;
    if (!decoded.loadFromData(static_cast<const uchar*>(data), size)) {
        logger.log("Picture: the bytes are no picture Qt can read");
        return FALSE;
    }
    picture = std::move(decoded);
    return TRUE;
}

BYTE PictureLoader::loadPicture(const QImage& decoded) {
    release();
    picture = decoded;
    return picture.isNull() ? 0 : 1;
}

// Both images must go together: render() compares sizes alone, so a stale copy would be drawn in
// place of a new picture in a view of the same size.
void PictureLoader::release() {
    picture = QImage();
    scaled_ = QImage();
}

BYTE PictureLoader::paint(QPainter* dc) {
    if (picture.isNull())
        return 0;
    return render(dc, 0, 0, picture.width(), picture.height()) ? 1 : 0;
}

// In square mode a 300x200 client gives a side of 200 and x moves by (300 - 200) / 2 = 50, so the
// result is 200x200 at (50, 0). In other modes the target has the client's size and x and y stay
// as given.
QRect PictureLoader::targetRect(const QSize& client, BYTE mode, int x, int y) {
    const int width = client.width();
    const int height = client.height();
    int targetWidth = width;
    int targetHeight = height;
    if (mode == kSquare)
        targetWidth = targetHeight = std::min(width, height);
    if (targetWidth < width)
        x += (width - targetWidth) / 2;
    if (targetHeight < height)
        y += (height - targetHeight) / 2;
    return QRect(x, y, targetWidth, targetHeight);
}

BOOL PictureLoader::render(QPainter* dc, int x, int y, int, int) {
    if (!dc || picture.isNull() || !owner)
        return FALSE;
    const QRect target = targetRect(owner->size(), mode, x, y);
    if (target.width() <= 0 || target.height() <= 0)
        return FALSE;
    if (scaled_.size() != target.size())
        scaled_ = picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled_.isNull())
        return FALSE;
    dc->drawImage(target.topLeft(), scaled_);
    return TRUE;
}
