#include "platform/PathName.h"

#include <cstdlib>
#include <memory>

namespace platform {

CString parentFolder(const CString& path) {
    const int slash = path.ReverseFind('/');
    if (slash < 0)
        return CString();
    return slash == 0 ? CString("/") : path.Left(slash);
}

CString baseName(const CString& path) {
    const int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString joinPath(const CString& folder, const CString& name) {
    if (folder.IsEmpty())
        return name;
    return folder.Right(1) == "/" ? folder + name : folder + "/" + name;
}

CString resolvedPath(const CString& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path, nullptr), &std::free);
    return real ? CString(real.get()) : path;
}

}  // namespace platform
