// The parts of a path, by '/' alone (no file system access except resolvedPath). An absolute
// path stays absolute: the parent of "/music" is "/", never "".
#pragma once

#include "platform/CString.h"

namespace platform {

// The path before its last '/': "/" for a name in the root, "" when there is no '/'.
CString parentFolder(const CString& path);
// The text after the last '/', the whole path when there is none.
CString baseName(const CString& path);
// folder + '/' + name, with one '/' between them; name alone for an empty folder.
CString joinPath(const CString& folder, const CString& name);
// The path with every symbolic link followed (realpath), so that a write replaces the file
// a link names rather than the link; the path unchanged when it cannot be resolved.
CString resolvedPath(const CString& path);

}  // namespace platform
