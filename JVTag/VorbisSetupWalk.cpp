#include "JVTag/VorbisSetupWalk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Bits of a packet, least significant first; reading past the end marks the reader spent.
class Bits {
public:
    explicit Bits(const std::string& packet)
        : data_(reinterpret_cast<const unsigned char*>(packet.data())), size_(packet.size() * 8) {}

    uint32_t read(int n) {
        if (spent_ || n > static_cast<int>(size_ - position_)) {
            spent_ = true;
            return 0;
        }
        // The bytes the bits lie in, at most five.
        const uint64_t byte = position_ >> 3;
        const uint64_t need = ((position_ & 7) + static_cast<uint64_t>(n) + 7) >> 3;
        uint64_t word = 0;
        for (uint64_t i = 0; i < need; ++i)
            word |= static_cast<uint64_t>(data_[byte + i]) << (8 * i);
        const uint32_t value =
            static_cast<uint32_t>((word >> (position_ & 7)) & ((uint64_t{1} << n) - 1));
        position_ += static_cast<uint64_t>(n);
        return value;
    }
    void skip(uint64_t n) {
        if (spent_ || n > size_ - position_) {
            spent_ = true;
            return;
        }
        position_ += n;
    }
    bool spent() const { return spent_; }

private:
    const unsigned char* data_;
    uint64_t size_;
    uint64_t position_ = 0;
    bool spent_ = false;
};

int bitsFor(uint32_t v) {
    int n = 0;
    for (; v; v >>= 1) ++n;
    return n;
}

// The largest r with r to the power `dimensions` at most `entries`.
uint64_t lookupValues(uint32_t entries, uint32_t dimensions) {
    if (dimensions == 0)
        return 0;
    const auto fits = [&](uint64_t r) {
        uint64_t p = 1;
        for (uint32_t i = 0; i < dimensions; ++i) {
            p *= r;
            if (p > entries)
                return false;
        }
        return true;
    };
    // From the floating-point root, set right where rounding put it off by one.
    auto r = static_cast<uint64_t>(std::pow(static_cast<double>(entries), 1.0 / dimensions));
    while (r > 0 && !fits(r)) --r;
    while (fits(r + 1)) ++r;
    return r;
}

bool skipCodebook(Bits& bits) {
    if (bits.read(24) != 0x564342)
        return false;
    const uint32_t dimensions = bits.read(16), entries = bits.read(24);
    if (bits.read(1)) {
        uint32_t length = bits.read(5) + 1;
        for (uint32_t entry = 0; entry < entries && !bits.spent(); ++length) {
            entry += bits.read(bitsFor(entries - entry));
            if (entry > entries || length > 32)
                return false;
        }
    } else {
        // Five bits of length for each entry, or for each entry flagged as used.
        if (!bits.read(1)) {
            bits.skip(5 * static_cast<uint64_t>(entries));
        } else {
            for (uint32_t entry = 0; entry < entries && !bits.spent(); ++entry)
                if (bits.read(1))
                    bits.skip(5);
        }
    }
    const uint32_t lookup = bits.read(4);
    if (lookup == 1 || lookup == 2) {
        bits.skip(64);
        const uint32_t valueBits = bits.read(4) + 1;
        bits.skip(1);
        const uint64_t values = lookup == 1 ? lookupValues(entries, dimensions)
                                            : static_cast<uint64_t>(entries) * dimensions;
        bits.skip(valueBits * values);
    } else if (lookup != 0) {
        return false;
    }
    return !bits.spent();
}

bool skipFloor(Bits& bits) {
    const uint32_t type = bits.read(16);
    if (type == 0) {
        bits.skip(8 + 16 + 16 + 6 + 8);
        bits.skip(8 * (bits.read(4) + 1));
        return !bits.spent();
    }
    if (type != 1)
        return false;
    std::vector<uint32_t> partitions(bits.read(5));
    uint32_t classes = 0;
    for (uint32_t& c : partitions) {
        c = bits.read(4);
        classes = std::max(classes, c + 1);
    }
    std::vector<uint32_t> dimensions(classes);
    for (uint32_t& d : dimensions) {
        d = bits.read(3) + 1;
        const uint32_t subclasses = bits.read(2);
        if (subclasses)
            bits.skip(8);
        bits.skip(8u << subclasses);
    }
    bits.skip(2);
    const uint32_t rangeBits = bits.read(4);
    for (uint32_t c : partitions) bits.skip(static_cast<uint64_t>(rangeBits) * dimensions[c]);
    return !bits.spent();
}

bool skipResidue(Bits& bits) {
    if (bits.read(16) > 2)
        return false;
    bits.skip(24 * 3);
    const uint32_t classifications = bits.read(6) + 1;
    bits.skip(8);
    uint64_t books = 0;
    for (uint32_t i = 0; i < classifications; ++i) {
        uint32_t cascade = bits.read(3);
        if (bits.read(1))
            cascade |= bits.read(5) << 3;
        for (; cascade; cascade &= cascade - 1) ++books;
    }
    bits.skip(8 * books);
    return !bits.spent();
}

bool skipMapping(Bits& bits, int channels, uint32_t floors, uint32_t residues) {
    if (bits.read(16) != 0)
        return false;
    const uint32_t submaps = bits.read(1) ? bits.read(4) + 1 : 1;
    if (bits.read(1)) {
        const uint32_t steps = bits.read(8) + 1;
        bits.skip(static_cast<uint64_t>(steps) * 2 * bitsFor(static_cast<uint32_t>(channels - 1)));
    }
    if (bits.read(2) != 0)
        return false;
    if (submaps > 1)
        bits.skip(4 * static_cast<uint64_t>(channels));
    for (uint32_t i = 0; i < submaps; ++i) {
        bits.skip(8);
        if (bits.read(8) >= floors || bits.read(8) >= residues)
            return false;
    }
    return !bits.spent();
}

}  // namespace

bool VorbisSetupWalk::modes(const std::string& setup, int channels, std::vector<bool>& blockFlags) {
    blockFlags.clear();
    if (channels < 1 || setup.size() < 7 || static_cast<unsigned char>(setup[0]) != 5 ||
        setup.compare(1, 6, "vorbis") != 0)
        return false;
    Bits bits(setup);
    bits.skip(7 * 8);
    for (uint32_t n = bits.read(8) + 1; n > 0; --n)
        if (!skipCodebook(bits))
            return false;
    for (uint32_t n = bits.read(6) + 1; n > 0; --n)
        if (bits.read(16) != 0)
            return false;
    const uint32_t floors = bits.read(6) + 1;
    for (uint32_t n = floors; n > 0; --n)
        if (!skipFloor(bits))
            return false;
    const uint32_t residues = bits.read(6) + 1;
    for (uint32_t n = residues; n > 0; --n)
        if (!skipResidue(bits))
            return false;
    const uint32_t mappings = bits.read(6) + 1;
    for (uint32_t n = mappings; n > 0; --n)
        if (!skipMapping(bits, channels, floors, residues))
            return false;
    for (uint32_t n = bits.read(6) + 1; n > 0; --n) {
        blockFlags.push_back(bits.read(1) != 0);
        // Window and transform types are always 0.
        if (bits.read(16) != 0 || bits.read(16) != 0 || bits.read(8) >= mappings)
            return false;
    }
    return bits.read(1) == 1 && !bits.spent();
}
