// The settings store's key and the names of the values that more than one folder reads or
// writes, each with the default a reader takes when the value is missing.
#pragma once

#include "platform/WinTypes.h"

// Under HKEY_LOCAL_MACHINE.
inline constexpr const char* kSettingsKey = "Software\\Jukovant";

namespace settings {

// The data folder; empty means the XDG data folder.
inline constexpr const char* kDbLocation = "DbLocation";
inline constexpr const char* kDbLocationDefault = "";
// The main log's level: 0 writes only what is always written.
inline constexpr const char* kLogging = "Logging";
inline constexpr DWORD kLoggingDefault = 1;
// The audio output the player uses (an mpv "ao" value such as pulse, alsa or null); empty
// leaves the choice to mpv.
inline constexpr const char* kAudioOutput = "AudioOutput";
inline constexpr const char* kAudioOutputDefault = "";

// The web server asked whether a newer release exists ("host" or "host:port"); empty, the
// default, sends nothing.
inline constexpr const char* kVersionCheckHost = "VersionCheckHost";
inline constexpr const char* kVersionCheckHostDefault = "";

}  // namespace settings
