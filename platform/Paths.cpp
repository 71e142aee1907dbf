#include "platform/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/PathName.h"

namespace platform {
namespace {

CString envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? CString(v) : CString();
}

CString homeDir() {
    CString home = envOrEmpty("HOME");
    if (home.IsEmpty()) {
        if (const passwd* pw = getpwuid(getuid()))
            home = pw->pw_dir;
    }
    return home;
}

}  // namespace

CString configDir() {
    CString dir = envOrEmpty("JUKOVANT_CONFIG_DIR");
    if (!dir.IsEmpty())
        return dir;
    dir = envOrEmpty("XDG_CONFIG_HOME");
    if (!dir.IsEmpty())
        return dir + "/jukovant";
    return homeDir() + "/.config/jukovant";
}

CString registryFilePath() {
    return configDir() + "/registry";
}

CString defaultDataDir() {
    const CString dir = envOrEmpty("XDG_DATA_HOME");
    if (!dir.IsEmpty())
        return dir + "/jukovant";
    return homeDir() + "/.local/share/jukovant";
}

CString executablePath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return CString();
    return CString(buffer, static_cast<int>(n));
}

CString executableDir() {
    return parentFolder(executablePath());
}

CString resourceDir() {
    const CString exeDir = executableDir();
    if (exeDir.IsEmpty())
        return CString();
    struct stat st {};
    const CString installed = exeDir + "/../share/jukovant";
    if (stat(installed, &st) == 0 && S_ISDIR(st.st_mode))
        return installed;
    // Build trees put executables a few folders below their root.
    CString dir = exeDir;
    for (int depth = 0; depth < 4 && dir.GetLength() > 1; ++depth) {
        if (stat(dir + "/CMakeCache.txt", &st) == 0) {
            const CString resources = dir + "/resources";
            if (stat(resources, &st) == 0 && S_ISDIR(st.st_mode))
                return resources;
            return CString();
        }
        dir = parentFolder(dir);
        if (dir.IsEmpty())
            dir = "/";
    }
    return CString();
}

bool makeFolders(const CString& path) {
    if (path.IsEmpty())
        return false;
    struct stat st {};
    if (stat(path, &st) == 0)
        return S_ISDIR(st.st_mode);
    const int slash = path.ReverseFind('/');
    if (slash > 0 && !makeFolders(path.Left(slash)))
        return false;
    return mkdir(path, 0777) == 0 || errno == EEXIST;
}

}  // namespace platform
