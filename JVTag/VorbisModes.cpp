#include "JVTag/VorbisModes.h"

namespace {

constexpr int64_t kModeBits = 41;
constexpr int kMaxModes = 64;
// Packet type, "vorbis" and the count of codebooks come before anything the modes could
// reach back to.
constexpr int64_t kFirstBit = 8 * 8;

// `width` bits from bit `at` of the packet, least significant first.
unsigned field(const std::string& packet, int64_t at, int width) {
    unsigned value = 0;
    for (int i = 0; i < width; ++i) {
        const int64_t bit = at + i;
        const auto byte = static_cast<unsigned char>(packet[static_cast<size_t>(bit >> 3)]);
        value |= ((byte >> (bit & 7)) & 1u) << i;
    }
    return value;
}

}  // namespace

bool VorbisModes::parse(const std::string& setup) {
    blockFlags_.clear();
    // The header's type and name, then the first codebook's sync pattern.
    if (setup.size() < 12 || static_cast<unsigned char>(setup[0]) != 5 ||
        setup.compare(1, 6, "vorbis") != 0 || setup.compare(8, 3, "BCV") != 0)
        return false;
    // The framing bit is the last bit set, in the last byte: anything after it would leave
    // its place in doubt.
    const auto last = static_cast<unsigned char>(setup.back());
    if (last == 0)
        return false;
    int top = 7;
    while (!((last >> top) & 1)) --top;
    const int64_t framing = 8 * static_cast<int64_t>(setup.size() - 1) + top;

    for (int count = 1; count <= kMaxModes; ++count) {
        const int64_t first = framing - kModeBits * count;
        if (first - 6 < kFirstBit)
            break;
        // The mode `count` places from the end; once one fails no larger count can fit.
        if (field(setup, first + 1, 16) != 0 || field(setup, first + 17, 16) != 0 ||
            field(setup, first + 33, 8) >= kMaxModes)
            break;
        if (field(setup, first - 6, 6) != static_cast<unsigned>(count - 1))
            continue;
        std::vector<bool> flags;
        for (int mode = 0; mode < count; ++mode)
            flags.push_back(field(setup, first + kModeBits * mode, 1) != 0);
        blockFlags_.push_back(std::move(flags));
    }
    return !blockFlags_.empty();
}

long VorbisModes::blockSize(size_t choice, const std::string& packetStart, long shortBlock,
                            long longBlock) const {
    const std::vector<bool>& flags = blockFlags_[choice];
    // The bits of the mode number are those of the count of modes rounded down to a power
    // of two, as libvorbis reads them here.
    int modeBits = 0;
    for (size_t v = flags.size(); v > 1; v >>= 1) ++modeBits;
    // An empty packet or one whose first bit is set (a header) holds no audio; one byte
    // always holds the type bit and at most six bits of mode number.
    if (packetStart.empty() || (static_cast<unsigned char>(packetStart[0]) & 1))
        return -1;
    const unsigned mode =
        (static_cast<unsigned char>(packetStart[0]) >> 1) & ((1u << modeBits) - 1);
    return flags[mode] ? longBlock : shortBlock;
}
