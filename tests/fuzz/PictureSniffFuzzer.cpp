// Picture data of any bytes under each MIME type the sniffer knows: never a read outside the
// data.
#include <FLAC/format.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "JVTag/flacedit/FlacPictureArgs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly size bytes, so that the sanitizer sees any read past the end.
    const std::vector<FLAC__byte> bytes(data, data + size);
    for (const char* mime : {"image/png", "image/jpeg", "image/gif", "image/other"}) {
        PictureFormat format;
        sniff_picture_data(mime, bytes.data(), bytes.size(), &format);
    }
    return 0;
}
