// Where the program's files live on this system.
#pragma once

#include "platform/CString.h"

namespace platform {

// $JUKOVANT_CONFIG_DIR, else $XDG_CONFIG_HOME/jukovant, else ~/.config/jukovant.
CString configDir();
// The settings store file: <configDir>/registry.
CString registryFilePath();
// $XDG_DATA_HOME/jukovant, else ~/.local/share/jukovant.
CString defaultDataDir();
// The running program's full path; empty when it cannot be found.
CString executablePath();
// The folder of executablePath(), without a trailing '/'; empty when unknown.
CString executableDir();
// The folder of the read-only files that come with the program (shipped skins, help): when
// installed, ../share/jukovant beside the executable; when run from a build tree, that tree's
// copy of resources/ (the tree is the nearest folder above the executable that holds
// CMakeCache.txt). Empty when neither exists.
CString resourceDir();
// Creates path and its missing parents; TRUE when the folder exists afterwards.
bool makeFolders(const CString& path);

}  // namespace platform
