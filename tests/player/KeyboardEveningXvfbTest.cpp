// An evening with the keyboard alone on the real program (scripts/check-keyboard-evening.sh):
// music added through the folder chooser, browsing, queueing, playing, searching, a tag edit, a
// colour and a skin changed, a playlist saved and loaded, and Exit, with no mouse at all.
#include <gtest/gtest.h>

#include "tests/player/XvfbScript.h"

namespace {

TEST(KeyboardEveningXvfbTest, UnderXvfbAnEveningFromTheKeyboardAlone) {
    runXvfbScript("check-keyboard-evening.sh", {JUKOVANT_BINARY});
}

}  // namespace
