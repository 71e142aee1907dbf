/*
 * Turns a picture specification from the command line into a libFLAC PICTURE block, and reads size
 * and colour details out of PNG, JPEG and GIF data. load_picture_block splits the text, fills the
 * block field by field, and either stores a URL or loads the file. When the dimensions given are
 * incomplete it calls sniff_picture_format, which picks a parser by MIME type through
 * sniff_picture_data. The parsers check lengths before reading, as the data may be cut short or
 * malformed. Failures in load_picture_block go through fail, which deletes the unfinished block.
 */
#include "JVTag/flacedit/FlacPictureArgs.h"

#include <FLAC/metadata.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "JVTag/flacedit/FlacReplayGain.h"
#include "platform/FileOpen.h"

namespace {

// No picture file larger than the block's 24-bit length field can hold fits in a FLAC file.
constexpr long long kMaxPictureFile = (1 << 24) - 1;

// Widening to unsigned 32 bits comes before the shift; a plain byte would become a signed int,
// which 0x80 shifted by 24 does not fit.
FLAC__uint32 be32(const FLAC__byte* p) {
    return (FLAC__uint32{p[0]} << 24) | (FLAC__uint32{p[1]} << 16) | (FLAC__uint32{p[2]} << 8) |
           p[3];
}

FLAC__uint32 be16(const FLAC__byte* p) {
    return (FLAC__uint32{p[0]} << 8) | p[1];
}

// Walks the chunks until IHDR gives the dimensions and, for palette images, goes on to PLTE for
// the colour count. The result may be half filled when this returns false, so use it only on true.
bool sniffPng(const FLAC__byte* data, size_t length, PictureFormat* f) {
    static const FLAC__byte signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (length < 8 || std::memcmp(data, signature, 8) != 0)
        return false;
    size_t pos = 8;
    bool needPalette = false;
    // pos never passes length, so the subtraction can't wrap, and more than 12 bytes left keeps
    // the next one from wrapping too. An empty chunk at the very end, such as IEND, is not
    // examined.
    while (length - pos > 12) {
        const FLAC__uint32 chunkLength = be32(data + pos);
        const FLAC__byte* type = data + pos + 4;
        // Chunk header (8) and CRC (4) around the chunk's data must fit.
        if (chunkLength > length - pos - 12)
            break;
        const FLAC__byte* body = data + pos + 8;
        if (std::memcmp(type, "IHDR", 4) == 0 && chunkLength == 13) {
            f->width = be32(body);
            f->height = be32(body + 4);
            const unsigned bitDepth = body[8];
            f->colors = 0;
            // The colour type decides the samples per pixel: 8 bits with type 2 (RGB) give 24,
            // with type 6 (RGB and alpha) 32.
            switch (body[9]) {
                case 0:
                    f->depth = bitDepth;
                    break;
                case 2:
                    f->depth = bitDepth * 3;
                    break;
                case 4:
                    f->depth = bitDepth * 2;
                    break;
                case 6:
                    f->depth = bitDepth * 4;
                    break;
                // Palette entries are RGB triples of 8 bits, so the depth is 24 whatever the index
                // width.
                case 3:
                    f->depth = 24;
                    needPalette = true;
                    break;
                default:
                    f->depth = 0;
                    break;
            }
            if (!needPalette)
                return true;
        } else if (needPalette && std::memcmp(type, "PLTE", 4) == 0) {
            // Three bytes per entry: a 768-byte palette has 256 colours.
            f->colors = chunkLength / 3;
            return true;
        }
        pos += 12 + static_cast<size_t>(chunkLength);
    }
    return false;
}

// The gaps in the range are deliberate: 0xC4, 0xC8 and 0xCC are not frame headers.
bool isStartOfFrame(FLAC__byte marker) {
    switch (marker) {
        case 0xC0:
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0xC5:
        case 0xC6:
        case 0xC7:
        case 0xC9:
        case 0xCA:
        case 0xCB:
        case 0xCD:
        case 0xCE:
        case 0xCF:
            return true;
        default:
            return false;
    }
}

// Hops from marker to marker until a frame header turns up. Scan data or the end of the image
// arriving first means failure.
bool sniffJpeg(const FLAC__byte* data, size_t length, PictureFormat* f) {
    if (length < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    size_t pos = 2;
    while (true) {
        while (pos < length && data[pos] != 0xFF) pos++;
        while (pos < length && data[pos] == 0xFF) pos++;
        if (pos >= length)
            return false;
        const FLAC__byte marker = data[pos++];
        if (marker == 0xDA || marker == 0xD9)
            return false;
        if (length - pos < 2)
            return false;
        // The segment length counts its own two bytes, so less than 2 is invalid. The upper check
        // keeps pos within the data when the segment is skipped.
        const FLAC__uint32 segment = be16(data + pos);
        if (segment < 2 || segment > length - pos)
            return false;
        if (isStartOfFrame(marker)) {
            // Two length bytes and the six read below (precision, height, width, component count)
            // need at least 8.
            if (segment <= 7)
                return false;
            const FLAC__byte* body = data + pos + 2;
            f->height = be16(body + 1);
            f->width = be16(body + 3);
            // Sample precision times components: 8 bits and 3 components give 24.
            f->depth = FLAC__uint32{body[0]} * body[5];
            f->colors = 0;
            return true;
        }
        pos += segment;
    }
}

bool sniffGif(const FLAC__byte* data, size_t length, PictureFormat* f) {
    if (length < 14 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        return false;
    // GIF stores the low byte first: 0x40 0x01 is 64 + 256 = 320.
    f->width = data[6] | (FLAC__uint32{data[7]} << 8);
    f->height = data[8] | (FLAC__uint32{data[9]} << 8);
    f->depth = 24;
    // The low three bits hold the table size as a power of two, less one: 7 gives 1 << 8 = 256
    // colours.
    f->colors = 1u << ((data[10] & 7) + 1);
    return true;
}

// Decimal digits only, and no overflow of 32 bits.
bool parseNumber(const char* begin, const char* end, FLAC__uint32* value) {
    if (begin == end)
        return false;
    unsigned long long v = 0;
    for (const char* p = begin; p < end; p++) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Checked after each digit, so v can't outgrow 64 bits however long the text is.
        // 4294967295 passes, 4294967296 does not.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    *value = static_cast<FLAC__uint32>(v);
    return true;
}

// "WxHxD" or "WxHxD/C".
bool parseResolution(const std::string& text, PictureFormat* f) {
    const char* s = text.c_str();
    const char* end = s + text.size();
    const char* x1 = std::strchr(s, 'x');
    const char* x2 = x1 ? std::strchr(x1 + 1, 'x') : nullptr;
    if (!x2)
        return false;
    const char* slash = std::strchr(x2 + 1, '/');
    if (!parseNumber(s, x1, &f->width) || !parseNumber(x1 + 1, x2, &f->height) ||
        !parseNumber(x2 + 1, slash ? slash : end, &f->depth))
        return false;
    f->colors = 0;
    if (slash) {
        if (!parseNumber(slash + 1, end, &f->colors))
            return false;
        // A depth of 8 allows at most 256 colours. From 32 bits up, no 32-bit count can be too
        // large, and skipping the test also keeps the shift in range.
        if (f->depth < 32 && f->colors > (1ull << f->depth))
            return false;
    }
    return true;
}

// Takes over the block, which may be null, and returns null so that callers can return its result
// directly.
FLAC__StreamMetadata* fail(FLAC__StreamMetadata* block, const char** error, const char* text) {
    if (block)
        FLAC__metadata_object_delete(block);
    *error = text;
    return nullptr;
}

}  // namespace

// The MIME type must match exactly, case included; "image/jpg" is not recognised.
bool sniff_picture_data(const char* mime_type, const FLAC__byte* data, size_t length,
                        PictureFormat* format) {
    if (!mime_type || (!data && length > 0))
        return false;
    if (std::strcmp(mime_type, "image/png") == 0)
        return sniffPng(data, length, format);
    if (std::strcmp(mime_type, "image/jpeg") == 0)
        return sniffJpeg(data, length, format);
    if (std::strcmp(mime_type, "image/gif") == 0)
        return sniffGif(data, length, format);
    return false;
}

// The block's fields change only when sniffing succeeds.
int sniff_picture_format(FLAC__StreamMetadata* block) {
    auto& p = block->data.picture;
    PictureFormat f;
    if (!sniff_picture_data(p.mime_type, p.data, p.data_length, &f))
        return 0;
    p.width = f.width;
    p.height = f.height;
    p.depth = f.depth;
    p.colors = f.colors;
    return 1;
}

// The caller owns the returned block. In "3|image/jpeg||500x400x24|cover.jpg" the description is
// empty and the other four parts are set.
FLAC__StreamMetadata* load_picture_block(const char* argument, const char** error) {
    std::string parts[5];
    int separators = 0;
    for (const char* p = argument; *p; p++) {
        if (*p == '|') {
            // A fifth separator ends the loop before parts could be indexed past 4, and the count
            // of 5 is then refused. A file name therefore can't contain '|'.
            if (++separators > 4)
                break;
        } else {
            parts[separators] += *p;
        }
    }
    if (separators != 4)
        return fail(nullptr, error, "invalid picture specification");
    const std::string& type = parts[0];
    const std::string& mime = parts[1];
    const std::string& description = parts[2];
    const std::string& resolution = parts[3];
    const std::string& file = parts[4];

    FLAC__StreamMetadata* block = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PICTURE);
    if (!block)
        return fail(nullptr, error, "memory allocation error");
    auto& picture = block->data.picture;

    FLAC__uint32 typeValue = FLAC__STREAM_METADATA_PICTURE_TYPE_FRONT_COVER;
    if (!type.empty() && !parseNumber(type.data(), type.data() + type.size(), &typeValue))
        return fail(block, error, "invalid picture type");
    picture.type = static_cast<FLAC__StreamMetadata_Picture_Type>(typeValue);
    if (mime.empty())
        return fail(block, error, "invalid MIME type");
    if (!FLAC__metadata_object_picture_set_mime_type(block, const_cast<char*>(mime.c_str()),
                                                     true) ||
        !FLAC__metadata_object_picture_set_description(
            block, reinterpret_cast<FLAC__byte*>(const_cast<char*>(description.c_str())), true))
        return fail(block, error, "memory allocation error");
    PictureFormat given;
    if (!resolution.empty() && !parseResolution(resolution, &given))
        return fail(block, error,
                    "invalid picture specification: can't parse resolution/color part");
    picture.width = given.width;
    picture.height = given.height;
    picture.depth = given.depth;
    picture.colors = given.colors;

    const bool isUrl = mime == "-->";
    // The URL itself becomes the picture data and is not fetched, so there is nothing to sniff and
    // the dimensions must come from the specification.
    if (isUrl) {
        if (!FLAC__metadata_object_picture_set_data(
                block, reinterpret_cast<FLAC__byte*>(const_cast<char*>(file.c_str())),
                static_cast<FLAC__uint32>(file.size()), true))
            return fail(block, error, "memory allocation error");
        if (picture.width == 0 || picture.height == 0 || picture.depth == 0)
            return fail(block, error,
                        "unable to extract resolution and color info from URL, user must set "
                        "explicitly");
    } else {
        const long long size = file_size(file.c_str());
        // A huge file is refused before anything is allocated for it; libFLAC would refuse
        // the block anyway, as its length no longer fits.
        if (size <= 0 || size > kMaxPictureFile)
            return fail(block, error, "error opening picture file");
        // Anything but a regular file is refused without waiting, with the error below.
        CString refusal;
        FILE* in = platform::openStream(file.c_str(), "rb", &refusal);
        if (!in)
            return fail(block, error, "error opening picture file");
        auto* data = static_cast<FLAC__byte*>(std::malloc(static_cast<size_t>(size)));
        if (!data) {
            std::fclose(in);
            return fail(block, error, "memory allocation error");
        }
        const size_t got = std::fread(data, 1, static_cast<size_t>(size), in);
        std::fclose(in);
        // The size was taken before the file was opened, so a file that has shrunk since then is
        // caught here.
        if (got != static_cast<size_t>(size)) {
            std::free(data);
            return fail(block, error, "error reading picture file");
        }
        // Passing false hands the malloc'ed buffer to the block instead of copying it. After
        // success it is released with the block and must not be freed here.
        if (!FLAC__metadata_object_picture_set_data(block, data, static_cast<FLAC__uint32>(size),
                                                    false)) {
            std::free(data);
            return fail(block, error, "memory allocation error");
        }
        // One missing dimension is enough to replace all four values: with "0x0x24/256" the given
        // depth and colour count are overwritten too.
        if ((picture.width == 0 || picture.height == 0 || picture.depth == 0) &&
            !sniff_picture_format(block))
            return fail(block, error,
                        "unable to extract resolution and color info from file, user must set "
                        "explicitly");
    }
    // Comes last because width and height may only be known after sniffing. A URL is excused from
    // the PNG type but not from the 32x32 size.
    if (picture.type == FLAC__STREAM_METADATA_PICTURE_TYPE_FILE_ICON_STANDARD &&
        ((std::strcmp(picture.mime_type, "image/png") != 0 && !isUrl) || picture.width != 32 ||
         picture.height != 32))
        return fail(block, error, "type 1 icon must be a 32x32 pixel PNG");
    return block;
}
