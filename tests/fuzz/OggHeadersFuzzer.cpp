// Any bytes through the Ogg Vorbis header reader that works without a decoder, checked against
// libvorbisfile over the same bytes: whenever the reader takes a file, vorbisfile must take it
// too and give the same comments and the same length, since the tag handler then keeps the
// reader's answer and never asks vorbisfile. Every page's checksum is set right before the
// read, so that a change to a page is not simply passed over as a bad page.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "JVTag/OggHeaders.h"
#include "JVTag/OggPages.h"
#include "platform/FileView.h"
#include "tests/support/MemoryStream.h"
#include "util/String.h"
#include "tests/support/FuzzInputFile.h"

namespace {

// Each page found from the start, one after another, given the checksum of its bytes.
void setChecksums(std::vector<uint8_t>& bytes) {
    constexpr size_t kHeader = 27;
    size_t at = 0;
    while (at + kHeader <= bytes.size()) {
        uint8_t* page = bytes.data() + at;
        if (std::memcmp(page, "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t headerSize = kHeader + page[26];
        if (at + headerSize > bytes.size())
            return;
        size_t bodySize = 0;
        for (size_t i = kHeader; i < headerSize; ++i) bodySize += page[i];
        if (at + headerSize + bodySize > bytes.size())
            return;
        std::memset(page + 22, 0, 4);
        const uint32_t crc = OggPages::checksum(0, page, headerSize + bodySize);
        for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
        at += headerSize + bodySize;
    }
}

[[noreturn]] void differ(const char* what) {
    std::fprintf(stderr, "OggHeaders and vorbisfile differ: %s\n", what);
    std::abort();
}

void compare(const OggHeaders& headers, const uint8_t* data, size_t size) {
    MemoryStream memory{std::string_view(reinterpret_cast<const char*>(data), size)};
    const ov_callbacks callbacks{MemoryStream::read, MemoryStream::seek, nullptr,
                                 MemoryStream::tell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0)
        differ("vorbisfile refuses a file the reader takes");
    const vorbis_comment* vc = ov_comment(&vf, -1);
    const vorbis_comment& ours = headers.comments();
    if (!vc || vc->comments != ours.comments)
        differ("the number of comments");
    for (int i = 0; i < ours.comments; ++i) {
        if (vc->comment_lengths[i] != ours.comment_lengths[i] ||
            std::memcmp(vc->user_comments[i], ours.user_comments[i],
                        static_cast<size_t>(ours.comment_lengths[i])) != 0) {
            differ("a comment");
        }
    }
    if (ov_time_total(&vf, -1) != headers.seconds()) {
        std::fprintf(stderr, "vorbisfile %.17g s, the reader %.17g s\n", ov_time_total(&vf, -1),
                     headers.seconds());
        differ("the length");
    }
    ov_clear(&vf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    std::vector<uint8_t> bytes(input, input + size);
    setChecksums(bytes);
    const uint8_t* data = bytes.data();
    const CString path = fuzzInputFile("ogg-headers-fuzz", data, size);
    if (path.IsEmpty())
        return 0;
    platform::FileView file;
    if (!file.open(path))
        return 0;
    OggHeaders headers;
    if (headers.read(file))
        compare(headers, data, size);
    return 0;
}
