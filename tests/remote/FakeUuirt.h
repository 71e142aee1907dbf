// The tests' side of the fake USB-UIRT driver libraries built beside the tests.
#pragma once

#include <dlfcn.h>

#include <initializer_list>
#include <string>

// The path of a variant: "fakeuuirt", "fakeuuirt_nolearn", "fakeuuirt_v255", "fakeuuirt_v257".
inline std::string fakeDriver(const char* variant) {
    return std::string(JV_FAKE_UUIRT_DIR) + "/lib" + variant + ".so";
}

// The test's handle on the driver copy the receiver has loaded.
class DriverControl {
public:
    explicit DriverControl(const std::string& path)
        : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        if (!handle_)
            return;
        fire_ = reinterpret_cast<int (*)(const char*)>(dlsym(handle_, "fakeUuirtFire"));
        waitIdle_ = reinterpret_cast<void (*)()>(dlsym(handle_, "fakeUuirtWaitIdle"));
    }
    ~DriverControl() {
        if (handle_)
            dlclose(handle_);
    }
    bool loaded() const { return handle_ != nullptr; }
    // Hands the codes to the driver's thread and waits until it has delivered them all.
    void fire(std::initializer_list<const char*> codes) {
        for (const char* c : codes) fire_(c);
        waitIdle_();
    }
    void fireNoWait(const char* code) { fire_(code); }

private:
    void* handle_;
    int (*fire_)(const char*) = nullptr;
    void (*waitIdle_)() = nullptr;
};

// Whether the library at path is loaded in this process now.
inline bool isLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}
