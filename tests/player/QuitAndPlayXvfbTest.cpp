// jukovant with its window, its session bus and an emulated remote, ended in every way a run
// can end, and started again with nothing to resume (scripts/check-quit-and-play.sh): each end
// stores the same evening, and Play starts the playlist that came back.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/player/XvfbScript.h"

namespace {

TEST(QuitAndPlayXvfbTest, UnderXvfbEveryEndStoresTheEveningAndPlayStartsTheList) {
    for (const char* tool :
         {"/usr/bin/playerctl", "/usr/bin/dbus-run-session", "/usr/bin/dbus-send"}) {
        if (access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed";
    }
    runXvfbScript("check-quit-and-play.sh", {JUKOVANT_BINARY, IRMAN_EMULATOR});
}

}  // namespace
