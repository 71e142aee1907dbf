#include "util/Logger.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/LinkAside.h"
#include "platform/Paths.h"
#include "platform/PlatformLog.h"
#include "util/String.h"

const char* const kVersionLine = "Jukovant version: 2.0.2 2007-01-16 22:50:18";

CCriticalSection logLock;
Logger logger;

namespace {

constexpr int kMaxTraceLevel = 20;
std::atomic<int> traceLevel{0};

// Debug output goes to standard error, and only when JUKOVANT_DEBUG_OUTPUT is set, since
// jvtag's standard error is part of what it shows the user.
void debugOutput(const CString& line) {
    static const bool wanted = std::getenv("JUKOVANT_DEBUG_OUTPUT") != nullptr;
    if (wanted)
        std::fputs(line, stderr);
}

// Failures reported by the platform layer go to the main log once it is open.
void platformToLog(const char* line) {
    if (logger.isOpen) {
        logger.write(line);
    } else {
        std::fprintf(stderr, "%s\n", line);
    }
}

const bool platformRouted = (platform::setLogSink(platformToLog), true);

}  // namespace

BOOL Logger::open(CString newPath, int truncate) {
    (void)platformRouted;
    if (newPath.IsEmpty()) {
        const CString folder = platform::executableDir();
        if (!folder.IsEmpty())
            newPath = folder + "/Jukovant.log";
    }
    CSingleLock lock(&logLock, TRUE);
    file.Close();
    // Closed until the open below succeeds: a platform report meanwhile goes to standard error.
    isOpen = 0;
    path = newPath;
    if (path.IsEmpty())
        return FALSE;
    // The log's folder may be shared with other users. A link at its name was put there by one
    // of them: it is set aside here, so that its report can go into the log made in its place,
    // and the open below never follows one planted after this.
    CString aside;
    const platform::LinkAside found = platform::setAsideLink(path, aside);
    UINT flags =
        CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::modePrivate;
    if (truncate != 1)
        flags |= CFile::modeNoTruncate;
    isOpen = file.Open(path, flags) ? 1 : 0;
    if (isOpen)
        file.SeekToEnd();
    if (found != platform::LinkAside::kNone) {
        if (isOpen)
            write(aside);
        else
            platform::logLine(aside);
    }
    return isOpen;
}

void Logger::close() {
    CSingleLock lock(&logLock, TRUE);
    file.Close();
    isOpen = 0;
}

void Logger::log(const CString& p1, const CString& p2, const CString& p3, const CString& p4,
                 const CString& p5, const CString& p6) {
    if (level > 0)
        write(p1, p2, p3, p4, p5, p6);
}

void Logger::write(const CString& p1, const CString& p2, const CString& p3, const CString& p4,
                   const CString& p5, const CString& p6) {
    if (!isOpen)
        return;
    CString line;
    if (stamp) {
        const time_t now = time(nullptr);
        struct tm parts {};
        localtime_r(&now, &parts);
        char text[32];
        strftime(text, sizeof text, "%Y%m%d:%H%M%S ", &parts);
        line = text;
    }
    line += p1;
    for (const CString* part : {&p2, &p3, &p4, &p5, &p6}) {
        if (part->IsEmpty())
            break;
        line += " ";
        line += *part;
    }
    line += "\r\n";
    if (!noDebugOutput)
        debugOutput(line);

    CSingleLock lock(&logLock, TRUE);
    trimIfLarge();
    if (!isOpen)
        return;
    file.SeekToEnd();
    file.Write(line.c_str(), static_cast<UINT>(line.GetLength()));
    file.Flush();
}

void Logger::writeStrings(const char* p1, const char* p2, const char* p3, const char* p4,
                          const char* p5, const char* p6) {
    write(p1, p2, p3, p4, p5, p6);
}

void Logger::trimIfLarge() {
    CSingleLock lock(&logLock, TRUE);
    if (!trim || !isOpen)
        return;
    const int64_t length = file.GetLength();
    if (length <= kTrimLimit)
        return;
    const int64_t half = length / 2;
    std::string kept(static_cast<size_t>(half), '\0');
    file.Seek(length - half, CFile::begin);
    kept.resize(file.Read(kept.data(), static_cast<UINT>(half)));
    // The cut log keeps the permissions of the file read, the log open now, whatever another
    // user may have put at its name since.
    struct stat own {};
    const bool ownKnown = fstat(file.GetDescriptor(), &own) == 0;
    // The kept half replaces the file in one step, so a crash here never loses the log.
    file.Close();
    isOpen = 0;
    platform::AtomicFile cut(path);
    if (ownKnown)
        cut.setMode(own.st_mode & 07777);
    if (!cut.open() || !cut.write(kept))
        return;
    // A link planted at the name since the open: set aside here so that its report goes into
    // the cut log rather than to standard error.
    CString aside;
    const platform::LinkAside found = platform::setAsideLink(path, aside);
    if (!cut.commit()) {
        if (found != platform::LinkAside::kNone)
            platform::logLine(aside);
        return;
    }
    if (!open(path, 0))
        return;
    write(kVersionLine);
    if (found != platform::LinkAside::kNone)
        write(aside);
}

ScopeTrace::ScopeTrace(const CString& name) : name_(name) {
    int level = traceLevel.load();
    logger.log(String::indent(level) + name_ + " begin");
    int next = 0;
    do {
        next = level + 1 > kMaxTraceLevel ? 0 : level + 1;
    } while (!traceLevel.compare_exchange_weak(level, next));
}

ScopeTrace::~ScopeTrace() {
    int level = traceLevel.load();
    int next = 0;
    do {
        next = level - 1 < 0 ? 0 : level - 1;
    } while (!traceLevel.compare_exchange_weak(level, next));
    logger.log(String::indent(next) + name_ + " end");
}

int ScopeTrace::currentLevel() {
    return traceLevel.load();
}

void ScopeTrace::resetLevel() {
    traceLevel.store(0);
}
