#include "JVTag/flacedit/FlacEditRun.h"

#include <getopt.h>

#include <mutex>

#include "JVTag/flacedit/FlacEditOperations.h"
#include "JVTag/flacedit/FlacEditOptions.h"

namespace {

// getopt_long keeps its state in process-wide globals.
std::mutex editorLock;

}  // namespace

int flacedit_run(int argc, char* argv[]) {
    std::lock_guard<std::mutex> lock(editorLock);
    FlacEditOptions options;
    flacedit_init_options(&options);
    optarg = nullptr;
    optind = 0;
    opterr = 0;
    int ok = flacedit_parse_options(argc, argv, &options);
    if (ok)
        ok = flacedit_do_operations(&options);
    flacedit_free_options(&options);
    return ok ? 1 : 0;
}
