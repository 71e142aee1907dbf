// A device-independent bitmap read from a .bmp file, a bitmap resource or any QImage, held as
// a QImage in Format_RGB32 together with the file's header, its colour table and a palette.
//
// The reader is our own rather than Qt's: skin bitmaps are outside input, and only the plain
// 40-byte Windows header with 1, 4, 8, 16, 24 or 32 bits per pixel (BI_RGB, or BI_BITFIELDS at
// 16 and 32 bits) stored bottom-up is accepted. Every other file is refused: FALSE, the object
// empty, one trace line with the reason. No buffer is sized by a header's claim beyond what the
// file really holds, and images are capped at kMaxSide pixels a side and kMaxPixels in all.
//
// User-interface thread, like all painting; an object is not shared between threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>

#include "platform/WinTypes.h"

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

// The 40-byte info header, field for field; files store it little-endian.
struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};

// The colour-table size of a header: 2, 16 or 256 entries at 1, 4 or 8 bits, 3 masks at 16 and
// 32 bits with BI_BITFIELDS, else 0; a colorsUsed between 1 and that size takes its place.
int NumColorEntries(int bitCount, DWORD compression, DWORD colorsUsed);
// The bytes of one stored row: width x bitCount bits rounded up to whole 32-bit words. Computed
// in 64 bits, so no header can make it wrap.
int64_t BytesPerLine(int64_t width, int bitCount);
// The system's default palette for a picture of `colours` colours: entries 0 and 255 of the
// default table for 1 or 2 colours, entries 0-7 and 248-255 for 3 to 16, all 256 otherwise.
std::vector<PALETTEENTRY> DefaultPalette(int colours);

class DIBSection {
public:
    static constexpr int kMaxSide = 32768;
    static constexpr int64_t kMaxPixels = int64_t{1} << 26;

    DIBSection() = default;
    DIBSection(const DIBSection&) = delete;
    DIBSection& operator=(const DIBSection&) = delete;
    ~DIBSection() = default;

    // Empties the object: no image, zeroed header and colour table, no palette, 0 entries.
    void DeleteObject();

    BOOL LoadFile(const char* path);
    // The same rules as LoadFile over a file's bytes; the data is not kept.
    BOOL LoadFromMemory(const BYTE* data, size_t size);
    // The program's bitmap resource ":/bitmaps/<name>.bmp".
    BOOL LoadResourceBitmap(const char* name);

    // Takes a header (biSize 40), its colour table (NumColorEntries of the header entries; null
    // reads as black) and bitsSize bytes of bottom-up pixel rows, of which at most biSizeImage
    // are used. Rows missing from bits read as zero bytes. FALSE, and the object empty, for a
    // format or size the reader refuses.
    BOOL SetBitmap(const BITMAPINFOHEADER& header, const RGBQUAD* colours, const void* bits,
                   size_t bitsSize);
    // A copy of any image: indexed images keep their bit count and colour table, all others
    // become 32 bits per pixel. With a palette given it becomes the object's palette (and its
    // colour table, when the picture has one); otherwise the palette comes from the table.
    BOOL SetBitmapFromHandle(const QImage& bitmap, const std::vector<PALETTEENTRY>* palette);

    // The palette from the colour table, or a default palette when there is no table to read.
    // FALSE when the object holds no image.
    BOOL CreatePaletteFromColorTable();
    // Drops the current palette, then SetLogPalette; FALSE for a null palette or one of 0 or
    // more than 256 entries (the object is then left without a palette).
    BOOL SetPalette(const std::vector<PALETTEENTRY>* palette);
    // Makes the palette the object's and, when the picture has a colour table, its table too.
    // A null palette or one of 0 or more than 256 entries falls back to the colour table's
    // palette and gives FALSE.
    BOOL SetLogPalette(const std::vector<PALETTEENTRY>* palette);
    // Overwrites the stored colour table only; the image keeps its pixels. FALSE for null
    // colours, a count of 0 or above 256, or a picture without a colour table.
    BOOL SetColorTable(UINT count, const RGBQUAD* colours);

    // Null when the object is empty.
    const QImage& image() const { return image_; }
    // The held image for layers that blit from it; null when the object is empty. The pointer
    // stays valid until the next load or DeleteObject.
    QImage* bitmap() { return image_.isNull() ? nullptr : &image_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const BITMAPINFOHEADER& info() const { return info_; }
    const std::array<RGBQUAD, 256>& colorTable() const { return colorTable_; }
    int colorEntries() const { return colorEntries_; }
    const std::vector<PALETTEENTRY>& palette() const { return palette_; }

private:
    BOOL load(const BYTE* data, size_t size, const char* caller, const char* source);
    BOOL refuse(const char* caller, const char* source, const char* reason);

    QImage image_;
    BITMAPINFOHEADER info_;
    std::array<RGBQUAD, 256> colorTable_{};
    int colorEntries_ = 0;
    std::vector<PALETTEENTRY> palette_;
};
