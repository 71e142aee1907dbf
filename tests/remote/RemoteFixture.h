// A world of its own for each remote-control test: a settings store and main log in a
// temporary folder, a scripted prompter that records every message box, a tick count the test
// moves by hand, and no receiver left behind.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <functional>
#include <string>

#include "platform/Registry.h"
#include "remote/RemoteReceiver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "util/RegistryKey.h"
#include "util/ScriptedPrompter.h"
#include "util/SettingsNames.h"

class RemoteFixture : public ::testing::Test {
protected:
    RemoteFixture()
        : configEnv_("JUKOVANT_CONFIG_DIR", (root_.path() + "/config").c_str()),
          log_(root_.path() + "/test.log"),
          prompterScope_(prompter_) {
        ticks() = 100000;
        RemoteReceiver::setTickSource([] { return ticks(); });
        RemoteReceiver::deleteReceiver();
        RemoteReceiver::setType(0);
    }
    ~RemoteFixture() override {
        RemoteReceiver::deleteReceiver();
        RemoteReceiver::setTickSource(nullptr);
    }

    static DWORD& ticks() {
        static DWORD now = 0;
        return now;
    }

    std::string logText() const { return log_.text(); }
    CString path(const char* name) const { return root_.file(name); }

    static void setStoredType(DWORD type) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.writeDWORD("RemoteReceiverType", type);
    }

    // Runs the event loop until done() holds or the time is up. The bound only ends a test
    // that has gone wrong, so it is generous for a loaded machine.
    static bool waitFor(const std::function<bool()>& done, int ms = 30000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return true;
    }

    TempDir root_;
    ScopedEnv configEnv_;
    testsupport::LogCapture log_;
    ScriptedPrompter prompter_;
    ScopedPrompter prompterScope_;
};
