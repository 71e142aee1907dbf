// The program's log files. Each line is built from up to six parts joined by one blank (up
// to the first empty part), optionally after a "%Y%m%d:%H%M%S " time stamp, and ends in
// "\r\n". Lines from every thread and every Logger are serialised by logLock. A file that
// grows past 1,000,000 bytes is cut to its last half, followed by the version line; the cut
// reads only the file the log holds open and replaces it by a rename, with its permissions.
#pragma once

#include "platform/CFile.h"
#include "platform/CString.h"
#include "platform/CriticalSection.h"

class Logger {
public:
    static constexpr int64_t kTrimLimit = 1000000;

    Logger() = default;
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    ~Logger() { close(); }

    // Opens (creating when missing) path for appending, or empty when truncate is exactly 1.
    // An empty path means "Jukovant.log" beside the executable. FALSE leaves the log closed.
    // The log is one of the program's own files (platform/LinkAside.h): a symbolic link at
    // path is set aside, never followed, and the first line of the log made in its place says
    // so; a new log is 0600, and anything but a regular file is refused.
    BOOL open(CString path, int truncate);
    void close();

    // Writes only while level is above 0.
    void log(const CString& p1, const CString& p2 = "", const CString& p3 = "",
             const CString& p4 = "", const CString& p5 = "", const CString& p6 = "");
    // Writes whatever the level; nothing while the log is closed.
    void write(const CString& p1, const CString& p2 = "", const CString& p3 = "",
               const CString& p4 = "", const CString& p5 = "", const CString& p6 = "");
    // write() for C strings; a null pointer stands for the empty string.
    void writeStrings(const char* p1, const char* p2 = nullptr, const char* p3 = nullptr,
                      const char* p4 = nullptr, const char* p5 = nullptr, const char* p6 = nullptr);
    // The size check run inside every write, with logLock held.
    void trimIfLarge();

    const CString& getPath() const { return path; }

    // Public switches, set by the owner after construction.
    int stamp = 1;          // prefix each line with the local date and time
    int trim = 1;           // cut the file when it grows past the limit
    int noDebugOutput = 0;  // when 0, lines also go to the debug output
    int level = 1;          // log() writes only while this is above 0
    int isOpen = 0;

private:
    CString path;
    CFile file;
};

// The version line written at start-up and after every cut of the log.
extern const char* const kVersionLine;

// The program's main log.
extern Logger logger;
// Held while any line is written to any log; a thread may take it again while holding it.
extern CCriticalSection logLock;

// Logs "<indent>name begin" on construction and "<indent>name end" on destruction, with one
// blank of indentation per nesting level (0 to 20, wrapping to 0 beyond 20).
class ScopeTrace {
public:
    explicit ScopeTrace(const CString& name);
    ScopeTrace(const ScopeTrace&) = delete;
    ScopeTrace& operator=(const ScopeTrace&) = delete;
    ~ScopeTrace();

    // The nesting level now (shared by all threads).
    static int currentLevel();
    static void resetLevel();

private:
    CString name_;
};
