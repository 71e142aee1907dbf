// The block size of a Vorbis audio packet, told by the modes at the end of the setup header
// without unpacking anything before them. The modes are read backwards from the framing bit
// that closes the header: each is 41 bits (a block flag, a window and a transform type that
// are always 0, a mapping number), and the six bits before them hold their count less one.
// Since a mapping number can look like the end of a count, more than one count may fit; all
// of them are kept, the true one always among them, and a caller that gets different answers
// from them cannot tell which is right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VorbisModes {
public:
    // False when the header does not end in modes and a framing bit.
    bool parse(const std::string& setup);

    // The counts of modes that fit the header's end.
    size_t choices() const { return blockFlags_.size(); }
    size_t modesOf(size_t choice) const { return blockFlags_[choice].size(); }
    // The block size of a packet by the modes of choice `choice`, as libvorbis tells it for
    // packets counted in a stream's first page: -1 for a packet that holds no audio.
    long blockSize(size_t choice, const std::string& packetStart, long shortBlock,
                   long longBlock) const;

private:
    // For each choice, the block flag of each mode in order.
    std::vector<std::vector<bool>> blockFlags_;
};
