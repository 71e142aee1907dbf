// The main window's options for a bench run in a work folder: no splash, no start sound, and
// the locks of the run inside the folder.
#pragma once

#include <string>

#include "player/mainwindow/CPlayerDlg.h"

inline CPlayerDlg::Options benchWindowOptions(const std::string& work) {
    CPlayerDlg::Options options;
    options.showSplash = false;
    options.playStartupSound = false;
    options.sessionLockPath = (work + "/machine.lock").c_str();
    options.privateLockPath = (work + "/user.lock").c_str();
    return options;
}
