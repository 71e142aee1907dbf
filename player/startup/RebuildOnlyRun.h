// The rebuild of a run without a window, as the main window's start-up does it: the music
// folder and exclusion lists come from the settings (of rebuildFolder when it is named, else
// of the data folder in force); with a rebuildFolder the library uses it for this run only,
// never storing it as the data folder. Returns the process's exit status (below); what went
// wrong goes to standard error. A music folder that held songs and is now empty, or on
// another disk than at the last scan, counts as not found: an unmounted disk's songs are
// kept. Before the rebuild, the leftovers of a killed run leave the data folder.
#pragma once

#include "platform/CString.h"

// The library was rebuilt and saved.
constexpr int kRebuildDone = 0;
// Nothing was saved: the rebuilt library could not be written, no music folder was found, or
// the list of music folders or exclusions could not be read. The library on disk is as it was.
constexpr int kRebuildFailed = 1;
// The library was rebuilt and saved, but some folders could not be listed or entered (a
// folder's mode, a disk error): the songs the library had in them are kept as they were, and
// the folders are named on standard error with the system's reason.
constexpr int kRebuildFoldersUnreadable = 2;

int runRebuildOnly(const CString& rebuildFolder);
