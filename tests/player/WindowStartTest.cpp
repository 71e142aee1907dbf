// jukovant with its window, watched from outside: without a display it says so and fails;
// under a real X server (Xvfb) it shows the splash cut to its shape and then the main window,
// which a script drives with xdotool (lists, queue, play, search, second start, close).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/player/XvfbScript.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

TEST(WindowStartTest, WithoutADisplayItSaysSoAndFails) {
    TempDir home;
    ScopedEnv config("JUKOVANT_CONFIG_DIR", (home.path() + "/config").c_str());
    ScopedEnv data("XDG_DATA_HOME", (home.path() + "/data").c_str());
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv platform("QT_QPA_PLATFORM", nullptr);
    const ProcessResult r = runProcess({JUKOVANT_BINARY});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;

    // A local display whose server is not running is no display either.
    ScopedEnv gone("DISPLAY", ":987");
    const ProcessResult again = runProcess({JUKOVANT_BINARY});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("no display"), std::string::npos) << again.err;
}

// The real window on Xvfb, through the shell script that drives it with xdotool and looks at
// screenshots with ImageMagick; the library is generated with ffmpeg.
TEST(WindowStartTest, UnderXvfbTheMainWindowPlaysSearchesAndCloses) {
    runXvfbScript("check-window-start.sh", {JUKOVANT_BINARY});
}

// On a 1024x768 screen the window opens whole, at its default size and at a placement saved
// on a larger screen.
TEST(WindowStartTest, UnderXvfbTheWindowOpensInsideASmallScreen) {
    runXvfbScript("check-small-screen.sh", {JUKOVANT_BINARY});
}

}  // namespace
