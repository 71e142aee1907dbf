#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent) {
    std::string pattern = parent + "/jvtest-XXXXXX";
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "cannot create a temporary folder in " << parent;
    path_ = pattern;
}

std::string TempDir::onAnotherFileSystem(const CString& than) {
    struct stat here {};
    if (stat(than, &here) != 0)
        return "";
    const char* home = std::getenv("HOME");
    for (const char* folder : {"/dev/shm", "/tmp", "/var/tmp", home}) {
        struct stat there {};
        if (folder && stat(folder, &there) == 0 && S_ISDIR(there.st_mode) &&
            there.st_dev != here.st_dev && access(folder, W_OK) == 0)
            return folder;
    }
    return "";
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_.str(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_.str(), ignored);
}

std::string TempDir::read(const CString& path) {
    std::ifstream in(path.str(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void TempDir::write(const CString& path, std::string_view bytes) {
    std::ofstream out(path.str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    hadOld_ = old != nullptr;
    if (old)
        old_ = old;
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (hadOld_) {
        setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}
