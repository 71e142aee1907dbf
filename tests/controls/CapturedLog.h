// The program's main log opened on a fresh file for one test, without time stamps, and closed
// again at the end of the test.
#pragma once

#include <string>

#include "tests/support/TempDir.h"
#include "util/Logger.h"

class CapturedLog {
public:
    CapturedLog() : oldStamp_(logger.stamp) {
        logger.stamp = 0;
        opened_ = logger.open(dir_.file("main.log"), 1) != 0;
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    ~CapturedLog() {
        logger.close();
        logger.stamp = oldStamp_;
    }

    bool opened() const { return opened_; }
    std::string text() const { return TempDir::read(dir_.file("main.log")); }
    // A file path in the test's own folder.
    CString file(const char* name) const { return dir_.file(name); }

private:
    TempDir dir_;
    int oldStamp_;
    bool opened_ = false;
};
