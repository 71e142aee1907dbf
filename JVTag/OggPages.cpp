#include "JVTag/OggPages.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/FileView.h"

namespace {

// The reading window: a file up to its size is read at once; a longer one first in a smaller
// window, which holds the headers of most files, and then in the larger one that the search
// back from the end covers.
constexpr size_t kWindow = 64u << 10;
constexpr size_t kFirstWindow = 16u << 10;
constexpr size_t kHeaderSize = 27;
// What may be read beyond twice the file: the search back from the end of a short
// file reads its pages again.
constexpr uint64_t kAllowanceBase = 4u << 20;
// The first pages checked are remembered (the headers and the first audio pages).
constexpr size_t kRemembered = 8;

// Tables of the page checksum (polynomial 0x04c11db7, most significant bit first, no
// reflection) for eight bytes a step: table k is the checksum of a byte followed by k zeros.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

Tables makeTables() {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
        t[0][i] = r;
    }
    for (size_t k = 1; k < t.size(); ++k)
        for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
}

const Tables& tables() {
    static const Tables t = makeTables();
    return t;
}

uint32_t bigEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint32_t littleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[1]) << 8 | p[0];
}

}  // namespace

OggPages::OggPages(platform::FileView& file)
    : file_(file), size_(file.size()), allowance_(size_ * 2 + kAllowanceBase) {}

uint32_t OggPages::checksum(uint32_t crc, const unsigned char* p, size_t n) {
    const Tables& t = tables();
    for (; n >= 8; n -= 8, p += 8) {
        const uint32_t a = crc ^ bigEndian32(p);
        crc = t[7][a >> 24] ^ t[6][(a >> 16) & 0xFF] ^ t[5][(a >> 8) & 0xFF] ^ t[4][a & 0xFF] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; --n, ++p) crc = (crc << 8) ^ t[0][(crc >> 24) ^ *p];
    return crc;
}

bool OggPages::checksumMatches(const unsigned char* page, size_t headerSize, size_t bodySize) {
    static const unsigned char zeros[4] = {};
    uint32_t crc = checksum(0, page, 22);
    crc = checksum(crc, zeros, 4);
    crc = checksum(crc, page + 26, headerSize - 26 + bodySize);
    return crc == littleEndian32(page + 22);
}

const unsigned char* OggPages::bytes(uint64_t offset, size_t n) {
    if (offset >= windowStart_ && offset + n <= windowStart_ + windowSize_)
        return window_.get() + (offset - windowStart_);
    const size_t step = capacity_ == 0 && size_ > kWindow ? kFirstWindow : kWindow;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(n, step), size_ - offset));
    if (want > capacity_) {
        window_.reset(new unsigned char[want]);
        capacity_ = want;
    }
    windowSize_ = 0;
    if (want > allowance_)
        return nullptr;
    allowance_ -= want;
    const ssize_t got = file_.readAt(offset, window_.get(), want);
    if (got < 0 || static_cast<size_t>(got) < n)
        return nullptr;
    windowStart_ = offset;
    windowSize_ = static_cast<size_t>(got);
    return window_.get();
}

int64_t OggPages::nextCapture(uint64_t from, uint64_t limit) {
    limit = std::min(limit, size_);
    while (from < limit) {
        // What the window holds from `from` is searched before anything is read again.
        const bool inWindow = from >= windowStart_ && from < windowStart_ + windowSize_;
        const uint64_t held = inWindow ? windowStart_ + windowSize_ - from : kWindow;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(limit - from, held));
        const unsigned char* p = bytes(from, n);
        if (!p)
            return -1;
        if (const void* hit = std::memchr(p, 'O', n))
            return static_cast<int64_t>(from + (static_cast<const unsigned char*>(hit) - p));
        from += n;
    }
    return static_cast<int64_t>(limit);
}

OggPages::Found OggPages::find(uint64_t from, uint64_t limit, Page& page) {
    uint64_t at = from;
    while (at < limit && at < size_) {
        // Too few bytes left for a page header, or a page the file cuts short: the end.
        if (size_ - at < kHeaderSize)
            return kNone;
        const unsigned char* p = bytes(at, kHeaderSize);
        if (!p)
            return kReadFailed;
        if (std::memcmp(p, "OggS", 4) == 0) {
            const size_t headerSize = kHeaderSize + p[26];
            if (size_ - at < headerSize)
                return kNone;
            if (!(p = bytes(at, headerSize)))
                return kReadFailed;
            size_t bodySize = 0;
            for (size_t i = kHeaderSize; i < headerSize; ++i) bodySize += p[i];
            if (size_ - at < headerSize + bodySize)
                return kNone;
            if (!(p = bytes(at, headerSize + bodySize)))
                return kReadFailed;
            const std::pair<uint64_t, size_t> key(at, headerSize + bodySize);
            const bool checked = std::find(checked_.begin(), checked_.end(), key) != checked_.end();
            if (checked || checksumMatches(p, headerSize, bodySize)) {
                if (!checked && checked_.size() < kRemembered)
                    checked_.push_back(key);
                page.offset = at;
                page.size = static_cast<uint32_t>(headerSize + bodySize);
                page.version = p[4];
                page.flags = p[5];
                uint64_t granule = 0;
                for (int i = 7; i >= 0; --i) granule = granule << 8 | p[6 + i];
                page.granule = static_cast<int64_t>(granule);
                page.serial = littleEndian32(p + 14);
                page.sequence = littleEndian32(p + 18);
                page.lacing = p + kHeaderSize;
                page.segments = p[26];
                page.body = p + headerSize;
                return kFound;
            }
        }
        const int64_t next = nextCapture(at + 1, limit);
        if (next < 0)
            return kReadFailed;
        at = static_cast<uint64_t>(next);
    }
    return kNone;
}
