// Reads one skin picture (.bmp) for a skinned control, refusing what a control should not draw:
// a file that cannot be read as a bitmap, and one cut short before the end of its pixel rows
// (which the bitmap reader would otherwise fill in with black).
#pragma once

#include <QImage>

#include "platform/CString.h"

class SkinPictureFile {
public:
    // The picture in Format_RGB32; a null image, with the reason in *reason, when the file is
    // missing, not a bitmap the reader takes, or cut short.
    static QImage read(const char* path, CString* reason);
};
