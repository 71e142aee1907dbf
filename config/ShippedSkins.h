// The skins that come with the program, copied into the user's skins folder on first start.
#pragma once

#include "platform/CString.h"

class ShippedSkins {
public:
    // Copies every skin folder of source (the resource folder's skins) that skinsDir lacks.
    // A skin is copied into a hidden folder beside its place first and renamed into place
    // whole, so an interrupted copy never leaves a half skin that would count as present.
    // Skins already there are never touched. Returns the number of skins copied; failures
    // are logged, and told in *failures (a line each, with the system's reason) when given.
    static int copyMissing(const CString& source, const CString& skinsDir,
                           CString* failures = nullptr);
};
