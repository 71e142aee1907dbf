// The name of the song that plays stays in the status line of the real program
// (scripts/check-status-name.sh) through dialogs, relayouts and mode changes.
#include "tests/player/XvfbScript.h"

namespace {

TEST(StatusNameXvfbTest, UnderXvfbTheStatusLineKeepsTheSongsName) {
    runXvfbScript("check-status-name.sh", {JUKOVANT_BINARY});
}

}  // namespace
