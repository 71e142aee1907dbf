// Cue sheet text of any bytes, as CD-DA and as plain audio: never a read or write outside
// the parser's buffers, and a block, when one comes back, that libFLAC can check.
#include <FLAC/metadata.h>
#include <stdio.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "JVTag/flacedit/FlacCueSheetText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const int cdda : {1, 0}) {
        FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
        if (!in)
            return 0;
        const char* error = nullptr;
        unsigned line = 0;
        FLAC__StreamMetadata* block = parse_cue_sheet_text(in, cdda, 441000ull * 60, &error, &line);
        fclose(in);
        if (block) {
            const char* violation = nullptr;
            FLAC__format_cuesheet_is_legal(&block->data.cue_sheet, cdda, &violation);
            FILE* out = fopen("/dev/null", "w");
            if (out) {
                write_cue_sheet_text(out, block, "\"x.flac\" FLAC");
                fclose(out);
            }
            FLAC__metadata_object_delete(block);
        }
    }
    return 0;
}
