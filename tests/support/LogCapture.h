// The program's main log captured for a test. For the rest of a scope the log is written to a
// file of the test's own, without time stamps, at level 1 and with trace indentation from 0,
// and the platform layer's reports go into the same file. At the end the log goes back to the
// file, stamp and level it had (closed when it was closed) and the platform layer to its
// previous sink, so that a capture inside another one hands the log back to it.
//
// Only the thread that made the capture may end it; other threads may write the log meanwhile,
// as they may at any time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/PlatformLog.h"
#include "tests/support/TempDir.h"

namespace testsupport {

class LogCapture {
public:
    // The log in a temporary folder of the capture's own.
    LogCapture();
    // The log on path, emptied first: for a fixture that keeps its files in one folder.
    explicit LogCapture(const CString& path);
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture();

    // Whether the log could be opened on the capture's file.
    bool opened() const { return opened_; }
    const CString& path() const { return path_; }

    // Everything written so far, with its "\r\n" line ends.
    std::string text() const;
    // The lines written so far, without their line ends.
    std::vector<std::string> lines() const;
    // The lines that start with prefix, in order.
    std::vector<std::string> linesStarting(const std::string& prefix) const;
    // Whether one whole line is line.
    bool has(const std::string& line) const;

private:
    void start();

    std::optional<TempDir> dir_;
    CString path_;
    bool opened_ = false;
    bool wasOpen_ = false;
    CString oldPath_;
    int oldStamp_ = 1;
    int oldLevel_ = 1;
    platform::LogSink oldSink_ = nullptr;
};

}  // namespace testsupport
