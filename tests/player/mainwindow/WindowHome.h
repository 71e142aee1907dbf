// What a test of the whole main window stands in: a home folder of its own with the settings
// and the data folder inside it, every question answered with 1, and the options of a start
// without splash or start-up sound, on a FakeEngine the test can reach.
#pragma once

#include <memory>
#include <string>

#include "player/mainwindow/CPlayerDlg.h"
#include "tests/platform/FakeEngine.h"
#include "tests/support/TempDir.h"
#include "util/AppMessageBox.h"
#include "util/ScriptedPrompter.h"

class WindowHome {
public:
    WindowHome()
        : config_("JUKOVANT_CONFIG_DIR", (dir.path() + "/config").c_str()),
          data_("XDG_DATA_HOME", (dir.path() + "/data").c_str()),
          installed_(prompter) {}
    WindowHome(const WindowHome&) = delete;
    WindowHome& operator=(const WindowHome&) = delete;

    // The options of a start; the engine it makes (songs of 200 s) is kept in engine.
    CPlayerDlg::Options options() {
        CPlayerDlg::Options o;
        o.showSplash = false;
        o.playStartupSound = false;
        o.engine = [this]() -> std::unique_ptr<PlaybackEngine> {
            auto made = std::make_unique<FakeEngine>();
            made->durationValue = 200;
            engine = made.get();
            return made;
        };
        o.sessionLockPath = dir.file("machine.lock");
        o.privateLockPath = dir.file("user.lock");
        return o;
    }

    std::string path(const char* name) const { return std::string(dir.path()) + "/" + name; }

    TempDir dir;
    ScriptedPrompter prompter{{}, 1};
    FakeEngine* engine = nullptr;

private:
    ScopedEnv config_;
    ScopedEnv data_;
    ScopedPrompter installed_;
};
