#include "platform/LinkAside.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/PlatformLog.h"

namespace platform {
namespace {

// Where the link leads, as its text says (for the log only: it is never opened).
CString linkText(const char* path) {
    char text[4096];
    const ssize_t n = ::readlink(path, text, sizeof text - 1);
    if (n < 0)
        return "?";
    text[n] = '\0';
    return CString(text);
}

}  // namespace

LinkAside setAsideLink(const char* path, CString& report) {
    struct stat st {};
    if (::lstat(path, &st) != 0 || !S_ISLNK(st.st_mode))
        return LinkAside::kNone;
    const CString target = linkText(path);
    const CString aside = CString(path) + kLinkAsideSuffix;
    if (::rename(path, aside) == 0) {
        report.Format(
            "%s was a symbolic link to %s, not a file of the program's own: the link is "
            "set aside as %s, and the program's file is made anew",
            path, target.c_str(), aside.c_str());
        return LinkAside::kSetAside;
    }
    // Gone in the meantime: nothing is left to set aside.
    if (errno == ENOENT)
        return LinkAside::kNone;
    const int renameError = errno;
    if (::unlink(path) == 0) {
        report.Format(
            "%s was a symbolic link to %s, not a file of the program's own: it cannot "
            "be set aside as %s (%s), so the link is removed, and the program's file "
            "is made anew",
            path, target.c_str(), aside.c_str(), std::strerror(renameError));
        return LinkAside::kRemoved;
    }
    report.Format(
        "%s is a symbolic link to %s, not a file of the program's own, and cannot be "
        "set aside: %s; nothing is written through it",
        path, target.c_str(), std::strerror(errno));
    return LinkAside::kFailed;
}

bool renameOverOwnFile(const char* from, const char* to) {
    CString report;
    if (setAsideLink(to, report) != LinkAside::kNone)
        logLine(report);
    return ::rename(from, to) == 0;
}

}  // namespace platform
