#include "platform/TempLeftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/OwnUser.h"
#include "platform/PlatformLog.h"

namespace platform {
namespace {

bool isTail(std::string_view tail) {
    if (tail.size() != kTemporaryTailLength)
        return false;
    for (const char c : tail) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The folder of path and its last name; "." for a bare name.
std::pair<std::string, std::string> split(const char* path) {
    const std::string whole(path);
    const size_t slash = whole.rfind('/');
    if (slash == std::string::npos)
        return {".", whole};
    return {slash == 0 ? "/" : whole.substr(0, slash), whole.substr(slash + 1)};
}

}  // namespace

bool isTemporaryName(std::string_view name, std::string_view target) {
    const size_t head = target.size() + kTemporaryInfix.size();
    return !target.empty() && name.size() == head + kTemporaryTailLength &&
           name.substr(0, target.size()) == target &&
           name.substr(target.size(), kTemporaryInfix.size()) == kTemporaryInfix &&
           isTail(name.substr(head));
}

std::string_view temporaryTargetOf(std::string_view name) {
    const size_t suffix = kTemporaryInfix.size() + kTemporaryTailLength;
    if (name.size() <= suffix)
        return {};
    const std::string_view target = name.substr(0, name.size() - suffix);
    return isTemporaryName(name, target) ? target : std::string_view();
}

bool removeLeftoverTemporary(const char* folder, const char* name) {
    if (temporaryTargetOf(name).empty())
        return false;
    const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    bool removed = false;
    // O_NOFOLLOW: a link under the name is never opened, so never taken for a leftover.
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ownUser() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // The name must still be the file checked: unlink removes whatever it names now.
        struct stat now {};
        if (fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
            now.st_ino == st.st_ino && ::unlinkat(dir, name, 0) == 0) {
            removed = true;
            CString line;
            line.Format("Removed the temporary file of an interrupted write: %s/%s", folder, name);
            logLine(line);
        }
    }
    if (fd >= 0)
        ::close(fd);
    ::close(dir);
    return removed;
}

int removeLeftoverTemporariesOf(const char* target) {
    const auto [folder, base] = split(target);
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* d = ::readdir(dir)) {
            if (isTemporaryName(d->d_name, base))
                names.emplace_back(d->d_name);
        }
        ::closedir(dir);
    }
    int removed = 0;
    for (const std::string& name : names)
        removed += removeLeftoverTemporary(folder.c_str(), name.c_str()) ? 1 : 0;
    return removed;
}

}  // namespace platform
