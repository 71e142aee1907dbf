// The evening after an end that stores nothing itself, on the real program
// (scripts/check-crash-resume.sh): the place kept while a song plays, kill -9 and the X server
// gone, then a start that takes the song up.
#include "tests/player/XvfbScript.h"

namespace {

TEST(CrashResumeXvfbTest, UnderXvfbKillAndALostDisplayKeepThePlace) {
    runXvfbScript("check-crash-resume.sh", {JUKOVANT_BINARY});
}

}  // namespace
