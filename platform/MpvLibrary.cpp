#include "platform/MpvLibrary.h"

#include <cstdio>

#include "platform/PlatformLog.h"
#include "platform/SharedLibrary.h"

namespace platform {

namespace {

// The names the library is installed under, newest first; the unversioned name only exists
// where the development files are installed.
constexpr const char* kLibraryNames[] = {"libmpv.so.2", "libmpv.so.1", "libmpv.so"};

void report(const char* detail) {
    char line[512];
    std::snprintf(line, sizeof line, "mpv: cannot use libmpv: %s", detail);
    logLine(line);
}

template <typename Function>
bool resolve(SharedLibrary& library, const char* name, Function& slot) {
    slot = library.function<Function>(name);
    if (slot)
        return true;
    char detail[256];
    std::snprintf(detail, sizeof detail, "%s is missing", name);
    report(detail);
    return false;
}

bool load(MpvApi& api) {
    // Never deleted, so never unloaded: mpv's threads may outlive a failed engine, and the
    // run's end must not pull the code from under them.
    static SharedLibrary* const library = new SharedLibrary;
    bool opened = false;
    for (const char* name : kLibraryNames) {
        opened = library->open(name);
        if (opened)
            break;
    }
    if (!opened) {
        report(library->errorText().c_str());
        return false;
    }
    bool ok = resolve(*library, "mpv_client_api_version", api.client_api_version) &&
              resolve(*library, "mpv_create", api.create) &&
              resolve(*library, "mpv_initialize", api.initialize) &&
              resolve(*library, "mpv_terminate_destroy", api.terminate_destroy) &&
              resolve(*library, "mpv_error_string", api.error_string) &&
              resolve(*library, "mpv_free", api.free) &&
              resolve(*library, "mpv_set_option_string", api.set_option_string) &&
              resolve(*library, "mpv_command", api.command) &&
              resolve(*library, "mpv_command_string", api.command_string) &&
              resolve(*library, "mpv_set_property", api.set_property) &&
              resolve(*library, "mpv_set_property_string", api.set_property_string) &&
              resolve(*library, "mpv_get_property", api.get_property) &&
              resolve(*library, "mpv_get_property_string", api.get_property_string) &&
              resolve(*library, "mpv_wait_event", api.wait_event) &&
              resolve(*library, "mpv_set_wakeup_callback", api.set_wakeup_callback) &&
              resolve(*library, "mpv_observe_property", api.observe_property) &&
              resolve(*library, "mpv_request_log_messages", api.request_log_messages);
    // The structures the engine reads (events, end-of-file reasons) are those of the major
    // version it was built against.
    if (ok && api.client_api_version() >> 16 != MPV_CLIENT_API_VERSION >> 16) {
        char detail[128];
        std::snprintf(detail, sizeof detail, "client API %lu.%lu installed, %lu.x needed",
                      api.client_api_version() >> 16, api.client_api_version() & 0xffff,
                      static_cast<unsigned long>(MPV_CLIENT_API_VERSION) >> 16);
        report(detail);
        ok = false;
    }
    return ok;
}

}  // namespace

const MpvApi* mpvApi() {
    static MpvApi api;
    static const bool loaded = load(api);
    return loaded ? &api : nullptr;
}

}  // namespace platform
