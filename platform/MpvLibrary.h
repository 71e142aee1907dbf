// libmpv, opened when the first engine starts rather than linked into the program: its
// dependencies (the decoders, the audio and video outputs) are hundreds of libraries, whose
// loading alone costs about 50 MB of memory and a noticeable part of the start-up, also in
// runs that never play a song (a window-less rebuild, the tests of everything else).
#pragma once

#include <mpv/client.h>

namespace platform {

// The libmpv calls the engine makes, resolved from the shared library.
struct MpvApi {
    unsigned long (*client_api_version)();
    mpv_handle* (*create)();
    int (*initialize)(mpv_handle*);
    void (*terminate_destroy)(mpv_handle*);
    const char* (*error_string)(int);
    void (*free)(void*);
    int (*set_option_string)(mpv_handle*, const char*, const char*);
    int (*command)(mpv_handle*, const char**);
    int (*command_string)(mpv_handle*, const char*);
    int (*set_property)(mpv_handle*, const char*, mpv_format, void*);
    int (*set_property_string)(mpv_handle*, const char*, const char*);
    int (*get_property)(mpv_handle*, const char*, mpv_format, void*);
    char* (*get_property_string)(mpv_handle*, const char*);
    mpv_event* (*wait_event)(mpv_handle*, double);
    void (*set_wakeup_callback)(mpv_handle*, void (*)(void*), void*);
    int (*observe_property)(mpv_handle*, uint64_t, const char*, mpv_format);
    int (*request_log_messages)(mpv_handle*, const char*);
};

// The library's calls, opened on the first call and kept for the run; null, with the reason
// in the platform log, when no libmpv of a compatible client API is installed.
const MpvApi* mpvApi();

}  // namespace platform
