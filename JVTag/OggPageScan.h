// One walk over every page of an Ogg file that goes on where libvorbisfile gives up: pages
// are taken as they stand whatever their checksums say, so that a file with checksum errors
// or missing pages still yields its first stream's header packets and its last granule
// position, as mutagen reads them. The walk also counts what is wrong with the file (bad
// checksums, pages missing from a stream's sequence, bytes between pages, a last page cut
// short), which is what keeps writers off a damaged file; bytes before the first page or
// after the last are counted apart and are no damage.
//
// The whole file is read, page by page; only the first two packets of the first logical
// stream are kept, each up to kMaxHeaderBytes. One object serves one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/CString.h"

namespace platform {
class FileView;
}

class OggPageScan {
public:
    static constexpr size_t kMaxHeaderBytes = 64u << 20;

    // Walks the file from its first byte to its end; false with error() when it cannot be
    // read or holds no Ogg page.
    bool scan(platform::FileView& file);

    // The codec of the first logical stream by its first packet ("Vorbis", "FLAC", "Opus",
    // "Speex", "Theora"), "" when it is none of them.
    const char* codec() const;
    // The first stream's first two packets (identification and comment headers of Vorbis);
    // empty unless the packet was read whole from pages in their order.
    const std::string& firstPacket() const { return packets_[0]; }
    const std::string& secondPacket() const { return packets_[1]; }
    // The last granule position the first stream states, -1 when none.
    int64_t lastGranule() const { return lastGranule_; }

    bool damaged() const { return badChecksums_ || missingPages_ || skippedBytes_ || cutShort_; }
    // Bytes before the first page or after the last, which are no damage (another program's
    // tag, say): the rewrite leaves them out, as it always has.
    uint64_t extraBytes() const { return extraBytes_; }
    // The damage in words ("2 pages with checksum errors, 3 pages missing"); "" when none.
    CString damageText() const;
    const CString& error() const { return error_; }

private:
    struct PageHeader;
    // The page at offset, or at the next capture pattern after it (the bytes between
    // counted as skipped); offset moves past it. 0 at the end, -1 when reading failed.
    int readPage(platform::FileView& file, uint64_t& offset, PageHeader& page, std::string& body);
    // Moves offset to the next capture pattern, counting the bytes passed: 1, 0 when there
    // is none, -1 when reading failed.
    int findPattern(platform::FileView& file, uint64_t& offset);
    // True when the page is the next of its stream; counts the pages missing before it.
    bool followsItsStream(const PageHeader& page);
    void takePackets(const PageHeader& page, const std::string& body, bool afterGap);

    std::string packets_[2];
    std::string partial_;  // the packet being assembled from the first stream's pages
    int packetCount_ = 0;  // header packets of the first stream taken; 2 once no more are
    bool haveSerial_ = false;
    uint32_t serial_ = 0;
    int64_t lastGranule_ = -1;
    // The page number each stream seen should have next, by serial number.
    std::map<uint32_t, uint32_t> nextPage_;
    unsigned pages_ = 0;
    unsigned badChecksums_ = 0;
    unsigned missingPages_ = 0;
    uint64_t skippedBytes_ = 0;  // between two pages
    uint64_t pendingBytes_ = 0;  // passed since the last page
    uint64_t extraBytes_ = 0;    // before the first page or after the last
    bool cutShort_ = false;
    std::string window_;  // the search's reading buffer
    CString error_;
};
