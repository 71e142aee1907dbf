// The skin blits: block transfers with the three raster operations the skins use, the five
// placement modes of a SkinLayer, and the colour-key mask of a transparent draw.
//
// Images are QImage::Format_RGB32 (a destination or source of another format draws nothing and
// gives FALSE). Every transfer is clipped to the destination; source pixels outside the source
// image read as black, as a memory bitmap's empty surroundings do; a transfer within one image
// reads the picture as it was before. Arithmetic on coordinates is done in 64 bits, so no
// placement can make it wrap. User-interface thread only.
#pragma once

#include <QImage>

#include "controls/window/SkinLayer.h"
#include "platform/WinTypes.h"

constexpr DWORD SRCCOPY = 0x00CC0020;   // destination = source
constexpr DWORD SRCAND = 0x008800C6;    // destination = destination AND source
constexpr DWORD SRCPAINT = 0x00EE0086;  // destination = destination OR source

// Copies the w x h block at (sx, sy) of src to (x, y) of dest with rop. FALSE for an unknown
// rop or an image that is not 32 bits per pixel.
BOOL bitBlt(QImage& dest, int x, int y, int w, int h, const QImage& src, int sx, int sy, DWORD rop);
// Scales the sw x sh block at (sx, sy) of src onto the w x h block at (x, y) of dest, nearest
// pixel (each destination pixel takes the source pixel its left/top edge maps into). Blocks
// with a side of 0 or less draw nothing.
BOOL stretchBlt(QImage& dest, int x, int y, int w, int h, const QImage& src, int sx, int sy, int sw,
                int sh, DWORD rop);

// Draws the layer by its mode, the placement moved right and down by offset. A layer without
// a bitmap, an unknown mode, a frame whose corners would be 0 pixels and a tile of no size
// draw nothing. Copy and centre draw only the part of the bitmap that lies in the placement.
void BlitByMode(QImage& dest, const SkinLayer& layer, int offset, DWORD rop);

// Tiles the tileWidth x tileHeight cell at (srcX, srcY) of source from (xStart, yStart) while
// x < xEnd and y < yEnd. A tile starting past xEnd - tileWidth is cut to
// x0 + width - x - tileWidth * clipAtBandEnd pixels (likewise downwards): with 1 the bands of a
// frame stop at its corners, with 0 the tiles stop at the rectangle's edge. A tile size of 0
// or less draws nothing.
void TileBlt(int x0, int y0, int width, int height, int xStart, int xEnd, int yStart, int yEnd,
             int tileWidth, int tileHeight, int srcX, int srcY, const QImage& source, QImage& dest,
             DWORD rop, int clipAtBandEnd);

// The mask of a width x height bitmap for the key colour: white where the bitmap has that
// colour, black elsewhere (and beyond the bitmap), in Format_RGB32. As a side effect every
// key-coloured pixel of the bitmap itself becomes black, which the SRCPAINT step of a
// transparent draw relies on; a bitmap of another format is first converted to Format_RGB32.
// A null image when no mask can be made (a side of 0 or less, no memory).
QImage CreateTransparencyMask(QImage& bitmap, int width, int height, COLORREF transparent);

// Draws one layer: opaque with SRCCOPY, or transparent as its key-colour mask with SRCAND
// followed by the (now blackened) bitmap with SRCPAINT. A layer's bitmap is keyed correctly
// only the first time it is drawn transparently, so callers draw fresh copies. A null layer,
// or a transparent one whose mask cannot be made, draws nothing.
void BlitSkinBitmap(QImage& dest, SkinLayer* layer, BOOL transparent, COLORREF key, int offset);
// BlitSkinBitmap of a temporary layer placed at (x, y, x + width, y + height).
void DrawSkinBitmap(QImage& dest, QImage* bitmap, int x, int y, int width, int height,
                    int bitmapWidth, int bitmapHeight, int mode, BOOL transparent, COLORREF key,
                    int offset);
