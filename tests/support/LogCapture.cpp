/*
 * Redirects the global logger to a capture file and reads that file back for the queries. start
 * saves the logger's settings before it changes them, and the destructor restores them from the
 * same fields.
 */
#include "tests/support/LogCapture.h"

#include <sstream>

#include "util/Logger.h"

namespace testsupport {

namespace {

void toMainLog(const char* line) {
    logger.write(line);
}

}  // namespace

LogCapture::LogCapture() {
    dir_.emplace();
    path_ = dir_->file("test.log");
    start();
}

LogCapture::LogCapture(const CString& path) : path_(path) {
    start();
}

void LogCapture::start() {
    wasOpen_ = logger.isOpen != 0;
    // Must be read before open, which gives the logger the capture's path.
    oldPath_ = logger.getPath();
    oldStamp_ = logger.stamp;
    oldLevel_ = logger.level;
    logger.stamp = 0;
    logger.level = 1;
    opened_ = logger.open(path_, 1) != 0;
    ScopeTrace::resetLevel();
    oldSink_ = platform::setLogSink(toMainLog);
}

LogCapture::~LogCapture() {
    // The sink goes back first, so that platform reports stop coming to the logger before it is
    // closed.
    platform::setLogSink(oldSink_);
    logger.close();
    logger.stamp = oldStamp_;
    logger.level = oldLevel_;
    // Appended to, as the owner of the log had left it.
    if (wasOpen_)
        logger.open(oldPath_, 0);
}

std::string LogCapture::text() const {
    // Read afresh on each call, so lines logged between two calls show up in the second.
    return TempDir::read(path_);
}

std::vector<std::string> LogCapture::lines() const {
    std::vector<std::string> result;
    std::istringstream in(text());
    for (std::string line; std::getline(in, line);) {
        // getline cuts at '\n' and leaves the '\r' of each line end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.push_back(line);
    }
    return result;
}

std::vector<std::string> LogCapture::linesStarting(const std::string& prefix) const {
    std::vector<std::string> result;
    for (const std::string& line : lines())
        if (line.rfind(prefix, 0) == 0)
            result.push_back(line);
    return result;
}

bool LogCapture::has(const std::string& line) const {
    for (const std::string& each : lines())
        if (each == line)
            return true;
    return false;
}

}  // namespace testsupport
