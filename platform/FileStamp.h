// What tells one version of a file on disk from another: its modification time to the
// nanosecond, its identity (device and inode) and its size. A file replaced by a rename gets
// a new identity, so a replacement shows even within the same second.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/CString.h"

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
// The stamp of a file's status (an open file's fstat).
FileStamp stampOf(const struct stat& st);
// Whether the name path (links followed) still holds the file of expected, unchanged. A
// writer that read a file and replaces or rewrites it asks just before it does, so that a
// file another program put there meanwhile (a better rip, a sync tool's copy) or changed is
// never lost to old contents; FALSE with the reason otherwise.
bool holdsSameFile(const char* path, const FileStamp& expected, CString& reason);
// Tests only: a stand-in for that other program. holdsSameFile calls it with the path before
// it looks. Null (the default) outside tests.
void setSameFileRaceForTests(void (*race)(const char* path));

}  // namespace platform
