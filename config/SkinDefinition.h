// Reads a skin's definition: SkinDef.jvsd of its folder, with the user's SkinDefCustom.jvsd
// read over it when asked. The one place the definition files are read: the Display settings
// read the current skin's through it and hand it to the live skin the windows draw with.
#pragma once

#include "platform/CString.h"
#include "util/RegistryKey.h"

class SkinDefinition {
public:
    // Fills into (a file-mode key on folder's SkinDef.jvsd) from the files of folder; false
    // when folder has no SkinDef.jvsd (into is then empty).
    static bool read(const CString& folder, RegistryKey& into, bool withCustom = true);
};
