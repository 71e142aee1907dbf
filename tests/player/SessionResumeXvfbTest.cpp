// jukovant with its window, watched from outside across six starts: the song playing at the
// close comes back at the next start where it stood, waiting for Play, and playing once
// ResumePlaying is on; a cleared playlist comes back empty with the list kept as Previous, and
// a FIFO in place of Last.m3u holds up nothing (scripts/check-session-resume.sh).
#include <gtest/gtest.h>

#include "tests/player/XvfbScript.h"

namespace {

TEST(SessionResumeXvfbTest, UnderXvfbThePlayingSongComesBackAfterARestart) {
    runXvfbScript("check-session-resume.sh", {JUKOVANT_BINARY});
}

}  // namespace
