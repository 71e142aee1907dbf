/*
 * Wraps one parse-and-execute cycle in the lock and can divert the editor's messages into a memory
 * buffer for the caller.
 */
#include "JVTag/flacedit/FlacEditRun.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "JVTag/flacedit/FlacEditOperations.h"
#include "JVTag/flacedit/FlacEditOptions.h"
#include "JVTag/flacedit/FlacEditUsage.h"

namespace {

// getopt_long keeps its state in process-wide globals.
std::mutex editorLock;

}  // namespace

int flacedit_run(int argc, char* argv[], CString* messages) {
    std::lock_guard<std::mutex> lock(editorLock);
    char* text = nullptr;
    size_t length = 0;
    FILE* collected = messages ? open_memstream(&text, &length) : nullptr;
    flacedit_set_messages(collected);
    FlacEditOptions options;
    flacedit_init_options(&options);
    optarg = nullptr;
    optind = 0;
    opterr = 0;
    int ok = flacedit_parse_options(argc, argv, &options);
    if (ok)
        ok = flacedit_do_operations(&options);
    flacedit_free_options(&options);
    flacedit_set_messages(nullptr);
    if (collected) {
        // Closing a memory stream flushes it and settles text and length, so both are read only
        // afterwards. The buffer is malloc'ed and outlives the stream, hence the free below.
        std::fclose(collected);
        *messages = CString(text, static_cast<int>(length));
        std::free(text);
    }
    return ok ? 1 : 0;
}
