#include "JVTag/VorbisSetupMemo.h"

VorbisSetupMemo& VorbisSetupMemo::shared() {
    static VorbisSetupMemo memo;
    return memo;
}

std::string VorbisSetupMemo::key(const std::string& id, const std::string& setup) {
    // The identification header's length first, so that no two pairs make one key.
    std::string k(4, '\0');
    for (int i = 0; i < 4; ++i) k[static_cast<size_t>(i)] = static_cast<char>(id.size() >> (8 * i));
    return k + id + setup;
}

bool VorbisSetupMemo::find(const std::string& id, const std::string& setup, Sizes& sizes) const {
    const std::string k = key(id, setup);
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = sizes_.find(k);
    if (it == sizes_.end())
        return false;
    sizes = it->second;
    return true;
}

void VorbisSetupMemo::remember(const std::string& id, const std::string& setup,
                               vorbis_info& info, Sizes& sizes) {
    // libvorbis reads the packet type and the mode number from the first byte alone.
    for (int b = 0; b < 256; ++b) {
        unsigned char byte = static_cast<unsigned char>(b);
        ogg_packet p{};
        p.packet = &byte;
        p.bytes = 1;
        const long size = vorbis_packet_blocksize(&info, &p);
        sizes[static_cast<size_t>(b)] = size < 0 ? -1 : static_cast<int32_t>(size);
    }
    std::string k = key(id, setup);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (sizes_.size() < kMaxHeaders)
        sizes_.emplace(std::move(k), sizes);
}
