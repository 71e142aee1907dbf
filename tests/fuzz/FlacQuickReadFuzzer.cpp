// Any bytes through the FLAC reader that takes the metadata from memory, checked against
// libFLAC's metadata iterator over the same bytes: whenever the quick read takes a file,
// libFLAC must read it whole too (every block inside the file, stream information present)
// and give the same first stream information and the same entries of the first comment
// block, since the tag reader then keeps the quick read's answer and never asks libFLAC.
#include <FLAC++/metadata.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "JVTag/FlacQuickRead.h"
#include "platform/CString.h"
#include "platform/FileView.h"
#include "tests/support/FuzzInputFile.h"

namespace {

[[noreturn]] void differ(const char* what) {
    std::fprintf(stderr, "the quick FLAC read and libFLAC differ: %s\n", what);
    std::abort();
}

// The first block of the iterator's current type into slot, unless it holds one already.
void take(FLAC::Metadata::SimpleIterator& it, FLAC__MetadataType type,
          std::unique_ptr<FLAC::Metadata::Prototype>& slot) {
    if (it.get_block_type() != type || slot)
        return;
    slot.reset(it.get_block());
    if (!slot)
        differ("libFLAC cannot read a block the quick read took");
}

void compare(const FlacQuickRead& quick, const CString& path, uint64_t size) {
    FLAC::Metadata::SimpleIterator it;
    if (!it.is_valid() || !it.init(path, true, false))
        differ("libFLAC refuses a file the quick read takes");
    std::unique_ptr<FLAC::Metadata::Prototype> info;
    std::unique_ptr<FLAC::Metadata::Prototype> comments;
    do {
        if (static_cast<uint64_t>(it.get_block_offset()) + 4 + it.get_block_length() > size)
            differ("a block runs past the end");
        take(it, FLAC__METADATA_TYPE_STREAMINFO, info);
        take(it, FLAC__METADATA_TYPE_VORBIS_COMMENT, comments);
    } while (it.next());
    if (it.status() != FLAC__METADATA_SIMPLE_ITERATOR_STATUS_OK)
        differ("libFLAC stops inside the metadata");
    if (!info)
        differ("libFLAC finds no stream information");
    const auto& stream = static_cast<const FLAC::Metadata::StreamInfo&>(*info);
    if (stream.get_sample_rate() != quick.sampleRate() ||
        stream.get_total_samples() != quick.totalSamples())
        differ("the stream information");
    if (static_cast<bool>(comments) != quick.hasComments())
        differ("whether there is a comment block");
    if (!comments)
        return;
    const ::FLAC__StreamMetadata* block = *comments;
    const FLAC__StreamMetadata_VorbisComment& vc = block->data.vorbis_comment;
    if (vc.num_comments != quick.comments().size())
        differ("the number of comments");
    for (uint32_t i = 0; i < vc.num_comments; ++i) {
        const std::string_view theirs(reinterpret_cast<const char*>(vc.comments[i].entry),
                                      vc.comments[i].length);
        if (theirs != quick.comments()[i])
            differ("a comment");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString path = fuzzInputFile("flac-quick-read-fuzz", data, size);
    if (path.IsEmpty())
        return 0;
    platform::FileView file;
    if (!file.open(path))
        return 0;
    FlacQuickRead quick;
    if (quick.read(file))
        compare(quick, path, size);
    return 0;
}
