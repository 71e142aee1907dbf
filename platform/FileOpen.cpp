#include "platform/FileOpen.h"

#include <fcntl.h>
#include <stdlib.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

std::atomic<uint64_t> opens{0};

}  // namespace

int openFile(const char* path, int flags, mode_t mode) {
    opens.fetch_add(1, std::memory_order_relaxed);
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::FILE* openStream(const char* path, const char* mode) {
    opens.fetch_add(1, std::memory_order_relaxed);
    return std::fopen(path, mode);
}

int makeTemporaryFile(char* pattern, int flags) {
    opens.fetch_add(1, std::memory_order_relaxed);
    return mkostemp(pattern, flags);
}

uint64_t fileOpenCount() {
    return opens.load(std::memory_order_relaxed);
}

}  // namespace platform
