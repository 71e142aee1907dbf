/*
 * Turns uncompressed BMP data into a 32-bit QImage and keeps the header, colour table and palette
 * beside it. The three loaders pass their bytes to load(), which checks the headers and hands the
 * parts to SetBitmap(); that decodes the rows and derives the palette. SetBitmapFromHandle() fills
 * the same members from an existing QImage instead. Each of these starts by emptying the object,
 * so a failed call leaves no picture behind. Later palette or colour table changes do not recolour
 * the decoded image.
 */
#include "controls/window/DIBSection.h"

#include <QResource>
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/CFile.h"
#include "platform/CString.h"
#include "util/Logger.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr WORD kTypeWord = 0x4D42;  // "BM"

// Assembles the value byte by byte, low byte first, so neither the alignment of p nor the byte
// order of the machine matters. The bytes 0x42 0x4D give 0x4D42.
uint16_t readU16(const BYTE* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads the fields at their fixed file offsets rather than copying the block onto the struct,
// whose padding could differ. p must have 40 readable bytes; load() checks that first.
BITMAPINFOHEADER parseInfoHeader(const BYTE* p) {
    BITMAPINFOHEADER h;
    h.biSize = readU32(p);
    h.biWidth = static_cast<LONG>(readU32(p + 4));
    h.biHeight = static_cast<LONG>(readU32(p + 8));
    h.biPlanes = readU16(p + 12);
    h.biBitCount = readU16(p + 14);
    h.biCompression = readU32(p + 16);
    h.biSizeImage = readU32(p + 20);
    h.biXPelsPerMeter = static_cast<LONG>(readU32(p + 24));
    h.biYPelsPerMeter = static_cast<LONG>(readU32(p + 28));
    h.biClrUsed = readU32(p + 32);
    h.biClrImportant = readU32(p + 36);
    return h;
}

struct DefaultColour {
    BYTE c0, c1, c2;
};

// Builds the 256 entries from 10 head colours, a 6 x 6 x 6 cube less 3 duplicates, 23 greys and 10
// tail colours: 10 + 213 + 23 + 10 = 256. Changing one part means balancing another, since a write
// past the end would stop the constant evaluation and a shortfall would leave black entries at the
// end.
constexpr std::array<DefaultColour, 256> makeDefaultTable() {
    std::array<DefaultColour, 256> table{};
    const DefaultColour head[10] = {{0, 0, 0},       {128, 0, 0},    {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128},  {0, 128, 128}, {192, 192, 192},
                                    {192, 220, 192}, {166, 202, 240}};
    const BYTE levels[6] = {0, 44, 86, 135, 192, 255};
    const BYTE greys[23] = {17,  24,  30,  37,  44,  52,  60,  68,  77,  86,  95, 105,
                            114, 125, 146, 157, 168, 180, 204, 216, 229, 242, 255};
    const DefaultColour tail[10] = {
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    size_t n = 0;
    for (const DefaultColour& c : head) table[n++] = c;
    for (BYTE c2 : levels) {
        for (BYTE c1 : levels) {
            for (BYTE c0 : levels) {
                // These three already stand in the head or the tail. Other repeats are kept: 255,
                // 0, 0 is in both the cube and the tail.
                const bool duplicate = (c0 == 0 && c1 == 0 && c2 == 0) ||
                                       (c0 == 192 && c1 == 192 && c2 == 192) ||
                                       (c0 == 0 && c1 == 255 && c2 == 255);
                if (!duplicate)
                    table[n++] = {c0, c1, c2};
            }
        }
    }
    for (BYTE g : greys) table[n++] = {g, g, g};
    for (const DefaultColour& c : tail) table[n++] = c;
    return table;
}

constexpr std::array<DefaultColour, 256> kDefaultTable = makeDefaultTable();

PALETTEENTRY defaultEntry(size_t index) {
    const DefaultColour& c = kDefaultTable[index];
    return PALETTEENTRY{c.c2, c.c1, c.c0, 0};
}

// Puts a bit mask back together from the colour table entry it was read into, blue being the
// lowest byte. The file bytes 00 F8 00 00 become blue 0 and green 0xF8, hence the mask 0xF800.
DWORD maskOf(const RGBQUAD& q) {
    return static_cast<DWORD>(q.rgbBlue) | (static_cast<DWORD>(q.rgbGreen) << 8) |
           (static_cast<DWORD>(q.rgbRed) << 16) | (static_cast<DWORD>(q.rgbReserved) << 24);
}

// One colour channel of a BI_BITFIELDS (or 5-5-5) pixel, scaled to 0..255. A zero mask reads
// as 0; a mask with gaps is scaled by its highest value.
class Channel {
public:
    // The mask 0x03E0 gives shift 5 and highest value 31. A zero mask takes shift 0, because
    // counting its trailing zeros would give a shift as wide as the type. max_ uses shift_, so
    // shift_ must stay declared before it.
    explicit Channel(DWORD mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), max_(mask >> shift_) {}
    int operator()(DWORD pixel) const {
        if (max_ == 0)
            return 0;
        const uint64_t v = (pixel & mask_) >> shift_;
        // Half the divisor is added to round to nearest: 16 of 31 gives (4080 + 15) / 31 = 132.
        // The 64-bit value keeps a wide mask from overflowing when multiplied by 255.
        return static_cast<int>((v * 255 + max_ / 2) / max_);
    }

private:
    DWORD mask_;
    int shift_;
    uint64_t max_;
};

struct Masks {
    Channel red, green, blue;
};

// Decodes one stored row of `width` pixels into Format_RGB32. `row` holds a whole padded row.
void decodeRow(const BYTE* row, QRgb* out, int width, int bitCount, const QRgb* lut,
               const Masks& masks, bool bitFields) {
    switch (bitCount) {
        case 1:
            // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right
            // by 5.
            for (int x = 0; x < width; ++x) out[x] = lut[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            // Two pixels share a byte, the left one in the high half.
            for (int x = 0; x < width; ++x)
                out[x] = lut[(x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)];
            break;
        case 8:
            for (int x = 0; x < width; ++x) out[x] = lut[row[x]];
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                const DWORD p = readU16(row + 2 * x);
                out[x] = qRgb(masks.red(p), masks.green(p), masks.blue(p));
            }
            break;
        case 24:
            // Stored as blue, green, red, the reverse of what qRgb takes.
            for (int x = 0; x < width; ++x, row += 3) out[x] = qRgb(row[2], row[1], row[0]);
            break;
        case 32:
            if (bitFields) {
                for (int x = 0; x < width; ++x) {
                    const DWORD p = readU32(row + 4 * x);
                    out[x] = qRgb(masks.red(p), masks.green(p), masks.blue(p));
                }
            } else {
                // The fourth byte is skipped; qRgb makes each pixel opaque.
                for (int x = 0; x < width; ++x, row += 4) out[x] = qRgb(row[2], row[1], row[0]);
            }
            break;
        default:
            break;
    }
}

// The reason a header cannot be held, or null when it can.
const char* unsupportedFormat(const BITMAPINFOHEADER& h) {
    // Tested before the general size check so that a top-down picture gets its own reason.
    if (h.biHeight < 0)
        return "top-down bitmaps are not read";
    if (h.biWidth <= 0 || h.biHeight <= 0)
        return "pixel size not positive";
    if (h.biWidth > DIBSection::kMaxSide || h.biHeight > DIBSection::kMaxSide ||
        int64_t{h.biWidth} * h.biHeight > DIBSection::kMaxPixels)
        return "bitmap too large";
    switch (h.biBitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return "unsupported bit count";
    }
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4)
        return "RLE compression cannot be held";
    if (h.biCompression == BI_BITFIELDS && h.biBitCount != 16 && h.biBitCount != 32)
        return "bit fields need 16 or 32 bits";
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
        return "unknown compression";
    return nullptr;
}

}  // namespace

// Gives the number of 4-byte entries that follow the info header: colours up to 8 bits, the three
// masks for bit fields, otherwise none. The result is at most 256, which the fixed tables in this
// class rely on.
int NumColorEntries(int bitCount, DWORD compression, DWORD colorsUsed) {
    int size = 0;
    switch (bitCount) {
        case 1:
            size = 2;
            break;
        case 4:
            size = 16;
            break;
        case 8:
            size = 256;
            break;
        case 16:
        case 32:
            size = compression == BI_BITFIELDS ? 3 : 0;
            break;
        default:
            break;
    }
    // A used count of 0 or one above the full size means the full table: at 8 bits, 16 gives 16
    // entries, while 0 or 300 gives 256.
    if (colorsUsed > 0 && colorsUsed <= static_cast<DWORD>(size))
        return static_cast<int>(colorsUsed);
    return size;
}

// Rounds a row up to whole 32-bit units. Ten pixels of 24 bits are 240 bits, so (240 + 31) / 32 *
// 4 = 32 bytes, two of them padding.
int64_t BytesPerLine(int64_t width, int bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

// Picks from the default table by size: its two ends for 1 or 2 colours, the first and last eight
// for 3 to 16, and all 256 for other counts, 0 included. The result can be longer than asked for:
// 3 gives 16 entries.
std::vector<PALETTEENTRY> DefaultPalette(int colours) {
    std::vector<PALETTEENTRY> palette;
    if (colours >= 1 && colours <= 2) {
        palette = {defaultEntry(0), defaultEntry(255)};
    } else if (colours >= 3 && colours <= 16) {
        for (size_t i = 0; i < 8; ++i) palette.push_back(defaultEntry(i));
        for (size_t i = 248; i < 256; ++i) palette.push_back(defaultEntry(i));
    } else {
        for (size_t i = 0; i < 256; ++i) palette.push_back(defaultEntry(i));
    }
    return palette;
}

void DIBSection::DeleteObject() {
    image_ = QImage();
    info_ = BITMAPINFOHEADER{};
    colorTable_.fill(RGBQUAD{});
    colorEntries_ = 0;
    palette_.clear();
}

// Empties the object, logs the reason and returns FALSE, so that a caller can leave with a single
// return statement.
BOOL DIBSection::refuse(const char* caller, const char* source, const char* reason) {
    DeleteObject();
    logger.log(caller, source, reason);
    return FALSE;
}

BOOL DIBSection::LoadFile(const char* path) {
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead))
        return refuse("DIBSection::LoadFile", path ? path : "(null)", "cannot be opened");
    const int64_t length = std::max<int64_t>(file.GetLength(), 0);
    // Nothing beyond bfSize (or the largest colour table) is ever looked at, so a file with
    // trailing data costs no more than its picture; the buffer never exceeds the real file.
    int64_t wanted = length;
    BYTE fileHeader[kFileHeaderSize];
    // A file too short for this header keeps its full length as the wanted size, and load() then
    // refuses it.
    if (file.Read(fileHeader, kFileHeaderSize) == kFileHeaderSize) {
        const int64_t claimed = readU32(fileHeader + 2);
        // A file of 5,000,000 bytes that claims 1,000 is read up to 54 + 1,024 = 1,078 bytes.
        wanted = std::min(length, std::max<int64_t>(claimed, kHeadersSize + 4 * 256));
    }
    std::vector<BYTE> data(static_cast<size_t>(wanted));
    // The header read above moved the file position, and load() needs the data from the first
    // byte.
    file.SeekToBegin();
    size_t got = 0;
    // A read may return fewer bytes than asked for, so it repeats until the buffer is full or
    // nothing more comes. The buffer is then cut to what arrived, so load() checks against real
    // bytes.
    while (got < data.size()) {
        const UINT n = file.Read(data.data() + got, static_cast<UINT>(data.size() - got));
        if (n == 0)
            break;
        got += n;
    }
    data.resize(got);
    return load(data.data(), data.size(), "DIBSection::LoadFile", path);
}

// Null data counts as size 0, which load() refuses before it reads through the pointer.
BOOL DIBSection::LoadFromMemory(const BYTE* data, size_t size) {
    return load(data, data ? size : 0, "DIBSection::LoadFromMemory", "(memory)");
}

BOOL DIBSection::LoadResourceBitmap(const char* name) {
    const QString path = QStringLiteral(":/bitmaps/%1.bmp").arg(QString::fromUtf8(name));
    // A resource of the program itself, never a file on the disk.
    const QResource resource(path);
    if (!resource.isValid())
        return refuse("DIBSection::LoadResourceBitmap", name, "no such resource");
    // Resources may be stored compressed, hence the uncompressed copy. It has to live until load()
    // returns; the pixels are decoded into the object's own image, so nothing points into it
    // afterwards.
    const QByteArray bytes = resource.uncompressedData();
    return load(reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                "DIBSection::LoadResourceBitmap", name);
}

// Checks run in the order of the bytes, each making sure that the next read stays inside size. The
// header is parsed only once all 54 bytes are known to be there.
BOOL DIBSection::load(const BYTE* data, size_t size, const char* caller, const char* source) {
    DeleteObject();
    if (size < kFileHeaderSize || readU16(data) != kTypeWord)
        return refuse(caller, source, "not a BMP file");
    // Needs only the first four bytes of the info header, so a file with a shorter kind of header
    // is told apart from one that is cut off.
    if (size >= kFileHeaderSize + 4 && readU32(data + kFileHeaderSize) != kInfoHeaderSize)
        return refuse(caller, source, "info header is not the 40-byte Windows header");
    if (size < kHeadersSize)
        return refuse(caller, source, "info header cut off");
    BITMAPINFOHEADER header = parseInfoHeader(data + kFileHeaderSize);

    const int entries = NumColorEntries(header.biBitCount, header.biCompression, header.biClrUsed);
    const size_t tableBytes = static_cast<size_t>(entries) * 4;
    // The subtraction cannot wrap, since size is at least kHeadersSize here.
    if (size - kHeadersSize < tableBytes)
        return refuse(caller, source, "colour table cut off");
    RGBQUAD colours[256];
    for (int i = 0; i < entries; ++i) {
        const BYTE* q = data + kHeadersSize + 4 * i;
        colours[i] = RGBQUAD{q[0], q[1], q[2], q[3]};
    }

    // The pixel size is the smaller of what the file header and the info header claim; a file
    // header without a size, or a top-down picture, leaves nothing to read.
    const int64_t fileSize = readU32(data + 2);
    // Where the pixels begin, counted from the start of the file. The colour table is read
    // straight after the headers whatever this says.
    const int64_t offset = readU32(data + 10);
    if (header.biWidth <= 0 || header.biHeight <= 0 || fileSize - offset <= 0)
        return refuse(
            caller, source,
            header.biHeight < 0 ? "top-down bitmaps are not read" : "pixel size not positive");
    if (const char* reason = unsupportedFormat(header))
        return refuse(caller, source, reason);
    const int64_t imageSize = BytesPerLine(header.biWidth, header.biBitCount) * header.biHeight;
    // A file header may claim less than the picture needs. A 4 x 4 picture at 24 bits needs 48
    // bytes; with a claimed size of 78 and offset 54 it has 24, and SetBitmap() fills in the other
    // two rows. The sum tested next never exceeds the claimed size, so the shortened buffer of
    // LoadFile() is enough.
    const int64_t pixelSize = std::min(fileSize - offset, imageSize);
    if (static_cast<uint64_t>(offset + pixelSize) > size)
        return refuse(caller, source, "pixel data cut off");

    // Replaces the file's own figure, because SetBitmap() uses this field as a limit on what it
    // reads.
    header.biSizeImage = static_cast<DWORD>(pixelSize);
    if (!SetBitmap(header, colours, data + offset, static_cast<size_t>(pixelSize)))
        return refuse(caller, source, "no memory for the image");
    return TRUE;
}

// Takes the parts of a bitmap and decodes them. Neither header nor colours may belong to this
// object, since both are cleared before they are read. colours, when given, must hold as many
// entries as NumColorEntries() returns for the header; null leaves a black table.
BOOL DIBSection::SetBitmap(const BITMAPINFOHEADER& header, const RGBQUAD* colours, const void* bits,
                           size_t bitsSize) {
    DeleteObject();
    if (header.biSize != kInfoHeaderSize || unsupportedFormat(header))
        return FALSE;
    colorEntries_ = NumColorEntries(header.biBitCount, header.biCompression, header.biClrUsed);
    info_ = header;
    if (colours)
        std::copy(colours, colours + colorEntries_, colorTable_.begin());
    const int64_t stride = BytesPerLine(header.biWidth, header.biBitCount);
    const int64_t imageSize = stride * header.biHeight;
    if (info_.biSizeImage == 0)
        info_.biSizeImage = static_cast<DWORD>(imageSize);

    QImage image(header.biWidth, header.biHeight, QImage::Format_RGB32);
    if (image.isNull()) {
        // The header and table are already set by now, so they have to be cleared again.
        DeleteObject();
        return FALSE;
    }
    // Indexes past the table take its last entry rather than reading beyond it.
    QRgb lut[256];
    for (int i = 0; i < 256; ++i) {
        // With 16 entries, index 200 reads entry 15. With no table the inner maximum keeps the
        // index at 0 instead of -1.
        const RGBQUAD& q = colorTable_[std::min(i, std::max(colorEntries_ - 1, 0))];
        lut[i] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    const bool bitFields = header.biCompression == BI_BITFIELDS;
    // With bit fields the first three table entries are the channel masks; otherwise 16-bit pixels
    // are read as five bits per channel.
    const Masks masks =
        bitFields ? Masks{Channel(maskOf(colorTable_[0])), Channel(maskOf(colorTable_[1])),
                          Channel(maskOf(colorTable_[2]))}
                  : Masks{Channel(0x7C00), Channel(0x03E0), Channel(0x001F)};

    // Pixel rows that the data does not hold (a short file) read as zero bytes; whole rows of
    // them are filled with the colour of a zero pixel rather than decoded, so a file that holds
    // little of a large picture costs no more than the picture's memory.
    const BYTE* data = static_cast<const BYTE*>(bits);
    // The smallest of the three limits holds: the bytes passed in, the header's image size and
    // what the picture needs. Null bits count as no data and give a picture of zero pixels.
    const int64_t available =
        data ? std::min<int64_t>({static_cast<int64_t>(bitsSize), info_.biSizeImage, imageSize})
             : 0;
    const QRgb zeroColour = header.biBitCount <= 8 ? lut[0] : qRgb(0, 0, 0);
    std::vector<BYTE> partialRow(static_cast<size_t>(stride));
    for (int y = 0; y < header.biHeight; ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Rows are stored bottom first. With height 4 and a stride of 12, the top row y = 0 starts
        // at byte 36 and the bottom row at 0.
        const int64_t start = (header.biHeight - 1 - y) * stride;
        if (start >= available) {
            std::fill(out, out + header.biWidth, zeroColour);
            continue;
        }
        const BYTE* row = data + start;
        // The data ends inside this row. decodeRow() expects a full one, so the bytes that exist
        // are copied over a zeroed row and decoded from there.
        if (start + stride > available) {
            std::fill(partialRow.begin(), partialRow.end(), BYTE{0});
            std::memcpy(partialRow.data(), row, static_cast<size_t>(available - start));
            row = partialRow.data();
        }
        decodeRow(row, out, header.biWidth, header.biBitCount, lut, masks, bitFields);
    }
    image_ = std::move(image);
    // Must follow the assignment of image_, because the palette is refused while there is no
    // image.
    return CreatePaletteFromColorTable();
}

// Records a header as a BMP of the same depth would have it, while the pixels are kept as
// Format_RGB32. One-bit and 8-bit indexed images keep their colour table; all other formats count
// as 32 bits without one.
BOOL DIBSection::SetBitmapFromHandle(const QImage& bitmap,
                                     const std::vector<PALETTEENTRY>* palette) {
    DeleteObject();
    if (bitmap.isNull())
        return FALSE;
    int bitCount = 32;
    if (bitmap.format() == QImage::Format_Mono || bitmap.format() == QImage::Format_MonoLSB)
        bitCount = 1;
    else if (bitmap.format() == QImage::Format_Indexed8)
        bitCount = 8;

    BITMAPINFOHEADER header;
    header.biSize = kInfoHeaderSize;
    header.biWidth = bitmap.width();
    header.biHeight = bitmap.height();
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitCount);
    header.biCompression = BI_RGB;
    // Tested before any member is set, so a refused image leaves the object empty.
    if (unsupportedFormat(header))
        return FALSE;
    header.biSizeImage =
        static_cast<DWORD>(BytesPerLine(header.biWidth, bitCount) * header.biHeight);

    QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return FALSE;
    info_ = header;
    colorEntries_ = NumColorEntries(bitCount, BI_RGB, 0);
    const QList<QRgb> table = bitmap.colorTable();
    // The image's table may be shorter than the depth allows; entries beyond it stay black.
    for (int i = 0; i < colorEntries_ && i < static_cast<int>(table.size()); ++i)
        colorTable_[i] =
            RGBQUAD{static_cast<BYTE>(qBlue(table[i])), static_cast<BYTE>(qGreen(table[i])),
                    static_cast<BYTE>(qRed(table[i])), 0};
    image_ = std::move(image);
    if (palette) {
        // As with the system's call, a palette that cannot be taken leaves the copy standing.
        SetPalette(palette);
        return TRUE;
    }
    return CreatePaletteFromColorTable();
}

// Rebuilds the palette from the current table, or from the default colours when the table holds no
// colours. It fails only without an image, and then the palette is left empty.
BOOL DIBSection::CreatePaletteFromColorTable() {
    palette_.clear();
    if (image_.isNull())
        return FALSE;
    if (colorEntries_ == 0) {
        palette_ = DefaultPalette(256);
    } else if (info_.biBitCount > 8) {
        // A picture of more than 8 bits holds masks, not colours: no table to read back.
        palette_ = DefaultPalette(colorEntries_);
    } else {
        for (int i = 0; i < colorEntries_; ++i) {
            const RGBQUAD& q = colorTable_[i];
            palette_.push_back(PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
        }
    }
    return TRUE;
}

// The old palette goes first, so a refused one leaves the palette empty, whereas SetLogPalette()
// falls back to the colour table.
BOOL DIBSection::SetPalette(const std::vector<PALETTEENTRY>* palette) {
    palette_.clear();
    if (!palette || palette->empty() || palette->size() > 256)
        return FALSE;
    return SetLogPalette(palette);
}

BOOL DIBSection::SetLogPalette(const std::vector<PALETTEENTRY>* palette) {
    if (!palette || palette->empty() || palette->size() > 256) {
        CreatePaletteFromColorTable();
        return FALSE;
    }
    palette_ = *palette;
    // Without a colour table there is nothing to keep in step, and SetColorTable() would report
    // failure.
    if (colorEntries_ == 0)
        return TRUE;
    std::vector<RGBQUAD> colours;
    for (const PALETTEENTRY& e : palette_)
        colours.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    return SetColorTable(static_cast<UINT>(colours.size()), colours.data());
}

// Overwrites the first entries of the table and leaves the rest as they were. Surplus colours are
// ignored, and the reserved byte is stored as 0.
BOOL DIBSection::SetColorTable(UINT count, const RGBQUAD* colours) {
    if (!colours || count == 0 || count > 256 || colorEntries_ == 0)
        return FALSE;
    const int64_t depth = int64_t{info_.biBitCount} * info_.biPlanes;
    int64_t limit = info_.biClrUsed;
    // A used count of 0 stands for all the depth can address: 16 at 4 bits, 256 at 8. From 9 bits
    // on it is fixed at 256, which also avoids a shift by 32.
    if (limit == 0)
        limit = depth >= 9 ? 256 : (int64_t{1} << depth);
    const int64_t n = std::min<int64_t>({count, limit, 256});
    for (int64_t i = 0; i < n; ++i)
        colorTable_[i] = RGBQUAD{colours[i].rgbBlue, colours[i].rgbGreen, colours[i].rgbRed, 0};
    return TRUE;
}
