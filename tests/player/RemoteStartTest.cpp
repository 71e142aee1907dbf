// jukovant driven by a remote control from outside: an emulated Irman on a pseudo-terminal is
// the configured receiver, and a script on Xvfb checks that its learned Play code plays and
// that the repeat filter drops what it must.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

TEST(RemoteStartTest, UnderXvfbTheLearnedPlayKeyPlaysThroughTheRepeatFilter) {
    for (const char* tool :
         {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import", "/usr/bin/ffmpeg"}) {
        if (access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed";
    }
    TempDir work;
    const ProcessResult r = runProcess({"/bin/bash", JV_SOURCE_DIR "/scripts/check-remote-xvfb.sh",
                                        JUKOVANT_BINARY, IRMAN_EMULATOR, work.path().str()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
