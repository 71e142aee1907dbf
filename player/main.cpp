// Start of jukovant.
#include "platform/MallocArenas.h"
#include "player/CPlayerApp.h"

namespace {

// One arena: the memory of an evening of songs stays flat (see MallocArenas.h), and the
// rebuild's readers lose no measurable time to it.
constexpr int kMallocArenas = 1;

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: Qt's and the audio engine's threads come with the app.
    platform::capMallocArenas(kMallocArenas);
    CPlayerApp app(argc, argv);
    return app.InitInstance();
}
