// Ogg pages of a file view found the way libogg's sync layer finds them: from any offset,
// the first place holding "OggS", a whole page and a matching checksum; every other byte is
// passed over one capture pattern at a time, and a page that the file cuts short ends the
// search. The bytes come from one reading window that moves as the search does, so a file's
// start and its end cost a read each. The reads of one object stop at an allowance of twice
// the file and a few megabytes (a chain of six links reads a seventh of itself), so that a
// file of junk between pages, searched again from each step back, costs a bounded time. One object serves one file on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
class FileView;
}

class OggPages {
public:
    struct Page {
        uint64_t offset = 0;
        uint32_t size = 0;  // header, lacing table and body
        uint8_t version = 0;
        uint8_t flags = 0;
        int64_t granule = -1;
        uint32_t serial = 0;
        uint32_t sequence = 0;
        // Valid until the next call on the object.
        const unsigned char* lacing = nullptr;
        unsigned segments = 0;
        const unsigned char* body = nullptr;

        bool continued() const { return flags & 1; }
        bool firstOfStream() const { return flags & 2; }
        uint64_t end() const { return offset + size; }
    };
    enum Found { kReadFailed = -1, kNone = 0, kFound = 1 };

    explicit OggPages(platform::FileView& file);

    uint64_t size() const { return size_; }
    // The first page starting at or after `from` and before `limit`.
    Found find(uint64_t from, uint64_t limit, Page& page);

    // The checksum Ogg pages carry, of `n` bytes following `crc`.
    static uint32_t checksum(uint32_t crc, const unsigned char* bytes, size_t n);

private:
    // `n` bytes at `offset`, all within the file; nullptr when reading fails or the
    // allowance is spent.
    const unsigned char* bytes(uint64_t offset, size_t n);
    // The next 'O' at or after `from` and before `limit`; `limit` when none, -1 on failure.
    int64_t nextCapture(uint64_t from, uint64_t limit);
    bool checksumMatches(const unsigned char* page, size_t headerSize, size_t bodySize);

    platform::FileView& file_;
    uint64_t size_;
    // Pages whose checksums matched, by offset and size: the search back from the end of a
    // short file walks over the header pages again.
    std::vector<std::pair<uint64_t, size_t>> checked_;
    std::unique_ptr<unsigned char[]> window_;
    uint64_t allowance_;
    size_t capacity_ = 0;
    uint64_t windowStart_ = 0;
    size_t windowSize_ = 0;
};
