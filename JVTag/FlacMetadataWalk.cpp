/*
 * Walks the metadata blocks from the marker to the block flagged last, driving one Cursor through
 * the file. Comment, picture and cue sheet blocks are parsed by their own inner lengths, not the
 * stated one, and the difference between the two decides where the next block is looked for and
 * what goes into the unsound text. Outright failures end the walk with error_ set; lesser
 * disagreements are only noted and the walk goes on. The audio start is known, and checked, only
 * once the last block has been passed.
 */
#include "JVTag/FlacMetadataWalk.h"

#include <cstring>

#include "platform/FileView.h"

namespace {

constexpr unsigned kStreamInfo = 0;
constexpr unsigned kApplication = 2;
constexpr unsigned kSeekTable = 3;
constexpr unsigned kVorbisComment = 4;
constexpr unsigned kCueSheet = 5;
constexpr unsigned kPicture = 6;
constexpr unsigned kInvalidType = 127;
constexpr uint32_t kStreamInfoLength = 34;
// Far more comments than any tagger writes; a block that claims more is refused before each
// one costs a string.
constexpr uint32_t kMaxComments = 100000;
// A block's length field holds 24 bits; content running past that much is no mended block but
// garbage, and is never read into memory.
constexpr uint64_t kMaxBlockContent = (1u << 24) - 1;
constexpr uint32_t kSeekPointLength = 18;
// A cue sheet's fixed part (catalogue number, lead-in, flags, track count), a track's fixed
// part (offset, number, ISRC, flags, index count) and an index point.
constexpr uint64_t kCueSheetHead = 128 + 8 + 259 + 1;
constexpr uint64_t kCueTrackHead = 8 + 1 + 12 + 14 + 1;
constexpr uint64_t kCueIndex = 12;

const char* blockName(unsigned type) {
    switch (type) {
        case kVorbisComment:
            return "comment";
        case kPicture:
            return "picture";
        case kCueSheet:
            return "cue sheet";
        case kSeekTable:
            return "seek table";
        default:
            return "application";
    }
}

}  // namespace

// A reading position in the file; every read must lie wholly inside it.
class FlacMetadataWalk::Cursor {
public:
    Cursor(platform::FileView& file, uint64_t offset) : file_(file), offset_(offset) {}

    uint64_t offset() const { return offset_; }
    void moveTo(uint64_t offset) { offset_ = offset; }
    // Reads end at the file's end, or at end when it is set.
    void endAt(uint64_t end) { end_ = end; }
    // Zero when the position lies past the end, which moveTo allows, so the subtraction cannot
    // wrap.
    uint64_t left() const {
        const uint64_t end = end_ < file_.size() ? end_ : file_.size();
        return offset_ < end ? end - offset_ : 0;
    }

    // The position moves only after a full read; a short read or a read error leaves it where it
    // was.
    bool bytes(void* out, uint64_t n) {
        if (n > left())
            return false;
        const ssize_t got = file_.readAt(offset_, out, static_cast<size_t>(n));
        if (got < 0 || static_cast<uint64_t>(got) != n)
            return false;
        offset_ += n;
        return true;
    }
    // The length is checked before the string grows, so a claim of 4 GB in a small file fails
    // without the allocation.
    bool text(std::string& out, uint64_t n) {
        if (n > left())
            return false;
        out.resize(static_cast<size_t>(n));
        return bytes(out.data(), n);
    }
    bool skip(uint64_t n) {
        if (n > left())
            return false;
        offset_ += n;
        return true;
    }
    bool byte(unsigned char& value) { return bytes(&value, 1); }
    bool little32(uint32_t& value) {
        unsigned char b[4];
        if (!bytes(b, 4))
            return false;
        // The top byte is widened to unsigned first, as a shift of 24 could otherwise reach the
        // sign bit of an int.
        value = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
        return true;
    }
    bool big32(uint32_t& value) {
        unsigned char b[4];
        if (!bytes(b, 4))
            return false;
        value = static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
        return true;
    }

private:
    platform::FileView& file_;
    uint64_t offset_;
    uint64_t end_ = UINT64_MAX;
};

// Records the text in both lists, so a mended file is also an unsound one.
void FlacMetadataWalk::noteMended(const char* block, uint32_t stated, uint64_t held) {
    CString text;
    text.Format("the %s block states %u bytes but holds %llu", block, stated,
                static_cast<unsigned long long>(held));
    if (!mended_.IsEmpty())
        mended_ += ", ";
    mended_ += text;
    noteUnsound(text);
}

void FlacMetadataWalk::noteUnsound(const CString& what) {
    if (!unsound_.IsEmpty())
        unsound_ += ", ";
    unsound_ += what;
}

// For types the walk does not parse, held says nothing about the content, so a seek table or
// application block is judged by its stated length alone. For parsed types a difference counts in
// either direction, but a comment or picture block longer than stated goes to noteMended instead
// and does not get here.
void FlacMetadataWalk::checkLength(unsigned type, uint32_t stated, uint64_t held) {
    CString text;
    const bool parsed = type == kVorbisComment || type == kPicture || type == kCueSheet;
    if (parsed && held != stated) {
        text.Format("the %s block states %u bytes but holds %llu", blockName(type), stated,
                    static_cast<unsigned long long>(held));
    } else if (type == kSeekTable && stated % kSeekPointLength != 0) {
        // A length of 40, for instance, leaves 4 bytes after two points of 18.
        text.Format("the seek table states %u bytes, no whole number of seek points", stated);
    } else if (type == kApplication && stated < 4) {
        text.Format("the application block states %u bytes, too few for its identifier", stated);
    }
    if (!text.IsEmpty())
        noteUnsound(text);
}

void FlacMetadataWalk::checkAudioStart(platform::FileView& file) {
    unsigned char sync[2];
    // Two bytes must match: 0xFF, then 0xF8 or 0xF9, since the mask drops the lowest bit. A single
    // leftover byte or a read error is noted as unsound but does not fail the walk.
    const ssize_t got = file.readAt(audioStart_, sync, sizeof sync);
    // A stream of no samples ends with its metadata.
    if (got == 0 || (got == 2 && sync[0] == 0xFF && (sync[1] & 0xFE) == 0xF8))
        return;
    CString text;
    text.Format("no audio frame begins where the last block ends (byte %llu)",
                static_cast<unsigned long long>(audioStart_));
    noteUnsound(text);
}

bool FlacMetadataWalk::readCueSheet(Cursor& at) {
    unsigned char tracks = 0;
    // The track count is the last of the 396 fixed bytes, so 395 are skipped before it is read.
    // Each track works the same way: 35 bytes skipped, one read as the index count, then 12 bytes
    // passed for each index.
    if (!at.skip(kCueSheetHead - 1) || !at.byte(tracks))
        return false;
    for (unsigned i = 0; i < tracks; ++i) {
        unsigned char indices = 0;
        if (!at.skip(kCueTrackHead - 1) || !at.byte(indices) || !at.skip(indices * kCueIndex))
            return false;
    }
    return true;
}

// Lengths here are little-endian, unlike those of the block headers and pictures. Entries gather
// in a local list, so a block that fails halfway leaves comments_ untouched.
bool FlacMetadataWalk::readComments(Cursor& at) {
    uint32_t length = 0, count = 0;
    std::string vendor;
    if (!at.little32(length) || !at.text(vendor, length) || !at.little32(count) ||
        count > kMaxComments) {
        return false;
    }
    std::vector<std::string> entries;
    for (uint32_t i = 0; i < count; ++i) {
        std::string entry;
        if (!at.little32(length) || !at.text(entry, length))
            return false;
        entries.push_back(std::move(entry));
    }
    // Later comment blocks are still parsed in full, because their end must be found, but their
    // entries are dropped.
    if (!hasComments_) {
        hasComments_ = true;
        comments_ = std::move(entries);
    }
    return true;
}

// Every field is read in stored order, including the colour count that is not kept, since the
// cursor must stop exactly at the content's end for held to be right.
bool FlacMetadataWalk::readPicture(Cursor& at) {
    Picture picture;
    uint32_t length = 0, colours = 0;
    if (!at.big32(picture.type) || !at.big32(length) || !at.text(picture.mime, length) ||
        !at.big32(length) || !at.text(picture.description, length) || !at.big32(picture.width) ||
        !at.big32(picture.height) || !at.big32(picture.depth) || !at.big32(colours) ||
        !at.big32(length) || !at.text(picture.data, length)) {
        return false;
    }
    pictures_.push_back(std::move(picture));
    return true;
}

// Results are added to what the object already holds, so each file takes a fresh object.
bool FlacMetadataWalk::read(platform::FileView& file) {
    Cursor at(file, 0);
    unsigned char head[10];
    // An ID3v2 tag before the stream is passed over, as libFLAC does.
    if (at.bytes(head, 10) && std::memcmp(head, "ID3", 3) == 0) {
        // The tag size has 7 bits in each of four bytes: 00 00 02 01 is 2 * 128 + 1 = 257. The
        // stream then starts at 267, or at 277 when the flag for a 10-byte footer is set.
        const uint64_t size = (head[6] & 0x7Fu) << 21 | (head[7] & 0x7Fu) << 14 |
                              (head[8] & 0x7Fu) << 7 | (head[9] & 0x7Fu);
        at.moveTo(10 + size + ((head[5] & 0x10) ? 10 : 0));
    } else {
        // Also taken when the file has fewer than 10 bytes; the marker check below then decides.
        at.moveTo(0);
    }
    char marker[4];
    if (!at.bytes(marker, 4) || std::memcmp(marker, "fLaC", 4) != 0) {
        error_ = "not a FLAC file";
        return false;
    }
    for (bool last = false; !last;) {
        unsigned char header[4];
        if (!at.bytes(header, 4)) {
            error_ = "the metadata is cut short";
            return false;
        }
        last = header[0] & 0x80;
        const unsigned type = header[0] & 0x7F;
        const uint32_t stated = static_cast<uint32_t>(header[1]) << 16 | header[2] << 8 | header[3];
        const uint64_t start = at.offset();
        // Neither case can be mended, so the walk stops before any content is read.
        if (type == kInvalidType || (type == kStreamInfo && stated != kStreamInfoLength)) {
            if (type == kInvalidType)
                error_.Format("a block of the invalid type 127 at byte %llu",
                              static_cast<unsigned long long>(start - 4));
            else
                error_.Format("a stream information block states %u bytes, not 34", stated);
            return false;
        }
        bool whole = true;
        // The limit is the largest length a block can have, not the stated one, so a parser may
        // run past a length that is too short. It is lifted again before the next header is read.
        at.endAt(start + kMaxBlockContent);
        if (type == kStreamInfo && !haveStreamInfo_) {
            unsigned char info[kStreamInfoLength] = {};
            whole = at.bytes(info, sizeof info);
            // The rate is 20 bits across three bytes: 0A C4 42 gives 0x0AC44, which is 44100. The
            // low half of the third byte belongs to other fields.
            sampleRate_ = static_cast<unsigned>(info[10]) << 12 | info[11] << 4 | info[12] >> 4;
            totalSamples_ = static_cast<uint64_t>(info[13] & 0x0F) << 32 |
                            static_cast<uint64_t>(info[14]) << 24 | info[15] << 16 | info[16] << 8 |
                            info[17];
            haveStreamInfo_ = whole;
        } else if (type == kVorbisComment) {
            whole = readComments(at);
        } else if (type == kPicture) {
            whole = readPicture(at);
        } else if (type == kCueSheet) {
            whole = readCueSheet(at);
        }
        at.endAt(UINT64_MAX);
        if (!whole) {
            error_ = "a block runs past the end of the file or its largest size";
            return false;
        }
        // A comment or picture block whose content runs past its stated length ends where
        // the content does; every other block ends where it states.
        const uint64_t held = at.offset() - start;
        // The cursor stays where the content ended: a comment block stating 40 bytes but holding
        // 52 has the next header read at start + 52.
        if ((type == kVorbisComment || type == kPicture) && held > stated) {
            noteMended(blockName(type), stated, held);
        } else {
            checkLength(type, stated, held);
            // Moves forward over unread content, or back when a cue sheet ran past its stated
            // length.
            at.moveTo(start + stated);
            // Needed because moveTo checks nothing: without it a file cut inside its last block
            // would pass. A block ending exactly at the file's end is accepted.
            if (start + stated > file.size()) {
                error_ = "the metadata is cut short";
                return false;
            }
        }
    }
    if (!haveStreamInfo_) {
        error_ = "no stream information";
        return false;
    }
    audioStart_ = at.offset();
    checkAudioStart(file);
    return true;
}
