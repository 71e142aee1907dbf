#include "player/startup/CPlayerApp.h"

#include <cstdio>

#include "library/LoadAhead.h"
#include "platform/Paths.h"
#include "player/startup/RebuildOnlyRun.h"
#include "player/startup/WindowedRun.h"
#include "util/DataFolder.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/Settings.h"
#include "util/SettingsNames.h"

CPlayerApp::CPlayerApp(int argc, const char* const* argv) {
    CString arguments;
    for (int i = 0; i < argc; ++i) {
        const CString argument = argv[i] ? argv[i] : "";
        arguments_.push_back(argument.str());
        commandLine += (i > 0 ? " " : "") + argument;
        if (i == 0)
            continue;
        arguments += (i > 1 ? " " : "") + argument;
        // Only an argument of its own counts, never a part of the program's path or of a
        // folder name.
        if (argument == "rebuild")
            rebuildOnly = 1;
    }
    // The folder is the rest of the line after "dir=", blanks and later words included.
    const int dir = arguments.Find("dir=");
    if (rebuildOnly && dir >= 0)
        rebuildFolder = arguments.Mid(dir + 4);
}

CString CPlayerApp::logPath(const CString& dbLocation) const {
    if (rebuildOnly)
        return (rebuildFolder.IsEmpty() ? dbLocation : rebuildFolder) + "/Jukovant.RebuildDb.log";
    return dbLocation + "/Jukovant.log";
}

int CPlayerApp::InitInstance() {
    CString dbLocation;
    DWORD logging = 1;
    {
        Settings reg;
        dbLocation = reg.readText(settings::kDbLocation, settings::kDbLocationDefault);
        logging = reg.readNumber(settings::kLogging, settings::kLoggingDefault);
    }
    // The log lives where the library does this run (the music library says why in a box).
    dbLocation = DataFolder::inUse(dbLocation);
    // This system's data folder is made on the first start, so that its log is kept too.
    if (dbLocation == platform::defaultDataDir() && !FileUtil::IsDirectory(dbLocation))
        platform::makeFolders(dbLocation);
    logger.open(logPath(dbLocation), 0);
    logger.level = static_cast<int>(logging);
    logger.write(kVersionLine);
    logger.write(commandLine);
    if (!allocator.IsEmpty())
        logger.write("Allocator:", allocator);

    if (rebuildOnly)
        return runRebuildOnly(rebuildFolder);

    // The library's files are read while the window is made; the load takes them (LoadAhead).
    // The reading begins once the Qt application stands: beside its making (the display's
    // plug-ins loaded and mapped) the two slowed each other, the application by 10 to 30 ms.
    const int status =
        runWindowed(arguments_, releaseMemory, [&dbLocation] { LoadAhead::start(dbLocation); });
    LoadAhead::drop();
    logger.write("shutdown");
    return status;
}
