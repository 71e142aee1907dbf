// Start of jukovant.
#include <cstdlib>

#include "player/startup/CPlayerApp.h"

#ifdef JV_MIMALLOC
#include <mimalloc.h>
#endif

namespace {

// Which allocator serves the process, for the log. The program is linked with mimalloc, which
// takes malloc's place for every library in the process (the audio engine's threads too): the
// C library's allocator gives each new thread that meets a busy arena one of its own and keeps
// what is freed there, so an evening of songs, each opened by new engine threads, grew the
// program by tens of MiB, and capping its arenas made the rebuild's readers queue for the one
// left. A build without it (the sanitizers bring their own) says so.
CString allocatorName() {
#ifdef JV_MIMALLOC
    void* probe = std::malloc(64);
    const bool served = mi_is_in_heap_region(probe);
    std::free(probe);
    if (served) {
        CString name;
        name.Format("mimalloc %d", mi_version());
        return name;
    }
    return "the C library's (mimalloc is linked but not in use)";
#else
    return "the C library's";
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef JV_MIMALLOC
    // The pages a thread leaves free when it ends go back to the system at once: the start's
    // short-lived threads (the library's read ahead, Qt's picture conversions) would otherwise
    // keep theirs until another thread happened to take their memory over.
    mi_option_set(mi_option_abandoned_page_decommit, 1);
#endif
    CPlayerApp app(argc, argv);
    app.allocator = allocatorName();
#ifdef JV_MIMALLOC
    // What the start allocated and freed on the window's own thread goes back too.
    app.releaseMemory = [] { mi_collect(true); };
#endif
    return app.InitInstance();
}
