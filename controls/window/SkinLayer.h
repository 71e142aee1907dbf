// One skin bitmap to be drawn: the picture, where it goes and how it fills that place. A plain
// record made and deleted by whoever draws with it; it never owns the picture.
#pragma once

#include <QImage>

#include "platform/CString.h"
#include "platform/WinTypes.h"

struct SkinLayer {
    // How the bitmap fills the placement; any other value draws nothing.
    enum Mode { kStretch = 0, kFrame = 1, kCopy = 2, kTile = 3, kCentre = 4 };

    SkinLayer() = default;
    SkinLayer(QImage* bitmap, const RECT& placement, int mode, int width, int height,
              const CString& name = CString())
        : bitmap(bitmap),
          placement(placement),
          mode(mode),
          width(width),
          height(height),
          name(name) {}

    QImage* bitmap = nullptr;  // not owned; a transparent draw blackens its key colour
    RECT placement;            // destination (left, top, right, bottom) before any offset
    int mode = kStretch;
    int width = 0;  // the bitmap's size in pixels, as the drawing code reads it
    int height = 0;
    CString name;  // a label; drawing never reads it
};
