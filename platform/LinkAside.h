// The program's own files (the library and its side files, the playlists, the logs, the caches,
// the settings store) may live in a folder that other users can write to: a family's shared
// data folder is group-writable. A symbolic link found at the name of such a file was put there
// by someone, and the program never writes or reads its file through it: the link is set aside
// and the program makes its own file under the name.
//
// The link is renamed to "<name>.link-set-aside" rather than removed, so that the user can still
// see who made it (its owner) and where it led; only where that rename is impossible (a folder
// under the new name) is the link removed. Either way the link itself is moved or removed:
// rename(2) and unlink(2) never follow a link at their last name, so the file it leads to is
// never touched. A link under the set-aside name is replaced by the next one.
#pragma once

#include "platform/CString.h"

namespace platform {

inline constexpr const char* kLinkAsideSuffix = ".link-set-aside";

enum class LinkAside {
    kNone,      // no symbolic link at the path
    kSetAside,  // renamed to <path>.link-set-aside
    kRemoved,   // the rename was refused, the link removed
    kFailed,    // a link is there and neither could be done (a folder of another user that
                // has the sticky bit, a read-only file system)
};

// Moves a symbolic link at path out of the way as above. Unless the result is kNone, report
// holds a line for the log that names the link, where it led and what became of it.
LinkAside setAsideLink(const char* path, CString& report);

// rename(2) of from over to, one of the program's own files: a symbolic link at to is set aside
// first (its report goes to the platform log). Whatever else is at to is replaced by the rename
// itself, which also replaces a link planted after the check, never the file it leads to.
// FALSE with errno as rename left it.
bool renameOverOwnFile(const char* from, const char* to);

}  // namespace platform
