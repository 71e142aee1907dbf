#include "platform/FileOpen.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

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

int openRegularFile(const char* path, struct stat& st, CString& error) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    st = {};
    const int fd = openFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        error.Format("cannot open %s: %s", path, std::strerror(err));
        errno = err;
        return -1;
    }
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
    // Regular files ignore the flag; clearing it keeps later reads plain blocking reads.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::FILE* openStream(const char* path, const char* mode) {
    if (!readOnlyMode(mode)) {
        opens.fetch_add(1, std::memory_order_relaxed);
        return std::fopen(path, mode);
    }
    struct stat st {};
    CString error;
    const int fd = openRegularFile(path, st, error);
    if (fd < 0) {
        // A missing file is usual for a reader; one that is there but cannot be read is not.
        if (st.st_mode != 0) {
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

int makeTemporaryFile(char* pattern, int flags) {
    opens.fetch_add(1, std::memory_order_relaxed);
    return mkostemp(pattern, flags);
}

uint64_t fileOpenCount() {
    return opens.load(std::memory_order_relaxed);
}

}  // namespace platform
