/*
 * Draws skin bitmaps into a QImage by working on whole 32-bit pixels: a transfer copies, ANDs or
 * ORs source bits onto the destination, with no alpha blending. Coordinates are widened to 64 bits
 * and end up in blit64 or stretch64, which check operation and formats, clip to the destination
 * and hand pieces of rows to the span helpers. BlitByMode turns a layer's mode into such calls;
 * tiles, frames, copy and centre go through blit64. A transparent draw builds its mask first, then
 * ANDs the mask, then ORs the bitmap, because building the mask blackens the key pixels in the
 * bitmap itself.
 */
#include "controls/window/SkinBlit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/window/WinMapping.h"

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kColourBits = 0x00FFFFFF;

enum class Op { Copy, And, Or };

// Leaves op unset when it gives false, so callers test the result before they read op.
bool opOf(DWORD rop, Op& op) {
    switch (rop) {
        case SRCCOPY:
            op = Op::Copy;
            return true;
        case SRCAND:
            op = Op::And;
            return true;
        case SRCPAINT:
            op = Op::Or;
            return true;
        default:
            return false;
    }
}

// These formats all hold a pixel in one 32-bit word with alpha in the top byte, which the casts to
// QRgb* rely on. A null image has an invalid format and so fails here too.
bool is32Bit(const QImage& image) {
    const QImage::Format f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
           f == QImage::Format_ARGB32_Premultiplied;
}

// Row addresses taken once per transfer: QImage::scanLine() checks for sharing on every call.
class DestRows {
public:
    // bits() detaches an image that shares its pixels, so writes do not reach other copies. The
    // address holds only while the image is neither reassigned nor detached again, so build one
    // per transfer.
    explicit DestRows(QImage& image) : base_(image.bits()), stride_(image.bytesPerLine()) {}
    QRgb* operator[](int64_t y) const { return reinterpret_cast<QRgb*>(base_ + y * stride_); }

private:
    uchar* base_;
    qsizetype stride_;
};

class SourceRows {
public:
    // constBits() does not detach, so reading a shared source costs no copy.
    explicit SourceRows(const QImage& image)
        : base_(image.constBits()), stride_(image.bytesPerLine()) {}
    const QRgb* operator[](int64_t y) const {
        return reinterpret_cast<const QRgb*>(base_ + y * stride_);
    }

private:
    const uchar* base_;
    qsizetype stride_;
};

// Four pixels a step: the -O2 build does not vectorise these loops by itself, and they carry
// every transparent draw.
using FourPixels = uint32_t __attribute__((vector_size(16)));

// Instantiated for And and Or only; any other operation would compile as Or. The top byte is
// combined along with the colour.
template <Op op>
void combineSpan(QRgb* d, const QRgb* s, int64_t n) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        FourPixels a, b;
        // memcpy is used because a span may start at any pixel, so neither address need be a
        // multiple of 16.
        std::memcpy(&a, d + i, sizeof a);
        std::memcpy(&b, s + i, sizeof b);
        if constexpr (op == Op::And)
            a &= b;
        else
            a |= b;
        std::memcpy(d + i, &a, sizeof a);
    }
    // The last 0 to 3 pixels: with n = 7 the loop above does pixels 0 to 3 and this one 4 to 6.
    for (; i < n; ++i) {
        if constexpr (op == Op::And)
            d[i] &= s[i];
        else
            d[i] |= s[i];
    }
}

void applySpan(QRgb* d, const QRgb* s, int64_t n, Op op) {
    // A negative count would become a huge size_t in the memmove.
    if (n <= 0)
        return;
    switch (op) {
        case Op::Copy:
            std::memmove(d, s, static_cast<size_t>(n) * sizeof(QRgb));
            break;
        case Op::And:
            combineSpan<Op::And>(d, s, n);
            break;
        case Op::Or:
            combineSpan<Op::Or>(d, s, n);
            break;
    }
}

// Combines with the black that stands for source pixels outside the image. AND clears the colour
// and keeps the top byte; OR keeps the colour and sets the top byte to 0xFF.
void applyBlack(QRgb* d, int64_t n, Op op) {
    if (n <= 0)
        return;
    switch (op) {
        case Op::Copy:
            std::fill(d, d + n, kBlack);
            break;
        case Op::And:
            for (int64_t i = 0; i < n; ++i) d[i] &= kBlack;
            break;
        case Op::Or:
            for (int64_t i = 0; i < n; ++i) d[i] |= kBlack;
            break;
    }
}

// columns[i] is the source column for d[i], and a negative entry reads as black. The operation is
// a template argument so that it is not tested again for each pixel.
template <Op op>
void applyMapped(QRgb* d, const QRgb* s, const int64_t* columns, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        const QRgb pixel = columns[i] < 0 ? kBlack : s[columns[i]];
        if constexpr (op == Op::Copy)
            d[i] = pixel;
        else if constexpr (op == Op::And)
            d[i] &= pixel;
        else
            d[i] |= pixel;
    }
}

// A half-open range: end is one past the last pixel, and an end at or before begin means nothing
// to draw.
struct Span {
    int64_t begin, end;
    bool empty() const { return end <= begin; }
};

// Cuts at..at + length to 0..limit: at = -3, length = 10, limit = 5 gives 0..5. A negative length
// gives an empty span.
Span clipSpan(int64_t at, int64_t length, int64_t limit) {
    return Span{std::max<int64_t>(at, 0), std::min<int64_t>(at + length, limit)};
}

BOOL blit64(QImage& dest, int64_t x, int64_t y, int64_t w, int64_t h, const QImage& src, int64_t sx,
            int64_t sy, DWORD rop) {
    Op op;
    // This must precede the comparison of addresses below: two null images have equal (null)
    // addresses and their copies would too, so the recursion would not end.
    if (!opOf(rop, op) || !is32Bit(dest) || !is32Bit(src))
        return FALSE;
    // Equal addresses mean one image or two sharing pixels. The copy has memory of its own, so the
    // recursion goes one level deep and overlapping blocks read the old picture.
    if (src.constBits() == dest.constBits())
        return blit64(dest, x, y, w, h, src.copy(), sx, sy, rop);
    const Span cols = clipSpan(x, w, dest.width());
    const Span rows = clipSpan(y, h, dest.height());
    if (cols.empty() || rows.empty())
        return TRUE;
    // Destination columns whose source column lies inside the source image.
    const int64_t inside0 = std::clamp(x - sx, cols.begin, cols.end);
    // Splits the visible columns into black, source and black. With x = 10, w = 8, sx = -2 and a
    // source 5 wide, the source covers 12..17, leaving black at 10..12 and 17..18. Clamping from
    // inside0 keeps the order when source and block do not meet; one of the black parts then
    // covers the whole span.
    const int64_t inside1 = std::clamp(x - sx + src.width(), inside0, cols.end);
    const DestRows destRows(dest);
    const SourceRows sourceRows(src);
    for (int64_t r = rows.begin; r < rows.end; ++r) {
        QRgb* d = destRows[r];
        // Source row for destination row r, counted from the unclipped y, so rows cut off at the
        // top are skipped in the source as well.
        const int64_t sr = sy + (r - y);
        if (sr < 0 || sr >= src.height()) {
            applyBlack(d + cols.begin, cols.end - cols.begin, op);
            continue;
        }
        const QRgb* s = sourceRows[sr];
        applyBlack(d + cols.begin, inside0 - cols.begin, op);
        // Without this test the source address could be formed far outside the row when no column
        // is inside.
        if (inside1 > inside0)
            applySpan(d + inside0, s + (sx + inside0 - x), inside1 - inside0, op);
        applyBlack(d + inside1, cols.end - inside1, op);
    }
    return TRUE;
}

// The source position of destination offset i in a block of n scaled from m source pixels.
int64_t scaled(int64_t i, int64_t m, int64_t n) {
    return static_cast<int64_t>(static_cast<__int128>(i) * m / n);
}

BOOL stretch64(QImage& dest, int64_t x, int64_t y, int64_t w, int64_t h, const QImage& src,
               int64_t sx, int64_t sy, int64_t sw, int64_t sh, DWORD rop) {
    Op op;
    if (!opOf(rop, op) || !is32Bit(dest) || !is32Bit(src))
        return FALSE;
    // Also keeps w and h from being zero divisors in scaled().
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return TRUE;
    if (src.constBits() == dest.constBits())
        return stretch64(dest, x, y, w, h, src.copy(), sx, sy, sw, sh, rop);
    const Span cols = clipSpan(x, w, dest.width());
    const Span rows = clipSpan(y, h, dest.height());
    if (cols.empty() || rows.empty())
        return TRUE;
    // The column mapping is the same for every row, so it is worked out once. It covers just the
    // visible columns, so a huge w costs no more memory than the destination is wide.
    std::vector<int64_t> columns(static_cast<size_t>(cols.end - cols.begin));
    for (int64_t c = cols.begin; c < cols.end; ++c) {
        // Offsets count from the unclipped x, so a block hanging off the left edge keeps its scale
        // and shows its right part.
        const int64_t s = sx + scaled(c - x, sw, w);
        columns[static_cast<size_t>(c - cols.begin)] = (s >= 0 && s < src.width()) ? s : -1;
    }
    const int64_t n = cols.end - cols.begin;
    const DestRows destRows(dest);
    const SourceRows sourceRows(src);
    for (int64_t r = rows.begin; r < rows.end; ++r) {
        // Advanced to the first visible column, to match columns[0].
        QRgb* d = destRows[r] + cols.begin;
        const int64_t sr = sy + scaled(r - y, sh, h);
        if (sr < 0 || sr >= src.height()) {
            applyBlack(d, n, op);
            continue;
        }
        const QRgb* s = sourceRows[sr];
        switch (op) {
            case Op::Copy:
                applyMapped<Op::Copy>(d, s, columns.data(), n);
                break;
            case Op::And:
                applyMapped<Op::And>(d, s, columns.data(), n);
                break;
            case Op::Or:
                applyMapped<Op::Or>(d, s, columns.data(), n);
                break;
        }
    }
    return TRUE;
}

// The first tile position from start, in steps of step, whose tile reaches past 0: tiles left
// of (or above) the destination draw nothing, and a far-off placement must not cost a loop.
int64_t firstVisible(int64_t start, int64_t step) {
    if (start + step > 0)
        return start;
    return start + ((-start - step) / step + 1) * step;
}

void tile64(int64_t x0, int64_t y0, int64_t width, int64_t height, int64_t xStart, int64_t xEnd,
            int64_t yStart, int64_t yEnd, int64_t tileWidth, int64_t tileHeight, int64_t srcX,
            int64_t srcY, const QImage& source, QImage& dest, DWORD rop, int64_t clipAtBandEnd) {
    // A step of 0 would divide by zero in firstVisible and never advance the loops.
    if (tileWidth <= 0 || tileHeight <= 0)
        return;
    for (int64_t x = firstVisible(xStart, tileWidth); x < xEnd && x < dest.width();
         x += tileWidth) {
        // The comparison is strict so that a tile that just fits keeps its full width. In a
        // frame's right band x equals xEnd - tileWidth, and the cut formula would give 0 there.
        // For a band 10..24 of a frame 0..34 with cells of 10, the tile at 20 is cut to 34 - 20 -
        // 10 = 4.
        const int64_t w =
            x > xEnd - tileWidth ? x0 + width - x - tileWidth * clipAtBandEnd : tileWidth;
        for (int64_t y = firstVisible(yStart, tileHeight); y < yEnd && y < dest.height();
             y += tileHeight) {
            const int64_t h =
                y > yEnd - tileHeight ? y0 + height - y - tileHeight * clipAtBandEnd : tileHeight;
            blit64(dest, x, y, w, h, source, srcX, srcY, rop);
        }
    }
}

// Rounds down for negative values too: -3 gives -2, where plain division gives -1. A bitmap larger
// than its placement is thus centred by the same rule as a smaller one.
int64_t floorHalf(int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// The nine-part frame: bands tiled with cells of the corner size, then the four corners.
void drawFrame(QImage& dest, const QImage& src, int64_t L, int64_t T, int64_t R, int64_t B,
               int64_t sw, int64_t sh, DWORD rop) {
    const int64_t w = R - L;
    const int64_t h = B - T;
    // A corner is at most a third of both bitmap and placement, so corners never overlap. A bitmap
    // 32 wide in a wide placement gives cw = 10: corners come from columns 0..10 and 22..32, the
    // middle cell from 10..20, and columns 20 and 21 are not drawn.
    const int64_t cw = std::min(sw / 3, w / 3);
    const int64_t ch = std::min(sh / 3, h / 3);
    if (cw <= 0 || ch <= 0)
        return;
    // The final 1 makes the last tile of a band stop one corner short of the frame's far edge.
    auto band = [&](int64_t x1, int64_t x2, int64_t y1, int64_t y2, int64_t cx, int64_t cy) {
        tile64(L, T, w, h, x1, x2, y1, y2, cw, ch, cx, cy, src, dest, rop, 1);
    };
    // In order: the centre, then the top, right, bottom and left bands.
    band(L + cw, R - cw, T + ch, B - ch, cw, ch);
    band(L + cw, R - cw, T, T + ch, cw, 0);
    band(R - cw, R, T + ch, B - ch, sw - cw, ch);
    band(L + cw, R - cw, B - ch, B, cw, sh - ch);
    band(L, L + cw, T + ch, B - ch, 0, ch);
    blit64(dest, L, T, cw, ch, src, 0, 0, rop);
    blit64(dest, R - cw, T, cw, ch, src, sw - cw, 0, rop);
    blit64(dest, L, B - ch, cw, ch, src, 0, sh - ch, rop);
    blit64(dest, R - cw, B - ch, cw, ch, src, sw - cw, sh - ch, rop);
}

// The part of the sw x sh bitmap placed with its top-left corner at (bx, by) that lies inside
// (L, T, R, B).
void drawPlaced(QImage& dest, const QImage& src, int64_t bx, int64_t by, int64_t sw, int64_t sh,
                int64_t L, int64_t T, int64_t R, int64_t B, DWORD rop) {
    // Intersects bitmap and placement, then moves the source start by what was cut. A bitmap 20
    // wide centred in 10 has bx = L - 5, so columns 5..15 are drawn.
    const int64_t x1 = std::max(bx, L);
    const int64_t x2 = std::min(bx + sw, R);
    const int64_t y1 = std::max(by, T);
    const int64_t y2 = std::min(by + sh, B);
    if (x2 > x1 && y2 > y1)
        blit64(dest, x1, y1, x2 - x1, y2 - y1, src, x1 - bx, y1 - by, rop);
}

}  // namespace

BOOL bitBlt(QImage& dest, int x, int y, int w, int h, const QImage& src, int sx, int sy,
            DWORD rop) {
    return blit64(dest, x, y, w, h, src, sx, sy, rop);
}

BOOL stretchBlt(QImage& dest, int x, int y, int w, int h, const QImage& src, int sx, int sy, int sw,
                int sh, DWORD rop) {
    return stretch64(dest, x, y, w, h, src, sx, sy, sw, sh, rop);
}

void TileBlt(int x0, int y0, int width, int height, int xStart, int xEnd, int yStart, int yEnd,
             int tileWidth, int tileHeight, int srcX, int srcY, const QImage& source, QImage& dest,
             DWORD rop, int clipAtBandEnd) {
    tile64(x0, y0, width, height, xStart, xEnd, yStart, yEnd, tileWidth, tileHeight, srcX, srcY,
           source, dest, rop, clipAtBandEnd);
}

void BlitByMode(QImage& dest, const SkinLayer& layer, int offset, DWORD rop) {
    if (!layer.bitmap)
        return;
    const QImage& src = *layer.bitmap;
    // Widened before adding, so that a large offset cannot overflow an int.
    const int64_t L = int64_t{layer.placement.left} + offset;
    const int64_t T = int64_t{layer.placement.top} + offset;
    const int64_t R = int64_t{layer.placement.right} + offset;
    const int64_t B = int64_t{layer.placement.bottom} + offset;
    const int64_t w = R - L;
    const int64_t h = B - T;
    // The sizes come from the layer, not from the image; where they exceed the image, the transfer
    // reads black.
    const int64_t sw = layer.width;
    const int64_t sh = layer.height;
    switch (layer.mode) {
        case SkinLayer::kStretch:
            stretch64(dest, L, T, w, h, src, 0, 0, sw, sh, rop);
            break;
        case SkinLayer::kFrame:
            drawFrame(dest, src, L, T, R, B, sw, sh, rop);
            break;
        case SkinLayer::kCopy:
            drawPlaced(dest, src, L, T, sw, sh, L, T, R, B, rop);
            break;
        case SkinLayer::kTile:
            // Passing 0 lets the last tiles run to the edge of the placement, as there are no
            // corners to leave room for.
            tile64(L, T, w, h, L, R, T, B, sw, sh, 0, 0, src, dest, rop, 0);
            break;
        case SkinLayer::kCentre:
            drawPlaced(dest, src, L + floorHalf(w - sw), T + floorHalf(h - sh), sw, sh, L, T, R, B,
                       rop);
            break;
        default:
            break;
    }
}

QImage CreateTransparencyMask(QImage& bitmap, int width, int height, COLORREF transparent) {
    if (width <= 0 || height <= 0)
        return QImage();
    QImage mask(width, height, QImage::Format_RGB32);
    if (mask.isNull())
        return QImage();
    mask.fill(kBlack);
    if (bitmap.isNull())
        return mask;
    // The caller's image is replaced, not a local copy, because the SRCPAINT step reads it again
    // and blit64 refuses other formats.
    if (!is32Bit(bitmap))
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    // The top byte is left out of the comparison, so a pixel's alpha does not affect whether it
    // matches.
    const QRgb key = toQRgb(transparent) & kColourBits;
    const int w = std::min(width, bitmap.width());
    const int h = std::min(height, bitmap.height());
    for (int y = 0; y < h; ++y) {
        // The non-const scanLine() detaches shared pixels, so other QImage copies of this picture
        // keep their key colour.
        QRgb* s = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        QRgb* m = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // White leaves the destination alone under AND, and the blackened pixel leaves it
            // alone under OR. Elsewhere, black clears the colour and OR puts the pixel in:
            // 0xFF204060 becomes 0xFF000000, then 0xFFAA0000 for a source pixel of 0xFFAA0000.
            if ((s[x] & kColourBits) == key) {
                m[x] = kWhite;
                s[x] &= ~kColourBits;
            }
        }
    }
    return mask;
}

void BlitSkinBitmap(QImage& dest, SkinLayer* layer, BOOL transparent, COLORREF key, int offset) {
    if (!layer)
        return;
    if (!transparent) {
        BlitByMode(dest, *layer, offset, SRCCOPY);
        return;
    }
    if (!layer->bitmap)
        return;
    QImage mask = CreateTransparencyMask(*layer->bitmap, layer->width, layer->height, key);
    if (mask.isNull())
        return;
    // Placement, mode and sizes match the bitmap's, so each mask pixel lands exactly where its
    // bitmap pixel does.
    const SkinLayer maskLayer(&mask, layer->placement, layer->mode, layer->width, layer->height);
    BlitByMode(dest, maskLayer, offset, SRCAND);
    BlitByMode(dest, *layer, offset, SRCPAINT);
}

void DrawSkinBitmap(QImage& dest, QImage* bitmap, int x, int y, int width, int height,
                    int bitmapWidth, int bitmapHeight, int mode, BOOL transparent, COLORREF key,
                    int offset) {
    const RECT placement{x, y, static_cast<LONG>(int64_t{x} + width),
                         static_cast<LONG>(int64_t{y} + height)};
    // The layer holds the caller's pointer, so a transparent draw changes the caller's bitmap.
    SkinLayer layer(bitmap, placement, mode, bitmapWidth, bitmapHeight);
    BlitSkinBitmap(dest, &layer, transparent, key, offset);
}
