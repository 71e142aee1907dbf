#include "JVTag/MpegDuration.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// How far past the start of the audio the first frame is looked for.
constexpr uint64_t kMaxJunk = 1 << 20;
// Frames of one bitrate at the start that make a stream count as CBR.
constexpr int kCbrProbeFrames = 8;
// Reads start small (a header often answers at once) and grow while a walk goes on.
constexpr size_t kFirstRead = 4096;
constexpr size_t kLargestRead = 64 * 1024;

enum Version { kMpeg25 = 0, kReserved = 1, kMpeg2 = 2, kMpeg1 = 3 };

// Kilobits per second by [MPEG 2 or 2.5][layer - 1][bitrate index].
constexpr uint16_t kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};

struct FrameHeader {
    int version = 0;
    int layer = 0;  // 1, 2 or 3
    int channels = 0;
    uint32_t bitrate = 0;  // bits per second
    uint32_t sampleRate = 0;
    uint32_t samplesPerFrame = 0;
    uint32_t length = 0;  // bytes, header included

    // A header of a frame whose length follows from the header (free format is refused).
    bool parse(const uint8_t* p) {
        if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
            return false;
        version = (p[1] >> 3) & 3;
        const int layerBits = (p[1] >> 1) & 3;
        const int bitrateIndex = p[2] >> 4;
        const int rateIndex = (p[2] >> 2) & 3;
        const int padding = (p[2] >> 1) & 1;
        if (version == kReserved || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
            rateIndex == 3 || (p[3] & 3) == 2) {
            return false;
        }
        layer = 4 - layerBits;
        channels = (p[3] >> 6) == 3 ? 1 : 2;
        static const uint32_t kRates[3] = {44100, 48000, 32000};
        const bool lsf = version != kMpeg1;
        bitrate = kBitrates[lsf ? 1 : 0][layer - 1][bitrateIndex] * 1000u;
        sampleRate = kRates[rateIndex] >> (version == kMpeg1 ? 0 : version == kMpeg2 ? 1 : 2);
        if (layer == 1) {
            samplesPerFrame = 384;
            length = (12 * bitrate / sampleRate + padding) * 4;
        } else if (layer == 2 || !lsf) {
            samplesPerFrame = 1152;
            length = 144 * bitrate / sampleRate + padding;
        } else {
            samplesPerFrame = 576;
            length = 72 * bitrate / sampleRate + padding;
        }
        return length > 4;
    }

    // Bits per second of the stream's shortest frames.
    uint32_t lowestBitrate() const {
        return kBitrates[version == kMpeg1 ? 0 : 1][layer - 1][1] * 1000u;
    }

    bool sameStream(const FrameHeader& other) const {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
    }

    // Where a Xing/Info header sits: after the side information of a layer III frame.
    size_t xingOffset() const {
        if (version == kMpeg1)
            return 4 + (channels == 1 ? 17 : 32);
        return 4 + (channels == 1 ? 9 : 17);
    }
};

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A window over the data that refills itself from the reader as a walk moves on.
class Window {
public:
    Window(const MpegDuration::ReadAt& read, uint64_t end) : read_(read), end_(end) {}

    // The bytes [offset, offset + size), or null when they are not all in the data.
    const uint8_t* at(uint64_t offset, size_t size) {
        if (offset > end_ || size > end_ - offset || size > kLargestRead)
            return nullptr;
        if (offset < base_ || offset + size > base_ + length_) {
            const size_t want =
                static_cast<size_t>(std::min<uint64_t>(std::max(size, chunk_), end_ - offset));
            chunk_ = std::min(chunk_ * 2, kLargestRead);
            if (want > capacity_) {
                buffer_.reset(new uint8_t[want]);
                capacity_ = want;
            }
            base_ = offset;
            length_ = read_(offset, buffer_.get(), want);
            if (length_ < size)
                return nullptr;
        }
        return buffer_.get() + (offset - base_);
    }

    // The four bytes at offset, read without moving the window: a look ahead from a
    // candidate frame must not make the search behind it read its bytes again.
    bool peek(uint64_t offset, uint8_t out[4]) {
        if (offset >= base_ && offset + 4 <= base_ + length_) {
            std::memcpy(out, buffer_.get() + (offset - base_), 4);
            return true;
        }
        return offset <= end_ && end_ - offset >= 4 && read_(offset, out, 4) == 4;
    }

private:
    const MpegDuration::ReadAt& read_;
    uint64_t end_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    uint64_t base_ = 0;
    size_t length_ = 0;
    size_t chunk_ = kFirstRead;
};

// Whether a frame of the stream starts at offset.
bool frameAt(Window& window, uint64_t offset, const FrameHeader& stream, FrameHeader& header) {
    const uint8_t* p = window.at(offset, 4);
    return p && header.parse(p) && header.sameStream(stream);
}

// The first frame at or after begin whose successor follows it (or which ends the data).
bool findFirstFrame(Window& window, uint64_t begin, uint64_t end, uint64_t& offset,
                    FrameHeader& header) {
    const uint64_t limit = std::min(end, begin + kMaxJunk);
    for (uint64_t pos = begin; pos + 4 <= limit; ++pos) {
        const uint8_t* p = window.at(pos, 4);
        if (!p)
            return false;
        if (p[0] != 0xFF || !header.parse(p))
            continue;
        const uint64_t next = pos + header.length;
        uint8_t following[4];
        FrameHeader second;
        if (next == end || (next < end && window.peek(next, following) && second.parse(following) &&
                            second.sameStream(header))) {
            offset = pos;
            return true;
        }
    }
    return false;
}

// Counts the frames from offset to the end; a lost sync is found again further on.
uint64_t countFrames(Window& window, uint64_t offset, uint64_t end, const FrameHeader& stream) {
    uint64_t frames = 0;
    FrameHeader header;
    while (offset + 4 <= end) {
        if (frameAt(window, offset, stream, header)) {
            ++frames;
            offset += header.length;
            continue;
        }
        FrameHeader found;
        uint64_t next = 0;
        if (!findFirstFrame(window, offset + 1, end, next, found) || !found.sameStream(stream))
            break;
        offset = next;
    }
    return frames;
}

// Whether a frame count from a Xing or VBRI header fits the bytes the file holds from the
// header frame on. The header's own byte count must not exceed them; without one, the
// frames must fit at the lowest bitrate of the stream, whose frames are the shortest.
bool headerFits(uint64_t frames, uint64_t claimedBytes, const FrameHeader& first,
                uint64_t available) {
    if (claimedBytes != 0)
        return claimedBytes <= available;
    const uint64_t shortest =
        uint64_t{first.samplesPerFrame} / 8 * first.lowestBitrate() / first.sampleRate;
    return frames <= available / std::max<uint64_t>(shortest, 1) + 1;
}

}  // namespace

MpegDuration::Result MpegDuration::measure(const ReadAt& read, uint64_t begin, uint64_t end) {
    Result result;
    Window window(read, end);
    FrameHeader first;
    uint64_t offset = 0;
    if (begin >= end || !findFirstFrame(window, begin, end, offset, first))
        return result;
    result.firstFrame = offset;
    result.sampleRate = first.sampleRate;
    result.samplesPerFrame = first.samplesPerFrame;
    result.bitrate = first.bitrate;

    const size_t frameBytes = static_cast<size_t>(std::min<uint64_t>(first.length, end - offset));
    const uint8_t* frame = window.at(offset, frameBytes);
    bool headerFrame = false;
    uint64_t claimedBytes = 0;  // the stream's size by its header, 0 when it gives none
    if (frame && first.layer == 3 && first.xingOffset() + 12 <= frameBytes) {
        const uint8_t* xing = frame + first.xingOffset();
        if (std::equal(xing, xing + 4, "Xing") || std::equal(xing, xing + 4, "Info")) {
            headerFrame = true;
            const uint32_t flags = bigEndian32(xing + 4);
            if (flags & 1) {
                result.frames = bigEndian32(xing + 8);
                result.method = Method::xing;
            }
            const size_t bytesAt = 8 + ((flags & 1) ? 4 : 0);
            if ((flags & 2) && first.xingOffset() + bytesAt + 4 <= frameBytes)
                claimedBytes = bigEndian32(xing + bytesAt);
        }
    }
    constexpr size_t kVbriOffset = 4 + 32;
    if (frame && !headerFrame && kVbriOffset + 18 <= frameBytes &&
        std::equal(frame + kVbriOffset, frame + kVbriOffset + 4, "VBRI")) {
        headerFrame = true;
        claimedBytes = bigEndian32(frame + kVbriOffset + 10);
        result.frames = bigEndian32(frame + kVbriOffset + 14);
        result.method = Method::vbri;
    }

    if (result.frames != 0 && !headerFits(result.frames, claimedBytes, first, end - offset)) {
        // A file cut short keeps the header of the whole stream: its frames are counted.
        result.frames = 0;
    }
    if (result.frames == 0) {
        result.method = Method::none;
        const uint64_t audio = headerFrame ? offset + first.length : offset;
        bool constant = true;
        uint64_t at = audio;
        FrameHeader header;
        for (int i = 0; i < kCbrProbeFrames && at + 4 <= end; ++i) {
            if (!frameAt(window, at, first, header) || header.bitrate != first.bitrate) {
                constant = false;
                break;
            }
            at += header.length;
        }
        if (constant && audio < end) {
            result.method = Method::cbr;
            result.milliseconds = static_cast<int64_t>((end - audio) * 8000 / first.bitrate);
            return result;
        }
        result.frames = countFrames(window, audio, end, first);
        result.method = Method::scan;
    }
    result.milliseconds =
        static_cast<int64_t>(result.frames * result.samplesPerFrame * 1000 / result.sampleRate);
    return result;
}

CString MpegDuration::text(const Result& result) {
    if (result.milliseconds < 0)
        return CString();
    CString text;
    text.Format("%lld", static_cast<long long>(result.milliseconds));
    return text;
}
