// Start of jukovant. The main window is not part of this build yet, so the program says so,
// shows where its settings and library will live, and ends.
#include <cstdio>

#include "platform/Paths.h"
#include "platform/Registry.h"

namespace {

void showSetting(HKEY key, const char* name) {
    char text[1000] = {};
    DWORD type = 0;
    DWORD size = sizeof text - 1;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
        std::printf("  %s = %s\n", name, text);
    } else {
        std::printf("  %s is not set\n", name);
    }
}

}  // namespace

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("Jukovant version: 2.0.2 2007-01-16 22:50:18\n");
    std::printf(
        "The main window is not built yet. This build has the platform layer (strings,\n"
        "lists, files, the settings store) and the string helpers of the utility library.\n");
    std::printf("Settings file: %s\n", platform::registryFilePath().c_str());
    std::printf("Default data folder: %s\n", platform::defaultDataDir().c_str());
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Jukovant", 0, KEY_QUERY_VALUE, &key) ==
        ERROR_SUCCESS) {
        showSetting(key, "DbLocation");
        showSetting(key, "SkinName");
        RegCloseKey(key);
    } else {
        std::printf("  no settings stored yet\n");
    }
    return 0;
}
