// A regular file opened for reading, seen as it was when it was opened: its size is taken
// once and no read goes past it, so a file that grows while it is read shows nothing new,
// and one that shrinks or is cut short makes a read fail instead of looking like an early
// end. Opening never blocks and refuses everything that is not a regular file (a FIFO, a
// device, a folder), so a FIFO or a link to /dev/zero named like an audio file can neither
// hang nor spin a reader. A file replaced or removed after opening is still read through
// the open descriptor. One object serves one thread at a time.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>

#include "platform/CString.h"
#include "platform/FileOpen.h"  // openRegularFile, which open() goes through

namespace platform {

class FileView {
public:
    FileView() = default;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;
    ~FileView();

    // False with error() when the file cannot be opened or is no regular file.
    bool open(const char* path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The size at open.
    uint64_t size() const { return size_; }
    const struct stat& status() const { return status_; }
    const CString& error() const { return error_; }

    // Reads up to n bytes at offset: the count read, short only where the view ends; -1
    // (errno set, EIO when the file was cut short since it was opened) on failure.
    ssize_t readAt(uint64_t offset, void* buffer, size_t n);

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    struct stat status_ {};
    CString error_;
};

}  // namespace platform
