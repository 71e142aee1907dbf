// The main window as the window tests start it: no splash, no start-up sound, a fake engine
// that starts, and single-instance lock files of the test's own in home.
#pragma once

#include <memory>

#include "player/mainwindow/CPlayerDlg.h"
#include "tests/platform/FakeEngine.h"
#include "tests/support/TempDir.h"

inline CPlayerDlg::Options testWindowOptions(const TempDir& home) {
    CPlayerDlg::Options o;
    o.showSplash = false;
    o.playStartupSound = false;
    o.engine = []() -> std::unique_ptr<PlaybackEngine> {
        auto engine = std::make_unique<FakeEngine>();
        engine->version = "0.37";
        return engine;
    };
    o.sessionLockPath = home.file("machine.lock");
    o.privateLockPath = home.file("user.lock");
    return o;
}
