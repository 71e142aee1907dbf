// Ogg and FLAC files of any bytes through the readers that take damaged files (OggPageScan,
// FlacMetadataWalk) and the handlers that fall back on them, from an in-memory file: nothing
// is read outside the file, nothing kept is larger than the readers' limits, and every refusal
// says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "JVTag/FlacMetadataWalk.h"
#include "JVTag/FlacTag.h"
#include "JVTag/JVTag.h"
#include "JVTag/OggPageScan.h"
#include "JVTag/OggTag.h"
#include "platform/FileView.h"
#include "tests/support/FuzzInputFile.h"

namespace {

void walk(const CString& path, uint64_t size) {
    platform::FileView file;
    if (!file.open(path))
        return;
    OggPageScan scan;
    if (!scan.scan(file) && scan.error().IsEmpty())
        std::abort();
    if (scan.firstPacket().size() > OggPageScan::kMaxHeaderBytes ||
        scan.secondPacket().size() > OggPageScan::kMaxHeaderBytes ||
        scan.damaged() == scan.damageText().IsEmpty()) {
        std::abort();
    }
    FlacMetadataWalk metadata;
    if (!metadata.read(file)) {
        if (metadata.error().IsEmpty())
            std::abort();
        return;
    }
    uint64_t kept = 0;
    for (const FlacMetadataWalk::Picture& p : metadata.pictures()) kept += p.data.size();
    for (const std::string& c : metadata.comments()) kept += c.size();
    if (kept > size)
        std::abort();
}

void readThroughHandlers(const CString& path) {
    const OggTag ogg;
    const FlacTag flac;
    for (const TagHandler* handler :
         {static_cast<const TagHandler*>(&ogg), static_cast<const TagHandler*>(&flac)}) {
        JVTag tag;
        if (!handler->read(tag, path, 1) && tag.lastError().IsEmpty())
            std::abort();
        BYTE* data = nullptr;
        int length = 0;
        if (handler->getArt(tag, path, &data, &length, ""))
            delete[] data;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString path = fuzzInputFile("damaged-tag-fuzz", data, size);
    if (path.IsEmpty())
        return 0;
    walk(path, size);
    readThroughHandlers(path);
    return 0;
}
