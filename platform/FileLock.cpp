#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

FileLock::Result FileLock::lockFile(const char* path, Kind kind, Wait wait, Access access) {
    release();
    const mode_t mode = access == Access::kEveryone ? 0666 : 0600;
    const int fd = openFile(path, O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(Result::kOpenFailed, errno);
    // The umask may have taken bits away; a file of another user stays as it is.
    if (access == Access::kEveryone)
        fchmod(fd, mode);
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

FileLock::Result FileLock::fail(Result result, int error) {
    error_ = error;
    errorText_ = std::strerror(error);
    return result;
}

}  // namespace platform
