// The block size of a Vorbis audio packet, told by its mode number and the modes of the
// stream's setup header, as libvorbis tells it when it counts the samples before a stream's
// first granule position.
#pragma once

#include <string>
#include <vector>

class VorbisModes {
public:
    // False when the setup header cannot be walked to its modes.
    bool parse(const std::string& setup, int channels);

    // The block size of a packet by its first byte (empty for an empty packet): -1 for a
    // packet that holds no audio.
    long blockSize(const std::string& packetStart, long shortBlock, long longBlock) const;

private:
    std::vector<bool> blockFlags_;
    int modeBits_ = 0;
};
