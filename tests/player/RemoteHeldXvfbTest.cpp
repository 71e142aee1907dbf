// A held button of the remote on the real program (scripts/check-remote-held.sh): at the TV size
// the lists fill their height, and a held Down moves through 1,000 songs in under 10 s, with a
// stand-in lircd sending its repeat counts as the only input.
#include "tests/player/XvfbScript.h"

namespace {

TEST(RemoteHeldXvfbTest, UnderXvfbAHeldDownCrossesAThousandSongs) {
    runXvfbScript("check-remote-held.sh", {JUKOVANT_BINARY, LIRCD_EMULATOR});
}

}  // namespace
