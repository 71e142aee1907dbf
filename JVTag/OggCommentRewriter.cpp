#include "JVTag/OggCommentRewriter.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr long kChunkBytes = 4096;
// A packet still being assembled may not hold more than this: a damaged or hostile file cannot
// make the rewrite keep the whole input in memory. Real Vorbis packets, even a comment header
// carrying pictures, stay far below it.
constexpr long kMaxPacketBytes = 64L * 1024 * 1024;
// Pages are taken out of the output stream once it holds this much, even where the input states
// no granule position to close them at. Far above the largest page (255 * 255 bytes).
constexpr long kMaxOutputBacklog = 256L * 1024;
// libogg's usual page size, used for the header pages; audio pages follow the input's.
constexpr int kHeaderPage = 4096;
constexpr int kWholePage = 1 << 20;

const char* const kTruncated = "Input truncated or empty.";
const char* const kNotOgg = "Input is not an Ogg bitstream.";
const char* const kFirstPage = "Error reading first page of Ogg bitstream.";
const char* const kInitialPacket = "Error reading initial header packet.";
const char* const kNotVorbis = "Ogg bitstream does not contain vorbis data.";
const char* const kCorruptHeader = "Corrupt secondary header.";
const char* const kEofInHeaders = "EOF before end of vorbis headers.";
const char* const kCorruptContinuing = "Corrupt or missing data, continuing...";
const char* const kWriteFailed =
    "Error writing stream to output. Output stream may be corrupted or truncated.";
const char* const kInterleaved = "Input has interleaved logical streams; cannot rewrite safely.";
const char* const kPacketTooLarge = "Input has a packet too large to rewrite safely.";
const char* const kBadPage = "Error reading Ogg page; cannot rewrite safely.";
const char* const kReadFailed = "Error reading input. Output stream is incomplete.";
const char* const kOutOfMemory = "Out of memory.";

size_t readFile(void* buffer, size_t size, size_t count, void* handle) {
    return std::fread(buffer, size, count, static_cast<FILE*>(handle));
}

size_t writeFile(const void* buffer, size_t size, size_t count, void* handle) {
    return std::fwrite(buffer, size, count, static_cast<FILE*>(handle));
}

template <typename T>
T* allocateZeroed() {
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

// Reads the next chunk into the sync state: the byte count, 0 at the end of the input, -1 when
// reading failed (a file's error flag, a callback claiming more than it was asked for, or no
// buffer).
long readChunk(oggcomment_state* state) {
    char* buffer = ogg_sync_buffer(state->sync, kChunkBytes);
    if (!buffer)
        return -1;
    const size_t got = state->read(buffer, 1, kChunkBytes, state->input);
    if (got > static_cast<size_t>(kChunkBytes))
        return -1;
    if (got == 0 && state->read == readFile && std::ferror(static_cast<FILE*>(state->input)))
        return -1;
    if (ogg_sync_wrote(state->sync, static_cast<long>(got)) != 0)
        return -1;
    return static_cast<long>(got);
}

bool packetTooLarge(const ogg_stream_state* stream) {
    return stream->body_fill - stream->body_returned > kMaxPacketBytes;
}

unsigned char* copyBytes(const unsigned char* bytes, long length) {
    auto* copy = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
    if (copy && length > 0)
        std::memcpy(copy, bytes, length);
    return copy;
}

// Collects the first logical stream's three header packets; a failure text, or null.
const char* readHeaders(oggcomment_state* state) {
    state->sync = allocateZeroed<ogg_sync_state>();
    if (!state->sync)
        return kOutOfMemory;
    ogg_sync_init(state->sync);

    const long firstChunk = readChunk(state);
    ogg_page page;
    if (firstChunk <= 0 || ogg_sync_pageout(state->sync, &page) != 1)
        return firstChunk < kChunkBytes ? kTruncated : kNotOgg;

    state->serial = ogg_page_serialno(&page);
    state->stream = allocateZeroed<ogg_stream_state>();
    state->info = allocateZeroed<vorbis_info>();
    state->comments = allocateZeroed<vorbis_comment>();
    if (!state->stream || !state->info || !state->comments)
        return kOutOfMemory;
    ogg_stream_init(state->stream, state->serial);
    vorbis_info_init(state->info);
    vorbis_comment_init(state->comments);

    if (ogg_stream_pagein(state->stream, &page) < 0)
        return kFirstPage;
    ogg_packet packet;
    if (ogg_stream_packetout(state->stream, &packet) != 1)
        return kInitialPacket;
    if (vorbis_synthesis_headerin(state->info, state->comments, &packet) < 0)
        return kNotVorbis;
    state->identificationHeader = copyBytes(packet.packet, packet.bytes);
    if (!state->identificationHeader)
        return kOutOfMemory;
    state->identificationLength = static_cast<int>(packet.bytes);

    // The comment header, then the setup header. Their parse results are checked too: libvorbis
    // enforces their order, and a stream whose setup header does not parse has no block sizes.
    int collected = 0;
    while (collected < 2) {
        const int got = ogg_stream_packetout(state->stream, &packet);
        if (got < 0)
            return kCorruptHeader;
        if (got > 0) {
            if (vorbis_synthesis_headerin(state->info, state->comments, &packet) < 0)
                return kCorruptHeader;
            if (collected == 1) {
                state->setupHeader = copyBytes(packet.packet, packet.bytes);
                if (!state->setupHeader)
                    return kOutOfMemory;
                state->setupLength = static_cast<int>(packet.bytes);
            }
            ++collected;
            continue;
        }
        const int paged = ogg_sync_pageout(state->sync, &page);
        if (paged < 0)
            continue;
        if (paged == 0) {
            if (readChunk(state) <= 0)
                return kEofInHeaders;
            continue;
        }
        // Another stream's page among the headers: a multiplexed (grouped) file, whose other
        // streams' pages the rewrite would put after the end of the first.
        if (ogg_page_serialno(&page) != state->serial)
            return kInterleaved;
        if (ogg_stream_pagein(state->stream, &page) < 0)
            return kCorruptHeader;
        if (packetTooLarge(state->stream))
            return kPacketTooLarge;
    }

    state->vendor = strdup(state->comments->vendor ? state->comments->vendor : "");
    return state->vendor ? nullptr : kOutOfMemory;
}

// The Vorbis comment header built from the state's vendor copy and the comment record; false
// when memory ran out. The packet owns a malloc'ed buffer (ogg_packet_clear frees it).
bool buildCommentHeader(const oggcomment_state* state, ogg_packet* packet) {
    std::memset(packet, 0, sizeof(*packet));
    oggpack_buffer bits;
    oggpack_writeinit(&bits);
    auto writeBytes = [&bits](const char* bytes, size_t length) {
        for (size_t i = 0; i < length; ++i)
            oggpack_write(&bits, static_cast<unsigned char>(bytes[i]), 8);
    };
    oggpack_write(&bits, 3, 8);
    writeBytes("vorbis", 6);
    const size_t vendorLength = std::strlen(state->vendor);
    oggpack_write(&bits, vendorLength, 32);
    writeBytes(state->vendor, vendorLength);
    const vorbis_comment* comments = state->comments;
    const int count = comments->comments > 0 && comments->user_comments ? comments->comments : 0;
    oggpack_write(&bits, count, 32);
    for (int i = 0; i < count; ++i) {
        const char* entry = comments->user_comments[i];
        if (!entry) {
            oggpack_write(&bits, 0, 32);
            continue;
        }
        const int declared = comments->comment_lengths ? comments->comment_lengths[i] : -1;
        const size_t length = declared >= 0 ? static_cast<size_t>(declared) : std::strlen(entry);
        oggpack_write(&bits, length, 32);
        writeBytes(entry, length);
    }
    oggpack_write(&bits, 1, 1);

    bool built = false;
    if (oggpack_writecheck(&bits) == 0) {
        const long length = oggpack_bytes(&bits);
        packet->packet = copyBytes(oggpack_get_buffer(&bits), length);
        packet->bytes = length;
        built = packet->packet != nullptr;
    }
    oggpack_writeclear(&bits);
    return built;
}

// Writes one page as its header and its body; false on a short write. `complain` prints the
// note of the copying phase on standard error.
bool writePage(oggcomment_state* state, void* out, const ogg_page& page, bool complain) {
    const auto headerLength = static_cast<size_t>(page.header_len);
    if (state->write(page.header, 1, headerLength, out) != headerLength) {
        if (complain)
            std::fputs("Bumming out\n", stderr);
        return false;
    }
    const auto bodyLength = static_cast<size_t>(page.body_len);
    if (state->write(page.body, 1, bodyLength, out) != bodyLength) {
        if (complain)
            std::fputs("Bumming out 2\n", stderr);
        return false;
    }
    return true;
}

// The next packet of the first logical stream: 1 with `packet` set, 0 when there are no more,
// -1 on a refusal or failure (text in `failure`). Stops without feeding it on the first page
// of a following logical stream, which is left in `extra` for the caller to copy.
int nextPacket(oggcomment_state* state, ogg_packet* packet, ogg_page* extra, const char** failure) {
    for (;;) {
        const int got = ogg_stream_packetout(state->stream, packet);
        if (got > 0)
            return 1;
        if (got < 0)
            continue;  // a gap in the stream; the packets after it are whole
        if (state->endOfInput)
            return 0;

        ogg_page page;
        int paged;
        while ((paged = ogg_sync_pageout(state->sync, &page)) <= 0) {
            if (paged < 0)
                continue;
            const long read = readChunk(state);
            if (read < 0) {
                *failure = kReadFailed;
                return -1;
            }
            if (read == 0)
                return 0;
        }
        // A new beginning of stream can only start the next link of a chain: the grouped
        // streams of a multiplexed file all begin before any data page. Anything else of
        // another serial number is interleaved with the first stream and cannot be kept in
        // its place.
        if (ogg_page_bos(&page) || ogg_page_serialno(&page) != state->serial) {
            if (!ogg_page_bos(&page)) {
                *failure = kInterleaved;
                return -1;
            }
            state->endOfInput = 1;
            state->extraPage = 1;
            *extra = page;
            return 0;
        }
        if (ogg_page_eos(&page))
            state->endOfInput = 1;
        if (ogg_stream_pagein(state->stream, &page) < 0) {
            *failure = kBadPage;
            return -1;
        }
        if (packetTooLarge(state->stream)) {
            *failure = kPacketTooLarge;
            return -1;
        }
    }
}

// Writes every page the output stream holds. `fill` is the body size at which libogg may close
// a page early; kWholePage never, so that only the 255-segment limit splits a page.
bool flushAll(oggcomment_state* state, void* out, ogg_stream_state* output, int fill) {
    ogg_page page;
    while (ogg_stream_flush_fill(output, &page, fill) > 0) {
        if (!writePage(state, out, page, false))
            return false;
    }
    return true;
}

bool pageOutAll(oggcomment_state* state, void* out, ogg_stream_state* output) {
    ogg_page page;
    while (ogg_stream_pageout(output, &page) > 0) {
        if (!writePage(state, out, page, false))
            return false;
    }
    return true;
}

ogg_int64_t advance(ogg_int64_t granule, long step) {
    return granule > INT64_MAX - step ? INT64_MAX : granule + step;
}

// The three headers and the first logical stream's audio packets, re-paged. `firstStreamCut`
// tells whether that stream ended at the first page of a next link without an end-of-stream
// page of its own, the next link having another serial number.
bool writeFirstStream(oggcomment_state* state, void* out, ogg_stream_state* output,
                      ogg_packet* commentHeader, bool* firstStreamCut, const char** failure) {
    ogg_packet identification{};
    identification.packet = state->identificationHeader;
    identification.bytes = state->identificationLength;
    identification.b_o_s = 1;
    commentHeader->packetno = 1;
    ogg_packet setup{};
    setup.packet = state->setupHeader;
    setup.bytes = state->setupLength;
    setup.packetno = 2;
    if (ogg_stream_packetin(output, &identification) != 0 ||
        ogg_stream_packetin(output, commentHeader) != 0 ||
        ogg_stream_packetin(output, &setup) != 0) {
        *failure = kOutOfMemory;
        return false;
    }
    if (!flushAll(state, out, output, kHeaderPage))
        return false;

    // An audio packet states its granule position only where it ends an input page. Output
    // pages close after exactly those packets, so every page keeps the position its input page
    // stated: a stream counted from past zero (cut from a broadcast) or trimmed at either end
    // keeps its length and seek points. The other packets get the running sample count, which
    // follows each stated position; it matters only where a page must be split.
    ogg_int64_t granule = 0;
    state->previousBlockSize = 0;
    bool closePage = false;
    ogg_page extra{};
    ogg_packet packet;
    int got;
    while ((got = nextPacket(state, &packet, &extra, failure)) > 0) {
        // A packet that is not audio decodes to nothing and leaves the block sequence alone.
        const long blockSize = vorbis_packet_blocksize(state->info, &packet);
        if (blockSize > 0) {
            if (state->previousBlockSize > 0)
                granule = advance(granule, (blockSize + state->previousBlockSize) / 4);
            state->previousBlockSize = static_cast<int>(blockSize);
        }
        if (closePage) {
            if (!flushAll(state, out, output, kWholePage))
                return false;
        } else if (output->body_fill - output->body_returned > kMaxOutputBacklog) {
            if (!pageOutAll(state, out, output))
                return false;
        }
        closePage = packet.granulepos != -1;
        if (closePage)
            granule = packet.granulepos;
        else
            packet.granulepos = granule;
        if (ogg_stream_packetin(output, &packet) != 0) {
            *failure = kOutOfMemory;
            return false;
        }
    }
    if (got < 0)
        return false;

    output->e_o_s = 1;
    if (!flushAll(state, out, output, kWholePage))
        return false;
    *firstStreamCut = state->extraPage && ogg_page_serialno(&extra) != state->serial;
    return !state->extraPage || writePage(state, out, extra, false);
}

// Every page after the first logical stream, unchanged. After a cut first stream (see
// writeFirstStream) a later page of it would stand after the end the write has given it.
bool copyRest(oggcomment_state* state, void* out, bool firstStreamCut, const char** failure) {
    state->endOfInput = 0;
    for (;;) {
        ogg_page page;
        const int paged = ogg_sync_pageout(state->sync, &page);
        if (paged < 0) {
            state->lastError = kCorruptContinuing;
            continue;
        }
        if (paged == 0) {
            const long read = readChunk(state);
            if (read < 0) {
                *failure = kReadFailed;
                return false;
            }
            if (read == 0) {
                state->endOfInput = 1;
                return true;
            }
            continue;
        }
        if (firstStreamCut && ogg_page_serialno(&page) == state->serial) {
            if (!ogg_page_bos(&page)) {
                *failure = kInterleaved;
                return false;
            }
            firstStreamCut = false;  // the serial number now begins a new link
        }
        if (!writePage(state, out, page, true))
            return false;
    }
}

}  // namespace

oggcomment_state* oggcomment_new_state() {
    return allocateZeroed<oggcomment_state>();
}

int oggcomment_open(oggcomment_state* state, FILE* in) {
    if (state && !in) {
        oggcomment_clear_internals(state);
        state->lastError = kTruncated;
        return -1;
    }
    return oggcomment_open_callbacks(state, in, readFile, writeFile);
}

int oggcomment_open_callbacks(oggcomment_state* state, void* in, oggcomment_read_func read,
                              oggcomment_write_func write) {
    if (!state)
        return -1;
    oggcomment_clear_internals(state);
    state->input = in;
    state->read = read;
    state->write = write;
    const char* failure = read ? readHeaders(state) : kTruncated;
    if (failure) {
        oggcomment_clear_internals(state);
        state->lastError = failure;
        return -1;
    }
    return 0;
}

vorbis_comment* oggcomment_comments(oggcomment_state* state) {
    return state ? state->comments : nullptr;
}

int oggcomment_write(oggcomment_state* state, void* out) {
    if (!state)
        return -1;
    // Only an open state that has not been written yet still holds the saved headers.
    if (!state->stream || !state->identificationHeader || !state->setupHeader || !state->write ||
        (state->write == writeFile && !out))
        return -1;

    state->endOfInput = 0;
    state->extraPage = 0;
    ogg_stream_state output;
    ogg_stream_init(&output, state->serial);
    ogg_packet commentHeader;
    const char* failure = nullptr;
    bool done = false;
    if (!buildCommentHeader(state, &commentHeader)) {
        failure = kOutOfMemory;
    } else {
        bool firstStreamCut = false;
        done = writeFirstStream(state, out, &output, &commentHeader, &firstStreamCut, &failure) &&
               copyRest(state, out, firstStreamCut, &failure);
    }
    // A buffered file may still hold the tail of the output: a full disk shows only here.
    if (done && state->write == writeFile) {
        auto* file = static_cast<FILE*>(out);
        done = std::fflush(file) == 0 && !std::ferror(file);
    }

    ogg_stream_clear(&output);
    ogg_packet_clear(&commentHeader);
    std::free(state->identificationHeader);
    std::free(state->setupHeader);
    state->identificationHeader = nullptr;
    state->setupHeader = nullptr;
    state->identificationLength = 0;
    state->setupLength = 0;

    if (done && state->endOfInput)
        return 0;
    state->lastError = failure ? failure : kWriteFailed;
    return -1;
}

void oggcomment_clear(oggcomment_state* state) {
    if (!state)
        return;
    oggcomment_clear_internals(state);
    std::free(state);
}

void oggcomment_clear_internals(oggcomment_state* state) {
    if (!state)
        return;
    if (state->comments) {
        vorbis_comment_clear(state->comments);
        std::free(state->comments);
    }
    if (state->stream) {
        ogg_stream_clear(state->stream);
        std::free(state->stream);
    }
    if (state->sync) {
        ogg_sync_clear(state->sync);
        std::free(state->sync);
    }
    std::free(state->vendor);
    std::free(state->identificationHeader);
    std::free(state->setupHeader);
    if (state->info) {
        vorbis_info_clear(state->info);
        std::free(state->info);
    }
    std::memset(state, 0, sizeof(*state));
}
