/*
 * Reads the bytes of an ID3v2.2, 2.3 or 2.4 tag into a list of frames and writes such a list back
 * as a tag. parse() checks the header, steps over an extended header and walks the frames up to
 * the padding, leaving the version and header flags in members for the caller. Frame contents come
 * out as stored, apart from the tag-wide unsynchronisation of 2.2 and 2.3; resync() and
 * decompress() are there for callers that must undo more. A failed parse leaves no frames, only a
 * reason.
 */
#include "JVTag/Id3v2Frames.h"

#include <zlib.h>

namespace {

// The caller must make sure that count bytes, at most four, follow pos.
uint32_t bigEndian(std::string_view bytes, size_t pos, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[pos + static_cast<size_t>(i)]);
    return value;
}

// A syncsafe number: four bytes of seven bits each; false when a high bit is set.
bool syncsafe(std::string_view bytes, size_t pos, uint32_t& value) {
    value = 0;
    for (size_t i = 0; i < 4; ++i) {
        const auto b = static_cast<unsigned char>(bytes[pos + i]);
        if (b & 0x80)
            return false;
        // Each byte adds seven bits: 00 00 02 01 is 2 * 128 + 1 = 257.
        value = (value << 7) | b;
    }
    return true;
}

// Frames larger than this when inflated are refused rather than allocated.
constexpr size_t kMaxInflated = 64u << 20;

bool validId(std::string_view id) {
    for (char c : id) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// A number below 2^28 spread over four bytes of seven bits each.
uint32_t syncsafeValue(uint32_t value) {
    // Each group of seven bits moves up by one place more than the group below it: 257 (0x0101)
    // becomes 0x0201, the reverse of syncsafe().
    return (value & 0x7F) | ((value << 1) & 0x7F00) | ((value << 2) & 0x7F0000) |
           ((value << 3) & 0x7F000000);
}

void appendBigEndian(std::string& out, uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

bool Id3v2Frames::fail(const CString& reason) {
    error_ = reason;
    frames.clear();
    return false;
}

// Needs the ten bytes of a tag header and gives the length of the whole tag, header included. 0
// means that no tag of a known version starts here.
uint64_t Id3v2Frames::tagSize(const uint8_t* header) {
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3' || header[3] < 2 ||
        header[3] > 4) {
        return 0;
    }
    uint32_t size = 0;
    if (!syncsafe(std::string_view(reinterpret_cast<const char*>(header), kHeaderSize), 6, size))
        return 0;
    // The size field of a 2.4 tag does not count the footer, which is as long as the header.
    const bool footer = header[3] == 4 && (header[5] & 0x10);
    return kHeaderSize + size + (footer ? kHeaderSize : 0);
}

std::string Id3v2Frames::resync(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && i + 1 < bytes.size() &&
            bytes[i + 1] == 0) {
            // Skips just the one zero that was inserted after FF, so FF 00 00 gives FF 00. An FF
            // at the very end stays as it is.
            ++i;
        }
    }
    return out;
}

bool Id3v2Frames::decompress(std::string_view data, uint32_t size, std::string& out) {
    // Inflated in steps, so that a size claimed by damaged data is never allocated.
    out.clear();
    // With a known size, output beyond it is already an error; without one the general limit
    // holds.
    const size_t limit = size ? size : kMaxInflated;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        rc = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - stream.avail_out;
        // Stops on a zlib error, on output beyond the limit, and on a stream that ends early,
        // where no input is left and nothing more comes out. out never exceeds limit, so the
        // subtraction cannot wrap.
        if ((rc != Z_OK && rc != Z_STREAM_END) || produced > limit - out.size() ||
            (rc == Z_OK && produced == 0 && stream.avail_in == 0)) {
            rc = Z_DATA_ERROR;
            break;
        }
        out.append(chunk, produced);
    }
    // The loop leaves by break and not by return, so zlib's state is released on failure too.
    inflateEnd(&stream);
    return rc == Z_STREAM_END && (size == 0 || out.size() == size);
}

// Tells whether pos is a believable place for a frame to end: the exact end of the body, a zero
// byte of padding, or another identifier with room for its header.
bool Id3v2Frames::frameStartsAt(std::string_view body, size_t pos) const {
    if (pos == body.size())
        return true;
    if (pos > body.size() || body.size() - pos < kHeaderSize)
        return false;
    return body[pos] == 0 || validId(body.substr(pos, 4));
}

// Some programs write plain sizes into 2.4 tags, so the size that leads to a believable next frame
// is taken. For 00 00 01 00 the syncsafe reading is 128 and the plain one 256: 128 is tried first,
// then 256, and if neither fits 128 stands. Below 128 both readings agree, and a byte with its
// high bit set can only be plain.
uint32_t Id3v2Frames::frameSize24(std::string_view body, size_t pos) const {
    const uint32_t plain = bigEndian(body, pos + 4, 4);
    uint32_t safe = 0;
    if (!syncsafe(body, pos + 4, safe))
        return plain;
    if (safe == plain || frameStartsAt(body, pos + kHeaderSize + safe))
        return safe;
    return frameStartsAt(body, pos + kHeaderSize + plain) ? plain : safe;
}

bool Id3v2Frames::parse(std::string_view tag) {
    frames.clear();
    error_.Empty();
    if (tag.size() < kHeaderSize || tag.substr(0, 3) != "ID3")
        return fail("no ID3v2 header");
    major = static_cast<unsigned char>(tag[3]);
    headerFlags = static_cast<uint8_t>(tag[5]);
    if (major < 2 || major > 4) {
        CString reason;
        reason.Format("ID3v2.%d tags are not supported", major);
        return fail(reason);
    }
    uint32_t size = 0;
    if (!syncsafe(tag, 6, size))
        return fail("the ID3v2 header is damaged");
    // Compared by subtraction, which cannot wrap because the header's length was checked above.
    // Bytes after the tag are ignored.
    if (size > tag.size() - kHeaderSize)
        return fail("the ID3v2 tag is cut short");
    std::string body(tag.substr(kHeaderSize, size));
    if (major == 2 && (headerFlags & 0x40))
        return fail("compressed ID3v2.2 tags are not supported");
    if (major < 4 && (headerFlags & 0x80))
        body = resync(body);

    // Some taggers set the extended-header flag without writing one: where a frame begins
    // instead (an extended header's size never reads as a frame identifier), the flag is
    // passed over, as mutagen and TagLib pass it over.
    const bool extendedHeader =
        (headerFlags & 0x40) && !(body.size() >= 4 && validId(body.substr(0, 4)));
    size_t pos = 0;
    if (major == 3 && extendedHeader) {
        // The 2.3 size does not count its own four bytes, hence the 4 added below; the 2.4 size
        // counts the whole extended header.
        if (body.size() < 4 || bigEndian(body, 0, 4) > body.size() - 4)
            return fail("the extended header runs past the end of the tag");
        pos = 4 + bigEndian(body, 0, 4);
    } else if (major == 4 && extendedHeader) {
        uint32_t extended = 0;
        if (body.size() < 6 || !syncsafe(body, 0, extended) || extended < 6 ||
            extended > body.size()) {
            return fail("the extended header is damaged");
        }
        pos = extended;
    }

    const size_t idLength = major == 2 ? 3 : 4;
    const size_t headerLength = major == 2 ? 6 : kHeaderSize;
    // pos never passes the end of the body: the checks above and the size check in the loop ensure
    // it, and the unsigned subtraction relies on it.
    while (body.size() - pos >= headerLength) {
        if (body[pos] == 0)
            break;  // padding
        const std::string id = body.substr(pos, idLength);
        if (!validId(id))
            break;  // what follows is no frame: taken as padding
        uint32_t frameSize = 0;
        uint16_t flags = 0;
        if (major == 2) {
            frameSize = bigEndian(body, pos + 3, 3);
        } else {
            frameSize = major == 3 ? bigEndian(body, pos + 4, 4) : frameSize24(body, pos);
            flags = static_cast<uint16_t>(bigEndian(body, pos + 8, 2));
        }
        if (frameSize > body.size() - pos - headerLength)
            return fail(CString("frame ") + id.c_str() + " runs past the end of the tag");
        // A frame without contents holds nothing to read or keep; the frames around it are
        // sound, so it is left out rather than costing the whole tag.
        if (frameSize > 0)
            frames.push_back({id, flags, body.substr(pos + headerLength, frameSize)});
        pos += headerLength + frameSize;
    }
    return true;
}

std::string Id3v2Frames::build(int major, const std::vector<Frame>& frames, size_t padding) {
    std::string body;
    for (const Frame& frame : frames) {
        body += frame.id;
        const auto size = static_cast<uint32_t>(frame.data.size());
        if (major == 2) {
            appendBigEndian(body, size, 3);
        } else {
            appendBigEndian(body, major == 4 ? syncsafeValue(size) : size, 4);
            appendBigEndian(body, frame.flags, 2);
        }
        body += frame.data;
    }
    body.append(padding, '\0');
    std::string tag = "ID3";
    tag += static_cast<char>(major);
    // Revision and header flags are both zero: the tag has no extended header or footer and is not
    // unsynchronised.
    tag += '\0';
    tag += '\0';
    const auto size = static_cast<uint32_t>(body.size());
    // The tag size is syncsafe in all versions and includes the padding but not the header: a body
    // of 300 bytes gives 00 00 02 2C, as 2 * 128 + 44 = 300.
    for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>((size >> shift) & 0x7F);
    return tag + body;
}
