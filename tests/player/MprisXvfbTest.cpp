// jukovant with its window on a session bus of its own, driven by playerctl as a desktop's
// media controls drive it over MPRIS (scripts/check-mpris.sh).
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/player/XvfbScript.h"

namespace {

TEST(MprisXvfbTest, UnderXvfbPlayerctlDrivesThePlayer) {
    for (const char* tool : {"/usr/bin/playerctl", "/usr/bin/dbus-run-session"}) {
        if (access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed";
    }
    runXvfbScript("check-mpris.sh", {JUKOVANT_BINARY});
}

}  // namespace
