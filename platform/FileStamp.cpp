#include "platform/FileStamp.h"

#include <sys/stat.h>

namespace platform {

bool getFileStamp(const char* path, FileStamp& stamp) {
    stamp = FileStamp{};
    struct stat st {};
    if (!path || stat(path, &st) != 0)
        return false;
    stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    return true;
}

}  // namespace platform
