#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/FileOpen.h"

namespace platform {

namespace {

int lockOperation(FileLock::Kind kind, FileLock::Wait wait) {
    const int operation = kind == FileLock::Kind::kExclusive ? LOCK_EX : LOCK_SH;
    return wait == FileLock::Wait::kTryOnly ? operation | LOCK_NB : operation;
}

// 0 or the errno of the refusal.
int takeLock(int fd, int operation) {
    while (flock(fd, operation) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      ownsFd_(std::exchange(other.ownsFd_, false)),
      error_(other.error_),
      errorText_(std::move(other.errorText_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        ownsFd_ = std::exchange(other.ownsFd_, false);
        error_ = other.error_;
        errorText_ = std::move(other.errorText_);
    }
    return *this;
}

FileLock::Result FileLock::lock(int fd, Kind kind, Wait wait) {
    release();
    if (const int error = takeLock(fd, lockOperation(kind, wait)); error != 0)
        return fail(error == EWOULDBLOCK ? Result::kBusy : Result::kLockFailed, error);
    fd_ = fd;
    ownsFd_ = false;
    error_ = 0;
    errorText_.clear();
    return Result::kLocked;
}

FileLock::Result FileLock::lockWithin(int fd, Kind kind, std::chrono::milliseconds limit,
                                      const Pause& pause) {
    using std::chrono::milliseconds;
    milliseconds waited{0}, step{10};
    for (;;) {
        const Result result = lock(fd, kind, Wait::kTryOnly);
        if (result != Result::kBusy || waited >= limit) {
            if (result == Result::kBusy) {
                char text[80];
                std::snprintf(text, sizeof text, "another program held the lock for %.1f s",
                              static_cast<double>(waited.count()) / 1000);
                errorText_ = text;
            }
            return result;
        }
        const milliseconds now = std::min(step, limit - waited);
        if (pause)
            pause(now);
        else
            std::this_thread::sleep_for(now);
        waited += now;
        step = std::min(step * 2, milliseconds(100));
    }
}

FileLock::Result FileLock::lockFile(const char* path, Kind kind, Wait wait, Access access) {
    release();
    int fd = -1;
    if (access == Access::kOwner) {
        CString error;
        fd = openOwnFile(path, O_RDWR | O_CREAT, error);
        if (fd < 0 && errno == ELOOP)
            return fail(Result::kOpenFailed, ELOOP, "the lock file is a symbolic link");
        if (fd < 0 && errno == EINVAL)
            return fail(Result::kOpenFailed, EINVAL, "the lock file is not a regular file");
        if (fd < 0)
            return fail(Result::kOpenFailed, errno);
    } else {
        // O_NONBLOCK and O_NOCTTY: a FIFO or a terminal refused below must not hang the open
        // or become the controlling terminal first. The flag does not change how flock waits.
        fd =
            openFile(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
        if (fd < 0 && errno == ELOOP)
            return fail(Result::kOpenFailed, ELOOP, "the lock file is a symbolic link");
        if (fd < 0)
            return fail(Result::kOpenFailed, errno);
        if (!ownRegularFile(fd)) {
            ::close(fd);
            return Result::kOpenFailed;
        }
    }
    const Result result = lock(fd, kind, wait);
    if (result != Result::kLocked) {
        ::close(fd);
        return result;
    }
    ownsFd_ = true;
    return result;
}

void FileLock::release() {
    if (fd_ < 0)
        return;
    // Closing the descriptor this object opened drops the lock with it; a borrowed one stays
    // open for its owner.
    if (ownsFd_)
        ::close(fd_);
    else
        flock(fd_, LOCK_UN);
    fd_ = -1;
    ownsFd_ = false;
}

bool FileLock::ownRegularFile(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        fail(Result::kOpenFailed, errno);
    else if (!S_ISREG(st.st_mode))
        fail(Result::kOpenFailed, EINVAL, "the lock file is not a regular file");
    else if (st.st_uid != geteuid())
        fail(Result::kOpenFailed, EPERM, "the lock file belongs to another user");
    else
        return true;
    return false;
}

FileLock::Result FileLock::fail(Result result, int error) {
    return fail(result, error, std::strerror(error));
}

FileLock::Result FileLock::fail(Result result, int error, const char* text) {
    error_ = error;
    errorText_ = text;
    return result;
}

}  // namespace platform
