#include "platform/FileOpen.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/LinkAside.h"
#include "platform/PlatformLog.h"

namespace platform {

namespace {

std::atomic<uint64_t> opens{0};

// "r" or "rb" and the like: read, no update.
bool readOnlyMode(const char* mode) {
    return mode && mode[0] == 'r' && !std::strchr(mode, '+');
}

}  // namespace

int openFile(const char* path, int flags, mode_t mode) {
    opens.fetch_add(1, std::memory_order_relaxed);
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

namespace {

// The reason an open of path failed with err: a symbolic link refused as one, else the system's.
// errno is err again on return.
void openFailed(const char* path, int err, bool linkRefused, CString& error) {
    struct stat link {};
    if (linkRefused && err == ELOOP && lstat(path, &link) == 0 && S_ISLNK(link.st_mode))
        error.Format("%s is a symbolic link", path);
    else
        error.Format("cannot open %s: %s", path, std::strerror(err));
    errno = err;
}

// fd (opened with flags, O_NONBLOCK among them) when it is a regular file, in blocking mode
// again, with its status in st; else it is closed and -1 with errno and the reason in error.
int keepRegularFile(int fd, int flags, const char* path, struct stat& st, CString& error) {
    if (fstat(fd, &st) != 0) {
        const int err = errno;
        error.Format("cannot read the status of %s: %s", path, std::strerror(err));
        st = {};
        ::close(fd);
        errno = err;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error.Format("%s is not a regular file", path);
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Regular files ignore the flag; clearing it keeps later reads plain blocking reads. The
    // flags the file was opened with are its status flags (F_SETFL takes only those), so
    // they need not be asked for.
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace

int openRegularFile(const char* path, struct stat& st, CString& error, Links links) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    st = {};
    const int noLink = links == Links::kRefuse ? O_NOFOLLOW : 0;
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noLink;
    const int fd = openFile(path, flags);
    if (fd < 0) {
        openFailed(path, errno, noLink != 0, error);
        return -1;
    }
    return keepRegularFile(fd, flags, path, st, error);
}

int openOwnFile(const char* path, int flags, CString& error) {
    // O_NONBLOCK: a FIFO put at the name must be refused, not waited on.
    const int all = flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openFile(path, all, 0600);
    if (fd < 0 && errno == ELOOP) {
        CString report;
        const LinkAside aside = setAsideLink(path, report);
        if (aside != LinkAside::kNone)
            logLine(report);
        if (aside == LinkAside::kSetAside || aside == LinkAside::kRemoved)
            fd = openFile(path, all, 0600);
        else
            errno = ELOOP;
    }
    if (fd < 0) {
        openFailed(path, errno, true, error);
        return -1;
    }
    struct stat st {};
    return keepRegularFile(fd, all, path, st, error);
}

bool canOpenForReading(const char* path, CString& reason) {
    const int fd = openFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        reason = std::strerror(error);
        errno = error;
        return false;
    }
    ::close(fd);
    return true;
}

bool canCreateFileIn(const char* folder) {
    std::string pattern = std::string(folder) + "/.jukovant-probe-XXXXXX";
    const int fd = makeTemporaryFile(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(pattern.c_str());
    return true;
}

std::FILE* openStream(const char* path, const char* mode, CString* refusal) {
    if (!readOnlyMode(mode)) {
        opens.fetch_add(1, std::memory_order_relaxed);
        return std::fopen(path, mode);
    }
    struct stat st {};
    CString error;
    const int fd = openRegularFile(path, st, error);
    if (fd < 0) {
        // A missing file is usual for a reader; one that is there but cannot be read is not.
        if (st.st_mode != 0 && refusal) {
            *refusal = error;
        } else if (st.st_mode != 0) {
            const int err = errno;
            logLine(error);
            errno = err;
        }
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, mode);
    if (!stream) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return stream;
}

bool readToEnd(int fd, std::string& out) {
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(chunk, static_cast<size_t>(n));
    }
}

int makeTemporaryFile(char* pattern, int flags) {
    opens.fetch_add(1, std::memory_order_relaxed);
    return mkostemp(pattern, flags);
}

uint64_t fileOpenCount() {
    return opens.load(std::memory_order_relaxed);
}

}  // namespace platform
