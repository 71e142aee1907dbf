#include "JVTag/OggHeaders.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "JVTag/OggPages.h"
#include "JVTag/VorbisSetupMemo.h"
#include "platform/FileView.h"

namespace {

// How far libvorbisfile looks for a link's next header page, and the step of its search
// back from the end.
constexpr uint64_t kChunk = 65536;
constexpr uint64_t kNoLimit = UINT64_MAX;
// More links than this are read by libvorbisfile.
constexpr size_t kMaxLinks = 64;

// Packets of one logical stream joined from its pages in order; each packet is kept up to
// `keep` bytes. A page that does not follow the last (another stream, a gap in the page
// numbers, a continuation that does not match) is refused.
class PacketJoiner {
public:
    explicit PacketJoiner(uint32_t serial) : serial_(serial) {}

    bool add(const OggPages::Page& page, size_t keep, std::vector<std::string>& packets) {
        if (page.serial != serial_ || page.version != 0 || page.continued() != pending_ ||
            (started_ && page.sequence != sequence_ + 1) || (started_ && page.firstOfStream()))
            return false;
        started_ = true;
        sequence_ = page.sequence;
        const unsigned char* at = page.body;
        for (unsigned i = 0; i < page.segments; ++i) {
            const unsigned n = page.lacing[i];
            if (partial_.size() < keep)
                partial_.append(reinterpret_cast<const char*>(at),
                                std::min<size_t>(n, keep - partial_.size()));
            at += n;
            pending_ = n == 255;
            if (!pending_) {
                packets.push_back(std::move(partial_));
                partial_.clear();
            }
        }
        return true;
    }
    bool pending() const { return pending_; }

private:
    uint32_t serial_;
    uint32_t sequence_ = 0;
    bool started_ = false;
    bool pending_ = false;
    std::string partial_;
};

// The header packets of a link handed to libvorbis, into the info and comments given.
struct HeaderState {
    HeaderState(vorbis_info& i, vorbis_comment& c) : info(i), comments(c) {}
    vorbis_info& info;
    vorbis_comment& comments;

    bool take(const std::string& packet, long number) {
        ogg_packet p{};
        p.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packet.data()));
        p.bytes = static_cast<long>(packet.size());
        p.b_o_s = number == 0;
        p.packetno = number;
        if (number == 0 && !vorbis_synthesis_idheader(&p))
            return false;
        return vorbis_synthesis_headerin(&info, &comments, &p) == 0;
    }
};

struct Link {
    uint32_t serial = 0;
    long rate = 0;
    uint64_t headersEnd = 0;     // where the audio pages begin
    uint64_t firstAudioEnd = 0;  // past the first page stating a granule position
    int64_t startOffset = 0;     // the samples before the first audio page's packets
    int64_t lastGranule = -1;
};

// Where a link's samples start, as libvorbisfile counts it: the granule position of the
// first page that states one, less the samples of the audio packets up to it by their block
// sizes.
int64_t startOffset(const std::vector<std::string>& packets, int64_t granule,
                    const VorbisSetupMemo::Sizes& sizes) {
    int64_t samples = 0;
    long last = -1;
    for (const std::string& packet : packets) {
        const long block = packet.empty() ? -1 : sizes[static_cast<unsigned char>(packet[0])];
        if (block < 0)
            continue;
        if (last != -1)
            samples += (last + block) >> 2;
        last = block;
    }
    return std::max<int64_t>(granule - samples, 0);
}

// The link whose first page is at `at`: its headers into `headers`, and where its samples
// start, as libvorbisfile counts them from the block sizes of the first audio page.
bool readLink(OggPages& pages, uint64_t at, HeaderState& headers, Link& link) {
    OggPages::Page page;
    if (pages.find(at, at + kChunk, page) != OggPages::kFound || page.offset != at ||
        !page.firstOfStream())
        return false;
    link.serial = page.serial;
    PacketJoiner joiner(page.serial);
    std::vector<std::string> packets;
    if (!joiner.add(page, SIZE_MAX, packets) || packets.empty() || !headers.take(packets[0], 0))
        return false;
    while (packets.size() < 3) {
        const uint64_t next = page.end();
        if (pages.find(next, next + kChunk, page) != OggPages::kFound || page.offset != next ||
            !joiner.add(page, SIZE_MAX, packets))
            return false;
    }
    // The setup header ends its page; audio sharing the page would count in the start.
    if (packets.size() != 3 || joiner.pending() || !headers.take(packets[1], 1))
        return false;
    // Headers libvorbis took before for another file are not unpacked again.
    VorbisSetupMemo::Sizes sizes;
    VorbisSetupMemo& memo = VorbisSetupMemo::shared();
    if (!memo.find(packets[0], packets[2], sizes)) {
        if (!headers.take(packets[2], 2))
            return false;
        memo.remember(packets[0], packets[2], headers.info, sizes);
    }
    link.rate = headers.info.rate;
    link.headersEnd = page.end();

    // The audio packets up to the first page that states a granule position, by their
    // first byte.
    packets.clear();
    size_t before = 0;
    do {
        const uint64_t next = page.end();
        before = packets.size();
        if (pages.find(next, kNoLimit, page) != OggPages::kFound || page.offset != next ||
            !joiner.add(page, 1, packets))
            return false;
    } while (page.granule == -1);
    // A position past the signed range is no position vorbisfile counts with. A page that
    // states a position but ends no packet would make vorbisfile's first seek look on for
    // one, into the next link, whose comments it would then give.
    if (page.granule < 0 || packets.size() == before)
        return false;
    link.firstAudioEnd = page.end();

    link.startOffset = startOffset(packets, page.granule, sizes);
    return true;
}

// libvorbisfile's search back from `from` for the last page, preferring the last of stream
// `serial` unless a page of another stream than `linkSerial` follows it: `serial` and
// `granule` become those of the page found, `at` its offset. False where libvorbisfile
// would search on without end, or reading fails.
bool previousPage(OggPages& pages, uint64_t from, uint32_t linkSerial, uint32_t& serial,
                  int64_t& granule, uint64_t& at) {
    const uint64_t end = from;
    uint64_t begin = from;
    bool found = false, preferred = false;
    uint32_t lastSerial = 0;
    int64_t lastGranule = -1;
    uint64_t lastAt = 0, preferredAt = 0;
    while (!found) {
        if (begin == 0)
            return false;
        begin = begin > kChunk ? begin - kChunk : 0;
        for (uint64_t position = begin; position < end;) {
            OggPages::Page page;
            const OggPages::Found result = pages.find(position, end, page);
            if (result == OggPages::kReadFailed)
                return false;
            if (result == OggPages::kNone)
                break;
            found = true;
            lastSerial = page.serial;
            lastGranule = page.granule;
            lastAt = page.offset;
            if (page.serial == serial) {
                preferred = true;
                preferredAt = page.offset;
                granule = page.granule;
            }
            if (page.serial != linkSerial)
                preferred = false;
            position = page.end();
        }
    }
    if (preferred) {
        at = preferredAt;
        return true;
    }
    serial = lastSerial;
    granule = lastGranule;
    at = lastAt;
    return true;
}

// Where the link of stream `serial` searched up to `searched` ends: the first page of
// another stream, found by libvorbisfile's bisection down to its chunk size.
bool linkEnd(OggPages& pages, uint64_t searched, uint64_t end, uint32_t serial, uint64_t& next) {
    uint64_t endSearched = end;
    next = end;
    while (searched < endSearched) {
        const uint64_t bisect =
            endSearched - searched < kChunk ? searched : (searched + endSearched) / 2;
        OggPages::Page page;
        const OggPages::Found result = pages.find(bisect, kNoLimit, page);
        if (result == OggPages::kReadFailed)
            return false;
        if (result == OggPages::kNone || page.serial != serial) {
            endSearched = bisect;
            if (result == OggPages::kFound)
                next = page.offset;
        } else {
            searched = page.end();
        }
    }
    return true;
}

// The last granule position of the link of stream `serial` that ends at `next`.
bool linkGranule(OggPages& pages, uint64_t next, uint32_t serial, int64_t& granule) {
    granule = -1;
    uint64_t searched = next;
    uint32_t found = serial + 1;
    while (found != serial) {
        found = serial;
        if (!previousPage(pages, searched, serial, found, granule, searched))
            return false;
    }
    return true;
}

// What is wrong with the file's end, the last whole page being at or after `last`: a page
// begun after it that the file cuts short (or whose checksum fails), or a stream without its
// end. Other bytes after the last page (another program's tag) are no damage.
const char* endDamage(platform::FileView& file, OggPages& pages, uint64_t last) {
    OggPages::Page page, next;
    if (pages.find(last, kNoLimit, page) != OggPages::kFound)
        return nullptr;
    while (pages.find(page.end(), kNoLimit, next) == OggPages::kFound) page = next;
    std::string tail(static_cast<size_t>(std::min<uint64_t>(pages.size() - page.end(), kChunk)),
                     '\0');
    if (!tail.empty() &&
        file.readAt(page.end(), tail.data(), tail.size()) == static_cast<ssize_t>(tail.size()) &&
        tail.find("OggS") != std::string::npos) {
        return "pages after its last whole page are cut short or fail their checksums";
    }
    return (page.flags & 4) ? nullptr : "its last page does not end the stream";
}

}  // namespace

OggHeaders::OggHeaders() {
    vorbis_info_init(&info_);
    vorbis_comment_init(&comments_);
}

OggHeaders::~OggHeaders() {
    vorbis_comment_clear(&comments_);
    vorbis_info_clear(&info_);
}

bool OggHeaders::read(platform::FileView& file) {
    OggPages pages(file);
    std::vector<Link> links(1);
    HeaderState first(info_, comments_);
    if (!readLink(pages, 0, first, links[0]))
        return false;

    uint32_t endSerial = links[0].serial;
    int64_t endGranule = -1;
    uint64_t end = 0;
    if (!previousPage(pages, pages.size(), links[0].serial, endSerial, endGranule, end))
        return false;
    uint64_t searched = links[0].headersEnd;
    while (links.back().serial != endSerial) {
        uint64_t next = 0;
        if (links.size() >= kMaxLinks ||
            !linkEnd(pages, searched, end, links.back().serial, next) ||
            !linkGranule(pages, next, links.back().serial, links.back().lastGranule))
            return false;
        vorbis_info info;
        vorbis_comment comments;
        vorbis_info_init(&info);
        vorbis_comment_init(&comments);
        HeaderState headers(info, comments);
        Link link;
        const bool read = readLink(pages, next, headers, link);
        vorbis_comment_clear(&comments);
        vorbis_info_clear(&info);
        if (!read)
            return false;
        searched = link.firstAudioEnd;
        links.push_back(link);
    }
    links.back().lastGranule = endGranule;
    damage_ = endDamage(file, pages, end);

    // Summed link by link in seconds, as ov_time_total sums them. A link's last position
    // may be -1 (the file ends inside a packet), never another negative one.
    seconds_ = 0;
    for (const Link& link : links) {
        if (link.lastGranule < -1)
            return false;
        const int64_t samples = std::max<int64_t>(link.lastGranule - link.startOffset, 0);
        seconds_ += static_cast<double>(samples) / link.rate;
    }
    return true;
}
