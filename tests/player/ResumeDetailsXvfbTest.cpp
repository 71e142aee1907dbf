// What a start that takes the evening up shows on the real program
// (scripts/check-resume-details.sh): MPRIS Paused at the stored place while the song waits for
// Play, Apply off after the settings were only looked at, and a gone file said in the status
// line.
#include "tests/player/XvfbScript.h"

namespace {

TEST(ResumeDetailsXvfbTest, UnderXvfbAStartThatTakesTheEveningUpSaysWhatItDoes) {
    runXvfbScript("check-resume-details.sh", {JUKOVANT_BINARY});
}

}  // namespace
