// The main window with an Irman emulated on a pseudo-terminal as its configured receiver, for
// the tests that drive the window from the remote. Logging is on: the tests count its traces.
#pragma once

#include <sstream>
#include <string>

#include "player/mainwindow/CPlayerDlg.h"
#include "remote/Irman.h"
#include "remote/RemoteReceiver.h"
#include "tests/player/mainwindow/WindowOptions.h"
#include "tests/remote/IrmanEmulator.h"
#include "tests/remote/RemoteFixture.h"
#include "util/RegistryKey.h"
#include "util/SettingsNames.h"

class EmulatedIrmanWindow : public RemoteFixture {
protected:
    EmulatedIrmanWindow() : data_("XDG_DATA_HOME", (root_.path() + "/data").c_str()) {
        setStoredType(RemoteReceiver::kTypeIrman);
        RegistryKey store(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        store.writeDWORD(settings::kLogging, 1);
        RegistryKey irman(HKEY_LOCAL_MACHINE, Irman::kKeyPath, FALSE);
        irman.writeString("Port", emulator_.port().c_str());
    }

    CPlayerDlg::Options options() const { return testWindowOptions(root_); }
    // Log lines that contain text (traces are indented by their depth).
    int logCount(const std::string& text) const {
        std::istringstream lines(logText());
        int n = 0;
        for (std::string line; std::getline(lines, line);)
            n += line.find(text) != std::string::npos;
        return n;
    }

    ScopedEnv data_;
    IrmanEmulator emulator_;
};
