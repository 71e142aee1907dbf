#include "platform/FileView.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/FileOpen.h"

namespace platform {

FileView::~FileView() {
    close();
}

bool FileView::open(const char* path) {
    close();
    error_.Empty();
    fd_ = openRegularFile(path, status_, error_);
    if (fd_ < 0)
        return false;
    size_ = static_cast<uint64_t>(status_.st_size);
    return true;
}

void FileView::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

ssize_t FileView::readAt(uint64_t offset, void* buffer, size_t n) {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    if (offset >= size_)
        return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    size_t got = 0;
    while (got < n) {
        const ssize_t r =
            pread(fd_, static_cast<char*>(buffer) + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0) {
            errno = EIO;  // the file ends before the size it had at open
            return -1;
        }
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace platform
