// The Remote page of the settings sheet worked from outside on Xvfb: an emulated Irman on a
// pseudo-terminal is initialized, its Play code learned through the page and stored with its
// description and key delay, and the code then plays in the main window.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

TEST(RemoteLearnXvfbTest, UnderXvfbAPlayCodeLearnedOnTheRemotePagePlays) {
    for (const char* tool :
         {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import", "/usr/bin/ffmpeg"}) {
        if (access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed";
    }
    TempDir work;
    const ProcessResult r =
        runProcess({"/bin/bash", JV_SOURCE_DIR "/scripts/check-remote-learn-xvfb.sh",
                    JUKOVANT_BINARY, IRMAN_EMULATOR, work.path().str()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
