// The main window's playlist and library commands driven from outside on Xvfb through the
// script that presses their keys and menus with xdotool: randomize, named and time-stamped
// saves, the command menu, shuffle, clear, the loader, export, about, the editor, the
// minimum size and the placement over a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

TEST(WindowCommandsTest, UnderXvfbTheCommandsAndDialogsWorkFromOutside) {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import",
                             "/usr/bin/ffmpeg", "/usr/bin/xprop"}) {
        if (access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed";
    }
    TempDir work;
    const ProcessResult r =
        runProcess({"/bin/bash", JV_SOURCE_DIR "/scripts/check-window-commands.sh", JUKOVANT_BINARY,
                    work.path().str()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
