// The settings sheet driven from outside on Xvfb through the script that works it with xdotool:
// a music folder added through the folder chooser is scanned into the lists, a second skin
// takes over and gives the window back, a colour picked on the Display page reaches the sample,
// and Cancel leaves the registry file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

TEST(SettingsXvfbTest, UnderXvfbFoldersSkinsAndColoursAreSetThroughTheSheet) {
    for (const char* tool :
         {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import", "/usr/bin/ffmpeg"}) {
        if (access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed";
    }
    TempDir work;
    const ProcessResult r =
        runProcess({"/bin/bash", JV_SOURCE_DIR "/scripts/check-settings-xvfb.sh", JUKOVANT_BINARY,
                    work.path().str()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
