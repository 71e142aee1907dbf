#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

bool SharedLibrary::open(const char* file) {
    close();
    errorText_.clear();
    handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        takeLinkerError("cannot load the library");
        return false;
    }
    return true;
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_) {
        errorText_ = std::string("no library open to look up ") + name;
        return nullptr;
    }
    // Clears an older error, so that the text taken below belongs to this look-up.
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address)
        takeLinkerError((std::string(name) + " is missing").c_str());
    return address;
}

bool SharedLibrary::close() {
    if (!handle_)
        return true;
    void* handle = handle_;
    handle_ = nullptr;
    if (dlclose(handle) == 0)
        return true;
    takeLinkerError("the library cannot be unloaded");
    return false;
}

void SharedLibrary::takeLinkerError(const char* fallback) {
    const char* text = dlerror();
    errorText_ = text ? text : fallback;
}

}  // namespace platform
