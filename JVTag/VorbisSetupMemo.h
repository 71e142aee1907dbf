// The block sizes libvorbis tells from an audio packet's first byte, remembered by the
// identification and setup headers they came from. The files of one encoder at one setting
// carry the same headers, and unpacking their codebooks again for each file (about a third of
// an Ogg tag read) gives the same answer every time; only headers libvorbis took are
// remembered, so a file whose headers are found here is one libvorbis would take too.
#pragma once

#include <vorbis/codec.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class VorbisSetupMemo {
public:
    // By an audio packet's first byte; -1 where the byte starts no audio packet.
    using Sizes = std::array<int32_t, 256>;

    // The one the tag readers share.
    static VorbisSetupMemo& shared();

    // The sizes remembered for these headers; false when none are.
    bool find(const std::string& id, const std::string& setup, Sizes& sizes) const;
    // The sizes of `info`, which libvorbis set up from these headers, into `sizes`, and
    // remembered while there is room.
    void remember(const std::string& id, const std::string& setup, vorbis_info& info,
                  Sizes& sizes);

    // Headers kept at most: a library holds a few encoders' settings.
    static constexpr size_t kMaxHeaders = 32;

private:
    static std::string key(const std::string& id, const std::string& setup);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Sizes> sizes_;
};
