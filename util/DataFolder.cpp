#include "util/DataFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/Paths.h"

namespace DataFolder {

CString problem(const CString& folder) {
    if (folder.IsEmpty() || folder[0] != '/')
        return "is not a full path";
    struct stat st {};
    if (::stat(folder, &st) != 0)
        return errno == ENOENT ? CString("does not exist")
                               : "cannot be reached (" + CString(std::strerror(errno)) + ")";
    if (!S_ISDIR(st.st_mode))
        return "is not a folder";
    return CString();
}

CString inUse(const CString& stored) {
    return stored.IsEmpty() || !problem(stored).IsEmpty() ? platform::defaultDataDir() : stored;
}

}  // namespace DataFolder
