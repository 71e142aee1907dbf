#include "config/BmpFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/CFile.h"

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;

uint16_t u16(const BYTE* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

BOOL fail(CString& reason, const char* why) {
    reason = why;
    return FALSE;
}

}  // namespace

BOOL BmpFile::isReadable(const CString& path, CString& reason) {
    // CFile refuses anything but a regular file, so a FIFO in a skin cannot hang the check.
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return fail(reason,
                    errno == EINVAL ? "cannot be opened: not a regular file" : "cannot be opened");
    const int64_t fileSize = file.GetLength();
    BYTE head[kFileHeaderSize + kInfoHeaderSize] = {};
    const UINT got = file.Read(head, sizeof head);
    if (got < kFileHeaderSize + kCoreHeaderSize)
        return fail(reason, "too short for a bitmap");
    if (head[0] != 'B' || head[1] != 'M')
        return fail(reason, "not a BMP file");
    const uint32_t pixelOffset = u32(head + 10);
    const BYTE* info = head + kFileHeaderSize;
    const uint32_t headerSize = u32(info);

    int64_t width = 0;
    int64_t height = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    if (headerSize == kCoreHeaderSize) {
        width = u16(info + 4);
        height = u16(info + 6);
        planes = u16(info + 8);
        bitCount = u16(info + 10);
    } else if (headerSize >= kInfoHeaderSize && headerSize <= 124) {
        if (got < kFileHeaderSize + kInfoHeaderSize)
            return fail(reason, "bitmap header cut off");
        width = static_cast<int32_t>(u32(info + 4));
        height = static_cast<int32_t>(u32(info + 8));
        planes = u16(info + 12);
        bitCount = u16(info + 14);
        compression = u32(info + 16);
    } else {
        return fail(reason, "unknown bitmap header");
    }
    if (fileSize < kFileHeaderSize + static_cast<int64_t>(headerSize))
        return fail(reason, "bitmap header cut off");
    height = std::llabs(height);
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return fail(reason, "bad bitmap size");
    if (planes != 1)
        return fail(reason, "bad plane count");
    const bool knownDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
                            bitCount == 24 || bitCount == 32;
    if (!knownDepth)
        return fail(reason, "unsupported colour depth");
    const bool rle = (compression == 1 && bitCount == 8) || (compression == 2 && bitCount == 4);
    const bool bitFields = compression == 3 && (bitCount == 16 || bitCount == 32);
    if (compression != 0 && !rle && !bitFields)
        return fail(reason, "unsupported compression");
    if (pixelOffset < kFileHeaderSize + headerSize || pixelOffset >= fileSize)
        return fail(reason, "pixel data missing");
    if (!rle) {
        const int64_t rowBytes = (width * bitCount + 31) / 32 * 4;
        if (pixelOffset + rowBytes * height > fileSize)
            return fail(reason, "pixel data cut off");
    }
    return TRUE;
}
