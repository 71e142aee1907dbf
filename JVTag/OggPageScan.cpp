#include "JVTag/OggPageScan.h"

#include <ogg/ogg.h>

#include <cstring>

#include "platform/FileView.h"

namespace {

constexpr size_t kFixedHeader = 27;
constexpr size_t kSearchChunk = 64 * 1024;
// Streams whose page numbers are followed. Real files carry a handful; a hostile one with a
// new serial number on each page cannot make the map grow with the file.
constexpr size_t kMaxStreams = 256;

uint32_t little32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int64_t little64(const unsigned char* p) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
    return static_cast<int64_t>(value);
}

bool startsWith(const std::string& packet, const char* prefix, size_t length) {
    return packet.size() >= length && std::memcmp(packet.data(), prefix, length) == 0;
}

CString counted(uint64_t n, const char* one, const char* many) {
    CString text;
    text.Format("%llu %s", static_cast<unsigned long long>(n), n == 1 ? one : many);
    return text;
}

}  // namespace

struct OggPageScan::PageHeader {
    unsigned char bytes[kFixedHeader + 255];
    size_t length = 0;  // the fixed part and the lacing values
    unsigned segments() const { return bytes[26]; }
    const unsigned char* lacing() const { return bytes + kFixedHeader; }
    bool continued() const { return bytes[5] & 0x01; }
    bool beginsStream() const { return bytes[5] & 0x02; }
    int64_t granule() const { return little64(bytes + 6); }
    uint32_t serial() const { return little32(bytes + 14); }
    uint32_t sequence() const { return little32(bytes + 18); }
};

int OggPageScan::findPattern(platform::FileView& file, uint64_t& offset) {
    window_.resize(kSearchChunk);
    for (;;) {
        const ssize_t got = file.readAt(offset, window_.data(), window_.size());
        if (got <= 0)
            return got < 0 ? -1 : 0;
        const auto n = static_cast<size_t>(got);
        if (const void* found = memmem(window_.data(), n, "OggS", 4)) {
            const auto at = static_cast<size_t>(static_cast<const char*>(found) - window_.data());
            pendingBytes_ += at;
            offset += at;
            return 1;
        }
        // The last three bytes may begin a pattern that the next read completes.
        const size_t keep = offset + n < file.size() ? 3 : 0;
        pendingBytes_ += n - keep;
        offset += n - keep;
        if (keep == 0)
            return 0;
    }
}

int OggPageScan::readPage(platform::FileView& file, uint64_t& offset, PageHeader& page,
                          std::string& body) {
    for (;;) {
        const int found = findPattern(file, offset);
        if (found <= 0)
            return found;
        const ssize_t fixed = file.readAt(offset, page.bytes, kFixedHeader);
        if (fixed < 0)
            return -1;
        if (static_cast<size_t>(fixed) < kFixedHeader) {
            cutShort_ = true;
            return 0;
        }
        if (page.bytes[4] != 0) {
            // The pattern without a page of this version of the format after it.
            pendingBytes_ += 4;
            offset += 4;
            continue;
        }
        const unsigned segments = page.segments();
        const ssize_t lacing =
            file.readAt(offset + kFixedHeader, page.bytes + kFixedHeader, segments);
        if (lacing < 0)
            return -1;
        if (static_cast<unsigned>(lacing) < segments) {
            cutShort_ = true;
            return 0;
        }
        page.length = kFixedHeader + segments;
        size_t bodyLength = 0;
        for (unsigned i = 0; i < segments; ++i) bodyLength += page.lacing()[i];
        body.resize(bodyLength);
        const ssize_t got = file.readAt(offset + page.length, body.data(), bodyLength);
        if (got < 0)
            return -1;
        if (static_cast<size_t>(got) < bodyLength) {
            cutShort_ = true;
            return 0;
        }
        offset += page.length + bodyLength;
        return 1;
    }
}

bool OggPageScan::followsItsStream(const PageHeader& page) {
    const auto found = nextPage_.find(page.serial());
    bool follows = true;
    // A page that begins a stream starts its count again (the next link of a chain may
    // reuse a serial number).
    if (found != nextPage_.end() && !page.beginsStream() && page.sequence() != found->second) {
        follows = false;
        // Pages numbered backwards count as one page out of place.
        missingPages_ += page.sequence() > found->second ? page.sequence() - found->second : 1;
    }
    if (found != nextPage_.end())
        found->second = page.sequence() + 1;
    else if (nextPage_.size() < kMaxStreams)
        nextPage_[page.serial()] = page.sequence() + 1;
    return follows;
}

void OggPageScan::takePackets(const PageHeader& page, const std::string& body, bool afterGap) {
    if (page.granule() != -1)
        lastGranule_ = page.granule();
    if (packetCount_ >= 2)
        return;
    // A gap among the header pages, a continuation of nothing, or a packet whose end never
    // came: which packet is which can no longer be told, so no more are taken.
    if (afterGap || page.continued() != !partial_.empty()) {
        packetCount_ = 2;
        return;
    }
    size_t position = 0;
    for (unsigned i = 0; i < page.segments() && packetCount_ < 2; ++i) {
        const unsigned length = page.lacing()[i];
        if (partial_.size() + length > kMaxHeaderBytes) {
            packetCount_ = 2;
            return;
        }
        partial_.append(body, position, length);
        position += length;
        if (length < 255) {
            packets_[packetCount_++].swap(partial_);
            partial_.clear();
        }
    }
}

bool OggPageScan::scan(platform::FileView& file) {
    uint64_t offset = 0;
    PageHeader page;
    std::string body;
    for (;;) {
        const int got = readPage(file, offset, page, body);
        if (got < 0) {
            error_ = "cannot read the file";
            return false;
        }
        // Bytes before the first page or after the last (a tag some other program added)
        // lose no audio; bytes between pages may be a page whose header was damaged.
        if (got == 0 || pages_ == 0)
            extraBytes_ += pendingBytes_;
        else
            skippedBytes_ += pendingBytes_;
        pendingBytes_ = 0;
        if (got == 0)
            break;
        ++pages_;
        ogg_page check{page.bytes, static_cast<long>(page.length),
                       reinterpret_cast<unsigned char*>(body.data()),
                       static_cast<long>(body.size())};
        unsigned char stored[4];
        std::memcpy(stored, page.bytes + 22, 4);
        ogg_page_checksum_set(&check);
        if (std::memcmp(stored, page.bytes + 22, 4) != 0)
            ++badChecksums_;
        std::memcpy(page.bytes + 22, stored, 4);
        if (!haveSerial_) {
            haveSerial_ = true;
            serial_ = page.serial();
        }
        const bool follows = followsItsStream(page);
        if (page.serial() == serial_)
            takePackets(page, body, !follows);
    }
    if (pages_ == 0) {
        error_ = "no Ogg page in it";
        return false;
    }
    return true;
}

const char* OggPageScan::codec() const {
    const std::string& first = packets_[0];
    if (startsWith(first, "\x01vorbis", 7))
        return "Vorbis";
    if (startsWith(first,
                   "\x7f"
                   "FLAC",
                   5))
        return "FLAC";
    if (startsWith(first, "OpusHead", 8))
        return "Opus";
    if (startsWith(first, "Speex   ", 8))
        return "Speex";
    if (startsWith(first, "\x80theora", 7))
        return "Theora";
    return "";
}

CString OggPageScan::damageText() const {
    CString text;
    const auto add = [&text](const CString& part) {
        if (!text.IsEmpty())
            text += ", ";
        text += part;
    };
    if (badChecksums_)
        add(counted(badChecksums_, "page with a checksum error", "pages with checksum errors"));
    if (missingPages_)
        add(counted(missingPages_, "page missing", "pages missing"));
    if (skippedBytes_)
        add(counted(skippedBytes_, "byte between pages", "bytes between pages"));
    if (cutShort_)
        add("the last page cut short");
    return text;
}
