// A fresh folder under the system temp folder, removed with everything in it at the end of
// the test; and a scoped change of one environment variable.
#pragma once

#include <string>
#include <string_view>

#include "platform/CString.h"

class TempDir {
public:
    TempDir();
    // A fresh folder under `parent` instead.
    explicit TempDir(const std::string& parent);
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const CString& path() const { return path_; }
    CString file(const char* name) const { return path_ + "/" + name; }

    static std::string read(const CString& path);
    static void write(const CString& path, std::string_view bytes);

    // A folder this user may write on another file system than `than`'s (the shared memory
    // one, the temporary folders, the tests' home in the build tree, whichever differs first);
    // "" when the machine has none.
    static std::string onAnotherFileSystem(const CString& than);

private:
    CString path_;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string name_;
    std::string old_;
    bool hadOld_;
};
