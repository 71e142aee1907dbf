// An evening with the remote alone on the real program (scripts/check-remote-evening.sh): the
// Remote page walked and a key learned there, a playlist loaded and the volume held down, with
// an emulated Irman as the only input.
#include "tests/player/XvfbScript.h"

namespace {

TEST(RemoteEveningXvfbTest, UnderXvfbAnEveningFromTheRemoteAlone) {
    runXvfbScript("check-remote-evening.sh", {JUKOVANT_BINARY, IRMAN_EMULATOR});
}

}  // namespace
