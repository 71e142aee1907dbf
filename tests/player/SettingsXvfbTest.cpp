// The settings sheet driven from outside on Xvfb through the script that works it with xdotool:
// a music folder added through the folder chooser is scanned into the lists, a second skin
// takes over and gives the window back, a colour picked on the Display page reaches the sample,
// and Cancel leaves the registry file as it was.
#include "tests/player/XvfbScript.h"

namespace {

TEST(SettingsXvfbTest, UnderXvfbFoldersSkinsAndColoursAreSetThroughTheSheet) {
    runXvfbScript("check-settings-xvfb.sh", {JUKOVANT_BINARY});
}

}  // namespace
