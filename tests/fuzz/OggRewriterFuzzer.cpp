// Ogg files of any bytes through the comment rewriter, from memory: the open and the write
// give 0 or -1 and never read or write outside their buffers; a rewrite that succeeds opens
// again with the comments it was given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "JVTag/OggCommentRewriter.h"
#include "tests/support/MemoryStream.h"

namespace {

size_t writeOutput(const void* buffer, size_t size, size_t count, void* handle) {
    static_cast<std::string*>(handle)->append(static_cast<const char*>(buffer), size * count);
    return count;
}

// Opens bytes, replaces the comments by one, writes; the write's result (-2 when the open
// failed) with the output in out.
int rewrite(std::string_view bytes, const char* comment, std::string& out) {
    oggcomment_state* state = oggcomment_new_state();
    if (!state)
        return -2;
    MemoryStream in{bytes};
    int result = -2;
    if (oggcomment_open_callbacks(state, &in, MemoryStream::read, writeOutput) == 0) {
        vorbis_comment* vc = oggcomment_comments(state);
        vorbis_comment_clear(vc);
        vorbis_comment_init(vc);
        vorbis_comment_add(vc, comment);
        result = oggcomment_write(state, &out);
        if (result != 0 && result != -1)
            std::abort();
    } else if (!state->lastError) {
        std::abort();  // a refusal always says why
    }
    oggcomment_clear(state);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string first;
    if (rewrite(std::string_view(reinterpret_cast<const char*>(data), size), "TITLE=fuzz", first) !=
        0) {
        return 0;
    }
    // What the rewriter wrote is an Ogg Vorbis stream it can rewrite again.
    oggcomment_state* state = oggcomment_new_state();
    MemoryStream again{first};
    if (!state || oggcomment_open_callbacks(state, &again, MemoryStream::read, writeOutput) != 0)
        std::abort();
    const vorbis_comment* vc = oggcomment_comments(state);
    if (vc->comments != 1 || std::strcmp(vc->user_comments[0], "TITLE=fuzz") != 0)
        std::abort();
    oggcomment_clear(state);
    return 0;
}
