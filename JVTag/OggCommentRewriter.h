// Replaces the comment header of an Ogg Vorbis file without touching its audio: the first
// logical stream's three header packets are read, the caller edits the comment record, and the
// write emits the identification header, a new comment header, the setup header, the first
// stream's audio packets re-paged, and every later page of the input (a chained file's further
// links) byte for byte.
//
// Failures are results: the open and the write return 0 or -1, and `lastError` names the reason.
// Inputs the rewrite cannot reproduce faithfully (interleaved logical streams, a non-Vorbis first
// stream, headers cut short) are refused, never written half-right. A -1 from the write means the
// output is partial and must be thrown away; only a 0 makes it a replacement for the input.
//
// One state belongs to one thread from creation to clearing. The input and output handles stay
// the caller's.
#pragma once

#include <vorbis/codec.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Same contracts as fread and fwrite on the handle: the result counts whole elements. The read
// gives 0 only at the end of the input or on failure.
using oggcomment_read_func = size_t (*)(void* buffer, size_t size, size_t count, void* handle);
using oggcomment_write_func = size_t (*)(const void* buffer, size_t size, size_t count,
                                         void* handle);

struct oggcomment_state {
    ogg_sync_state* sync;
    ogg_stream_state* stream;  // the first logical stream of the input
    vorbis_comment* comments;  // what the write serialises; the caller replaces the entries
    vorbis_info* info;         // needed for the block size of every audio packet
    oggcomment_read_func read;
    oggcomment_write_func write;
    void* input;
    int32_t serial;
    unsigned char* identificationHeader;
    unsigned char* setupHeader;
    int identificationLength;
    int setupLength;
    const char* lastError;  // a static text; null while nothing failed
    // The vendor text of the input, kept apart so that emptying `comments` does not lose it.
    char* vendor;
    int previousBlockSize;
    // The packet reader stopped on the first page of a following logical stream, which the
    // write still has to copy.
    int extraPage;
    int endOfInput;
};

// A zeroed state, or null when memory ran out. Release it with oggcomment_clear.
oggcomment_state* oggcomment_new_state();

// Reads the headers from a file opened for binary reading; the write then goes to a FILE*.
int oggcomment_open(oggcomment_state* state, FILE* in);

// Reads the first logical stream's three Vorbis headers, in chunks of 4096 bytes; the bytes read
// beyond them stay buffered for the write. On -1 the state keeps only its `lastError`.
int oggcomment_open_callbacks(oggcomment_state* state, void* in, oggcomment_read_func read,
                              oggcomment_write_func write);

// The comment record of an opened state (null otherwise).
vorbis_comment* oggcomment_comments(oggcomment_state* state);

// Writes the new stream to `out`; once per open, since it releases the saved headers.
int oggcomment_write(oggcomment_state* state, void* out);

// Releases everything the state holds, then the state itself; null is ignored.
void oggcomment_clear(oggcomment_state* state);

// Releases everything the state holds and zeroes it, so that it can be opened again.
void oggcomment_clear_internals(oggcomment_state* state);
