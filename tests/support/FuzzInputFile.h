// A fuzz target's input as a file that the readers open by path like any other: an anonymous
// file in memory, one a program, emptied and written again for each input, and named by its
// descriptor under /proc/self/fd.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "platform/CString.h"

// The path of the file holding the size bytes at data, "" when they cannot be put there. name
// names the file the first time.
inline CString fuzzInputFile(const char* name, const uint8_t* data, size_t size) {
    static const int fd = memfd_create(name, 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return CString();
    CString path;
    path.Format("/proc/self/fd/%d", fd);
    return path;
}
