// While it lives, every write of the settings store fails as it does on a full disk: the
// store file stays as it was and the reason is the system's text for ENOSPC.
#pragma once

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/CString.h"
#include "platform/Registry.h"

class FullDiskRegistry {
public:
    FullDiskRegistry() : previous_(platform::setRegistryWriter(fail)) {}
    FullDiskRegistry(const FullDiskRegistry&) = delete;
    FullDiskRegistry& operator=(const FullDiskRegistry&) = delete;
    ~FullDiskRegistry() { platform::setRegistryWriter(previous_); }

    // The reason a failed write of the store at storePath gives.
    static CString reason(const CString& storePath) {
        return "cannot write " + storePath + ": " + std::strerror(ENOSPC);
    }

private:
    static bool fail(const char* path, std::string_view, CString* error) {
        *error = reason(path);
        return false;
    }

    platform::RegistryWriter previous_;
};
