// jukovant with its window, watched from outside across three starts: the song playing at the
// close comes back at the next start where it stood, waiting for Play, and playing once
// ResumePlaying is on (scripts/check-session-resume.sh).
#include <gtest/gtest.h>

#include "tests/player/XvfbScript.h"

namespace {

TEST(SessionResumeXvfbTest, UnderXvfbThePlayingSongComesBackAfterARestart) {
    runXvfbScript("check-session-resume.sh", {JUKOVANT_BINARY});
}

}  // namespace
