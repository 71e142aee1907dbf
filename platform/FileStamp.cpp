#include "platform/FileStamp.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::atomic<void (*)(const char*)> sameFileRace{nullptr};

}  // namespace

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    return stamp;
}

bool getFileStamp(const char* path, FileStamp& stamp) {
    stamp = FileStamp{};
    struct stat st {};
    if (!path || stat(path, &st) != 0)
        return false;
    stamp = stampOf(st);
    return true;
}

bool holdsSameFile(const char* path, const FileStamp& expected, CString& reason) {
    if (void (*race)(const char*) = sameFileRace.load())
        race(path);
    struct stat st {};
    if (stat(path, &st) != 0) {
        reason.Format("%s is gone: %s", path, std::strerror(errno));
        return false;
    }
    const FileStamp now = stampOf(st);
    if (now.device != expected.device || now.inode != expected.inode)
        reason.Format("another file was put at %s while it was written", path);
    else if (now.size != expected.size || now.modifiedNs != expected.modifiedNs)
        reason.Format("%s was changed by another program while it was written", path);
    else
        return true;
    return false;
}

void setSameFileRaceForTests(void (*race)(const char* path)) {
    sameFileRace = race;
}

}  // namespace platform
