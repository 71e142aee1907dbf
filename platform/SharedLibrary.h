// A shared library loaded at run time and unloaded with the object.
//
// Every reference of the library is bound when it loads (RTLD_NOW), so a library that lacks
// one of its own dependencies fails in open() rather than at some later call; its symbols are
// not offered to libraries loaded after it (RTLD_LOCAL). A file name without '/' is looked
// for on the dynamic linker's search path; a caller that must not run a library found in an
// unexpected place passes an absolute path.
//
// Pointers taken from symbol() are good until close(). Failures are results, with the dynamic
// linker's text in errorText(); that text is kept per thread by the linker, so one object
// serves one thread at a time.
#pragma once

#include <string>

namespace platform {

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary() { close(); }

    // A library already open is closed first. false, with errorText(), when it cannot load.
    bool open(const char* file);
    // The address of name, or null (with errorText()) when the library has no such symbol or
    // none is open.
    void* symbol(const char* name);
    // symbol() as a pointer to a function of the type the caller states.
    template <typename Function>
    Function function(const char* name) {
        return reinterpret_cast<Function>(symbol(name));
    }
    // Unloads the library; true when none was open. false, with errorText(), when the linker
    // refused: the library may then stay mapped, but this object no longer holds it.
    bool close();

    bool isOpen() const { return handle_ != nullptr; }
    const std::string& errorText() const { return errorText_; }

private:
    void takeLinkerError(const char* fallback);

    void* handle_ = nullptr;
    std::string errorText_;
};

}  // namespace platform
