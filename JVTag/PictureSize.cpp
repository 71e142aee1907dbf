#include "JVTag/PictureSize.h"

#include <cstring>

namespace {

uint32_t be16(const uint8_t* p) {
    return (uint32_t{p[0]} << 8) | p[1];
}
uint32_t be32(const uint8_t* p) {
    return (be16(p) << 16) | be16(p + 2);
}
uint32_t le16(const uint8_t* p) {
    return (uint32_t{p[1]} << 8) | p[0];
}
uint32_t le32(const uint8_t* p) {
    return (le16(p + 2) << 16) | le16(p);
}

bool pngSize(const uint8_t* d, size_t n, uint32_t& w, uint32_t& h) {
    static const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n < 24 || std::memcmp(d, signature, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) {
        return false;
    }
    w = be32(d + 16);
    h = be32(d + 20);
    return w > 0 && h > 0;
}

bool gifSize(const uint8_t* d, size_t n, uint32_t& w, uint32_t& h) {
    if (n < 10 || (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0)) {
        return false;
    }
    w = le16(d + 6);
    h = le16(d + 8);
    return w > 0 && h > 0;
}

bool bmpSize(const uint8_t* d, size_t n, uint32_t& w, uint32_t& h) {
    if (n < 26 || d[0] != 'B' || d[1] != 'M')
        return false;
    const uint32_t headerSize = le32(d + 14);
    if (headerSize == 12) {  // the old OS/2 header with 16-bit sizes
        w = le16(d + 18);
        h = le16(d + 20);
    } else if (headerSize >= 40) {
        const auto width = static_cast<int32_t>(le32(d + 18));
        const auto height = static_cast<int32_t>(le32(d + 22));  // negative: top-down rows
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return false;
        w = static_cast<uint32_t>(width);
        h = static_cast<uint32_t>(height < 0 ? -height : height);
    } else {
        return false;
    }
    return w > 0 && h > 0;
}

bool jpegSize(const uint8_t* d, size_t n, uint32_t& w, uint32_t& h) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF)
            return false;
        const uint8_t marker = d[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;  // markers without a length
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return false;  // end, or image data before any frame
        const uint32_t segment = be16(d + i + 2);
        if (segment < 2)
            return false;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > n || segment < 7)
                return false;
            h = be16(d + i + 5);
            w = be16(d + i + 7);
            return w > 0 && h > 0;
        }
        i += 2 + segment;
    }
    return false;
}

}  // namespace

bool pictureSize(const uint8_t* data, size_t length, uint32_t& width, uint32_t& height) {
    if (!data)
        return false;
    uint32_t w = 0, h = 0;
    const bool known = pngSize(data, length, w, h) || gifSize(data, length, w, h) ||
                       bmpSize(data, length, w, h) || jpegSize(data, length, w, h);
    if (known) {
        width = w;
        height = h;
    }
    return known;
}
