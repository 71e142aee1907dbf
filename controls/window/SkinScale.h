// The skin drawn larger, for the TV size of the main window: pictures scaled smoothly, lengths
// and fonts multiplied by the same factor. A factor of 1 gives back exactly what it was given,
// so the normal size is the skin's own to the pixel.
//
// Skin pictures mark their see-through parts with a key colour. Scaling blends neighbouring
// pixels, which would spread the key colour into a pink rim round every shape; so the key
// pixels are made transparent before scaling and the result is cut back to key colour and
// opaque colour at half coverage. The edges of shapes are thus as sharp as the key allows and
// everything inside them is smooth.
#pragma once

#include <QImage>

#include "platform/WinTypes.h"

// length times scale, rounded; 0 stays 0 and a length of 1 or more stays at least 1.
int scaledLength(int length, double scale);

// The size of a picture of that size scale times larger: each side rounded, and at least 1.
QSize scaledSize(const QSize& size, double scale);

// The picture scale times larger (each side as scaledSize gives), smoothly; pixels of either key
// colour stay see-through and come out in the first key colour. The picture itself at scale 1 or
// for a null picture.
QImage scaleSkinPicture(const QImage& picture, double scale, COLORREF key, COLORREF otherKey);

// The font scale times larger: its height (a character or a cell height) multiplied and
// rounded; a height of 0 (the application's size) is left alone.
LOGFONT scaledFont(const LOGFONT& font, double scale);
