#include "platform/PlatformLog.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

void toStderr(const char* line) {
    std::fprintf(stderr, "%s\n", line);
}

std::atomic<LogSink> currentSink{toStderr};

}  // namespace

LogSink setLogSink(LogSink sink) {
    return currentSink.exchange(sink ? sink : toStderr);
}

void logLine(const char* line) {
    currentSink.load()(line ? line : "");
}

}  // namespace platform
