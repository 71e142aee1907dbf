// The main window's commands and dialogs driven from outside on Xvfb through the scripts that
// press their keys, menus and list rows with xdotool: randomize, named and time-stamped saves,
// the command menu, shuffle, clear, the loader, export, about, the editor, the minimum size and
// the placement over a restart; queueing from the lists, album tag edit and library delete;
// the new-version check against a loopback server; the about box's puzzle played to the end;
// the playlist editor's reorder, save and rename; a first start that adds music through the
// add-music command; a tag edit and a library delete killed half way.
#include <string>

#include "tests/player/XvfbScript.h"

namespace {

void runWindowScript(const std::string& script) {
    runXvfbScript(script, {JUKOVANT_BINARY});
}

TEST(WindowCommandsTest, UnderXvfbTheCommandsAndDialogsWorkFromOutside) {
    runWindowScript("check-window-commands.sh");
}

TEST(WindowCommandsTest, UnderXvfbTheListCommandsQueueEditAndDelete) {
    runWindowScript("check-list-commands.sh");
}

TEST(WindowCommandsTest, UnderXvfbAKilledTagEditOrDeleteLeavesEverythingWhole) {
    runWindowScript("check-kill-during-edit.sh");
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
