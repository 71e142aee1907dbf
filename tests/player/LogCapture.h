// Points the main logger, traces on and without time stamps, at a file of the test, and
// back afterwards; lines() gives what was written, one entry per line.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "util/Logger.h"

class LogCapture {
public:
    LogCapture() : oldStamp_(logger.stamp), oldLevel_(logger.level) {
        logger.close();
        logger.stamp = 0;
        logger.level = 1;
        logger.open(dir_.file("test.log"), 1);
        ScopeTrace::resetLevel();
    }
    ~LogCapture() {
        logger.close();
        logger.stamp = oldStamp_;
        logger.level = oldLevel_;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream in(TempDir::read(dir_.file("test.log")));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            result.push_back(line);
        }
        return result;
    }
    // The lines that start with prefix, in order.
    std::vector<std::string> linesStarting(const std::string& prefix) const {
        std::vector<std::string> result;
        for (const std::string& line : lines())
            if (line.rfind(prefix, 0) == 0)
                result.push_back(line);
        return result;
    }
    bool has(const std::string& line) const {
        for (const std::string& each : lines())
            if (each == line)
                return true;
        return false;
    }

private:
    TempDir dir_;
    int oldStamp_;
    int oldLevel_;
};
