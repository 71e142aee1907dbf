// The Remote page of the settings sheet worked from outside on Xvfb: an emulated Irman on a
// pseudo-terminal is initialized, its Play code learned through the page and stored with its
// description and key delay, and the code then plays in the main window.
#include "tests/player/XvfbScript.h"

namespace {

TEST(RemoteLearnXvfbTest, UnderXvfbAPlayCodeLearnedOnTheRemotePagePlays) {
    runXvfbScript("check-remote-learn-xvfb.sh", {JUKOVANT_BINARY, IRMAN_EMULATOR});
}

}  // namespace
