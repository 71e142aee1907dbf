// Where the platform layer reports failures. The layer sits below the program's log, so the
// program installs its own sink at start-up; until then reports go to standard error.
#pragma once

namespace platform {

using LogSink = void (*)(const char* line);

// Installs sink (null restores the standard-error sink). Returns the previous sink.
LogSink setLogSink(LogSink sink);

// Sends one line, without line end, to the current sink.
void logLine(const char* line);

}  // namespace platform
