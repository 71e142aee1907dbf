// The main window's commands and dialogs driven from outside on Xvfb through the scripts that
// press their keys, menus and list rows with xdotool: randomize, named and time-stamped saves,
// the command menu, shuffle, clear, the loader, export, about, the editor, the minimum size and
// the placement over a restart; queueing from the lists, album tag edit and library delete;
// the new-version check against a loopback server; the about box's puzzle played to the end;
// the playlist editor's reorder, save and rename; a first start that adds music through the
// add-music command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

// Runs scripts/<script> on the built program in a work folder of its own; skips when a tool
// the scripts drive the display with is missing.
void runWindowScript(const std::string& script) {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import",
                             "/usr/bin/ffmpeg", "/usr/bin/xprop", "/usr/bin/python3"}) {
        if (access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed";
    }
    TempDir work;
    const ProcessResult r = runProcess(
        {"/bin/bash", JV_SOURCE_DIR "/scripts/" + script, JUKOVANT_BINARY, work.path().str()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(WindowCommandsTest, UnderXvfbTheCommandsAndDialogsWorkFromOutside) {
    runWindowScript("check-window-commands.sh");
}

TEST(WindowCommandsTest, UnderXvfbTheListCommandsQueueEditAndDelete) {
    runWindowScript("check-list-commands.sh");
}

TEST(WindowCommandsTest, UnderXvfbTheVersionCheckPostsOnceOnlyWhenAHostIsSet) {
    runWindowScript("check-version-check.sh");
}

TEST(WindowCommandsTest, UnderXvfbTheAboutBoxPuzzleIsSolvedByPresses) {
    runWindowScript("check-about-puzzle.sh");
}

TEST(WindowCommandsTest, UnderXvfbThePlaylistEditorChangesTheFilesExactlySo) {
    runWindowScript("check-playlist-editor.sh");
}

TEST(WindowCommandsTest, UnderXvfbAFirstStartAddsMusicAndTheListsFill) {
    runWindowScript("check-add-music.sh");
}

}  // namespace
