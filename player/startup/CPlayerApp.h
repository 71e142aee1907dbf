// The application object of jukovant: it reads the command line, opens the log and starts
// the program. With the argument "rebuild" the run rebuilds the music library of the data
// folder (or of the folder named by "dir=...") without any window and ends; otherwise the
// windowed start follows (WindowedRun.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CPlayerApp {
public:
    // Takes the program's arguments (argv[0] is the program's path).
    CPlayerApp(int argc, const char* const* argv);

    // The start-up; returns the process's exit status.
    int InitInstance();

    // The log file of this run: <folder>/Jukovant.RebuildDb.log for a rebuild, else
    // <DbLocation>/Jukovant.log.
    CString logPath(const CString& dbLocation) const;

    BOOL rebuildOnly = 0;
    CString rebuildFolder;  // named with "dir=" in a rebuild; "" when none
    CString commandLine;    // the program's path and arguments, joined by blanks
    CString allocator;      // the allocator serving the process, logged after the command line
    // Gives the allocator's free memory back to the system; run once the window's start is
    // over. Null: nothing to do.
    std::function<void()> releaseMemory;

private:
    std::vector<std::string> arguments_;  // argv as given, for the Qt application
};
