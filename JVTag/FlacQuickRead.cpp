/*
 * Steps from block header to block header by stated length, taking the stream information and the
 * first comment block and passing over the rest. Bytes come from head_ where it holds them and
 * otherwise from a further read into a buffer of their own. The comment entries are views into
 * head_ or commentBlock_, so neither may change while they are in use. After a false return the
 * values may be partly filled and are not to be used.
 */
#include "JVTag/FlacQuickRead.h"

#include <algorithm>

#include "platform/FileView.h"

namespace {

// Most files hold their metadata (a small cover included) in their first 16 KiB.
constexpr size_t kHeadSize = 16 * 1024;
constexpr unsigned kStreamInfo = 0;
constexpr unsigned kVorbisComment = 4;
// The types above are reserved, 127 is invalid.
constexpr unsigned kLastKnownType = 6;
constexpr uint32_t kStreamInfoLength = 34;
constexpr uint32_t kMaxComments = 100000;

// The start of the last file this thread read (see Mp3File): a fresh buffer for each of
// thousands of files costs an allocation and zeroed pages.
thread_local std::string spareHead;

uint32_t little32(const char* p) {
    // Read as unsigned, since a plain char of 0x80 or more could be negative and spoil the other
    // bytes.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace

FlacQuickRead::~FlacQuickRead() {
    // The larger buffer is kept for the thread, and the smaller one goes with the object.
    if (head_.capacity() > spareHead.capacity())
        spareHead.swap(head_);
}

const unsigned char* FlacQuickRead::bytesAt(platform::FileView& file, uint64_t offset, size_t n,
                                            std::string& buffer) {
    // Compared in two steps so that offset + n cannot overflow.
    if (offset > file.size() || n > file.size() - offset)
        return nullptr;
    // The bytes must lie wholly in head_: with 16384 bytes held, 300 bytes at 16200 end at 16500
    // and are read from the file.
    if (offset + n <= head_.size())
        return reinterpret_cast<const unsigned char*>(head_.data() + offset);
    buffer.resize(n);
    if (file.readAt(offset, buffer.data(), n) != static_cast<ssize_t>(n))
        return nullptr;
    return reinterpret_cast<const unsigned char*>(buffer.data());
}

bool FlacQuickRead::read(platform::FileView& file) {
    sampleRate_ = 0;
    totalSamples_ = 0;
    hasComments_ = false;
    comments_.clear();
    if (head_.capacity() < spareHead.capacity())
        head_.swap(spareHead);
    head_.resize(static_cast<size_t>(std::min<uint64_t>(file.size(), kHeadSize)));
    if (file.readAt(0, head_.data(), head_.size()) != static_cast<ssize_t>(head_.size())) {
        head_.clear();
        return false;
    }
    if (head_.size() < 4 || head_.compare(0, 4, "fLaC") != 0)
        return false;
    bool haveInfo = false;
    for (uint64_t offset = 4;;) {
        const unsigned char* h = bytesAt(file, offset, 4, header_);
        if (!h)
            return false;
        const bool last = (h[0] & 0x80) != 0;
        const unsigned type = h[0] & 0x7F;
        const uint32_t length = static_cast<uint32_t>(h[1]) << 16 | h[2] << 8 | h[3];
        const uint64_t content = offset + 4;
        // libFLAC refuses a stream whose first block is not its stream information.
        if (type > kLastKnownType || content + length > file.size() ||
            (offset == 4 && type != kStreamInfo))
            return false;
        if (type == kStreamInfo && !haveInfo) {
            // The length is tested first, as readStreamInfo indexes up to byte 17 without a check
            // of its own.
            const unsigned char* info =
                length == kStreamInfoLength ? bytesAt(file, content, length, info_) : nullptr;
            if (!info || !readStreamInfo(info))
                return false;
            haveInfo = true;
        } else if (type == kVorbisComment && !hasComments_) {
            const unsigned char* block = bytesAt(file, content, length, commentBlock_);
            if (!block ||
                !readComments(std::string_view(reinterpret_cast<const char*>(block), length)))
                return false;
            hasComments_ = true;
        }
        offset = content + length;
        if (last)
            return haveInfo;
    }
}

bool FlacQuickRead::readStreamInfo(const unsigned char* b) {
    // After the block and frame sizes (10 bytes): 20 bits of sample rate, 3 of channels, 5
    // of bits per sample, 36 of total samples.
    sampleRate_ = static_cast<unsigned>(b[10]) << 12 | b[11] << 4 | b[12] >> 4;
    // The upper bytes are widened before shifting, because the 36-bit total does not fit an int.
    totalSamples_ = static_cast<uint64_t>(b[13] & 0x0F) << 32 | static_cast<uint64_t>(b[14]) << 24 |
                    static_cast<uint64_t>(b[15]) << 16 | static_cast<uint64_t>(b[16]) << 8 | b[17];
    return true;
}

// The position never passes the block's size, so block.size() - at cannot wrap; each length is
// compared with what is left before the position moves.
bool FlacQuickRead::readComments(std::string_view block) {
    size_t at = 0;
    const auto take32 = [&](uint32_t& value) {
        if (block.size() - at < 4)
            return false;
        value = little32(block.data() + at);
        at += 4;
        return true;
    };
    uint32_t vendor = 0;
    uint32_t count = 0;
    if (!take32(vendor) || vendor > block.size() - at)
        return false;
    at += vendor;
    if (!take32(count) || count > kMaxComments)
        return false;
    comments_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!take32(length) || length > block.size() - at)
            return false;
        comments_.push_back(block.substr(at, length));
        at += length;
    }
    // Bytes left over after the last entry refuse the block, just as missing ones do.
    return at == block.size();
}
