// The registry key under HKEY_LOCAL_MACHINE that holds the program's settings.
#pragma once

inline constexpr const char* kSettingsKey = "Software\\Jukovant";
