#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "util/Logger.h"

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
    EXPECT_EQ(r.err, "") << path;
    EXPECT_FALSE(r.out.empty()) << path;
    return r.status == 0 && r.err.empty() ? r.out : std::string();
}

AsUnprivilegedUser::AsUnprivilegedUser() : wasRoot_(geteuid() == 0) {
    if (wasRoot_) {
        EXPECT_EQ(seteuid(65534), 0);
    }
}

AsUnprivilegedUser::~AsUnprivilegedUser() {
    if (wasRoot_) {
        EXPECT_EQ(seteuid(0), 0);
    }
}

ScopedTestLog::ScopedTestLog(const CString& path)
    : path_(path), oldStamp_(logger.stamp), oldLevel_(logger.level) {
    logger.stamp = 0;
    logger.level = 1;
    logger.open(path, 1);
}

ScopedTestLog::~ScopedTestLog() {
    logger.close();
    logger.stamp = oldStamp_;
    logger.level = oldLevel_;
}

std::string ScopedTestLog::text() const {
    return TempDir::read(path_);
}

}  // namespace testsupport
