// A new remote learned with the remote alone on the real program
// (scripts/check-remote-learn-all.sh): the 26 functions in at most 80 presses, the Learn choice
// kept, and a code another function has offered to be moved, not stored twice.
#include "tests/player/XvfbScript.h"

namespace {

TEST(RemoteLearnAllXvfbTest, UnderXvfbANewRemoteIsLearnedFromTheRemoteAlone) {
    runXvfbScript("check-remote-learn-all.sh", {JUKOVANT_BINARY, IRMAN_EMULATOR});
}

}  // namespace
