// What tells one version of a file on disk from another: its modification time to the
// nanosecond, its identity (device and inode) and its size. A file replaced by a rename gets
// a new identity, so a replacement shows even within the same second.
#pragma once

#include <cstdint>

namespace platform {

struct FileStamp {
    int64_t modifiedNs = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;

    bool operator==(const FileStamp& other) const = default;
};

// FALSE (and a zero stamp) when the file cannot be reached.
bool getFileStamp(const char* path, FileStamp& stamp);

}  // namespace platform
