// jukovant driven by a remote control from outside: an emulated Irman on a pseudo-terminal is
// the configured receiver, and a script on Xvfb checks that its learned Play code plays and
// that the repeat filter drops what it must.
#include "tests/player/XvfbScript.h"

namespace {

TEST(RemoteStartTest, UnderXvfbTheLearnedPlayKeyPlaysThroughTheRepeatFilter) {
    runXvfbScript("check-remote-xvfb.sh", {JUKOVANT_BINARY, IRMAN_EMULATOR});
}

}  // namespace
