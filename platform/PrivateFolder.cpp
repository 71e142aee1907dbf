#include "platform/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Paths.h"

namespace platform {

bool makePrivateFolder(const CString& path, CString& error) {
    if (path.IsEmpty()) {
        error = "no folder given";
        return false;
    }
    struct stat st {};
    if (lstat(path, &st) != 0) {
        const int slash = path.ReverseFind('/');
        const CString parent = slash > 0 ? path.Left(slash) : CString();
        if (!parent.IsEmpty() && !makeFolders(parent)) {
            error.Format("cannot create %s", parent.c_str());
            return false;
        }
        if (mkdir(path, 0700) != 0 && errno != EEXIST) {
            error.Format("cannot create %s: %s", path.c_str(), std::strerror(errno));
            return false;
        }
        if (lstat(path, &st) != 0) {
            error.Format("cannot read the status of %s: %s", path.c_str(), std::strerror(errno));
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode))
        error.Format("%s is not a folder", path.c_str());
    else if (st.st_uid != geteuid())
        error.Format("%s belongs to another user", path.c_str());
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        error.Format("%s may be written by other users", path.c_str());
    else
        return true;
    return false;
}

}  // namespace platform
