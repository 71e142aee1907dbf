// The rebuild of a run without a window, as the main window's start-up does it: the music
// folder and exclusion lists come from the settings (of rebuildFolder when it is named, else
// of the data folder in force); with a rebuildFolder the library uses it for this run only,
// never storing it as the data folder. Returns the process's exit status: 0, or 1 when the
// rebuilt library could not be saved or no music folder was found (the old one is then left
// as it was; the reason goes to standard error). A music folder that held songs and is now
// empty, or on another disk than at the last scan, counts as not found: an unmounted disk's
// songs are kept. Before the rebuild, the leftovers of a killed run leave the data folder.
#pragma once

#include "platform/CString.h"

int runRebuildOnly(const CString& rebuildFolder);
