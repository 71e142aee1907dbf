#include "JVTag/VorbisModes.h"

#include "JVTag/VorbisSetupWalk.h"

bool VorbisModes::parse(const std::string& setup, int channels) {
    if (!VorbisSetupWalk::modes(setup, channels, blockFlags_))
        return false;
    // The bits of the mode number are those of the count of modes rounded down to a power
    // of two, as libvorbis reads them there.
    modeBits_ = 0;
    for (size_t v = blockFlags_.size(); v > 1; v >>= 1) ++modeBits_;
    return true;
}

long VorbisModes::blockSize(const std::string& packetStart, long shortBlock, long longBlock) const {
    // An empty packet or one whose first bit is set (a header) holds no audio; one byte
    // always holds the type bit and the at most six bits of the mode number.
    if (packetStart.empty() || (static_cast<unsigned char>(packetStart[0]) & 1))
        return -1;
    const unsigned mode =
        (static_cast<unsigned char>(packetStart[0]) >> 1) & ((1u << modeBits_) - 1);
    return blockFlags_[mode] ? longBlock : shortBlock;
}
