// The data folder a run keeps its library, log and skins in: the stored DbLocation when it
// names a folder by its full path, else this system's data folder. A relative, missing or
// unreachable value never makes the current folder (or a mount point's empty folder) the
// place the program reads and writes.
#pragma once

#include "platform/CString.h"

namespace DataFolder {

// What is wrong with folder as a data folder ("is not a full path", "does not exist", ...);
// empty when it can be used.
CString problem(const CString& folder);

// The folder to use for the stored value: the value when it can be used, this system's data
// folder when the value is empty or cannot be.
CString inUse(const CString& stored);

}  // namespace DataFolder
