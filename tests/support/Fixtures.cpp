/*
 * Locates test data, under tests/data of the current folder when JV_TEST_DATA is unset, decodes
 * audio through ffmpeg and switches the effective user for a scope.
 */
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/Process.h"

std::string fixture(const char* name) {
    return testsupport::dataPath(std::string("audio/") + name);
}

namespace testsupport {

std::string dataPath(const std::string& relative) {
    const char* root = std::getenv("JV_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/" + relative;
}

std::string decodedAudio(const std::string& path) {
    const ProcessResult r =
        runProcess({"/usr/bin/ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-"});
    EXPECT_EQ(r.status, 0) << path << ": " << r.err;
    // With "-v error" ffmpeg prints only errors, so text here means damaged audio even when the
    // status is 0.
    EXPECT_EQ(r.err, "") << path;
    EXPECT_FALSE(r.out.empty()) << path;
    return r.status == 0 && r.err.empty() ? r.out : std::string();
}

AsUnprivilegedUser::AsUnprivilegedUser() : wasRoot_(geteuid() == 0) {
    if (wasRoot_) {
        EXPECT_EQ(seteuid(65534), 0);
    }
}

// Going back works because only the effective user was changed.
AsUnprivilegedUser::~AsUnprivilegedUser() {
    if (wasRoot_) {
        EXPECT_EQ(seteuid(0), 0);
    }
}

}  // namespace testsupport
