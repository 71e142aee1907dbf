// A world of its own for each settings test: settings store, data folder, autostart folder and
// main log inside a temporary folder, and a scripted prompter that records every message box.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/PlayerCallbacks.h"
#include "platform/CString.h"
#include "platform/Paths.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "util/Logger.h"
#include "util/RegistryKey.h"
#include "util/ScriptedPrompter.h"
#include "util/SettingRanges.h"
#include "util/SettingsNames.h"

class ConfigFixture : public ::testing::Test {
protected:
    ConfigFixture()
        : configEnv_("JUKOVANT_CONFIG_DIR", (root_.path() + "/config").c_str()),
          xdgConfigEnv_("XDG_CONFIG_HOME", (root_.path() + "/xdg-config").c_str()),
          xdgDataEnv_("XDG_DATA_HOME", (root_.path() + "/xdg-data").c_str()),
          prompterScope_(prompter_) {
        ScopeTrace::resetLevel();
        SettingRanges::forgetReports();
    }

    CString logPath() const { return root_.path() + "/test.log"; }
    std::string logText() const { return TempDir::read(logPath()); }
    // The data folder a first start picks.
    CString dataDir() const { return root_.path() + "/xdg-data/jukovant"; }
    CString path(const char* name) const { return root_.file(name); }

    // Values of the settings key, read the way the program reads them.
    static CString regString(const char* name, const char* defaultValue = "<none>") {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        return key.readCString(name, defaultValue);
    }
    static DWORD regDword(const char* name, DWORD defaultValue = 0xDEADBEEF) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        return key.readDWORD(name, defaultValue);
    }
    static void setString(const char* name, const char* value) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.writeString(name, value);
    }
    static void setDword(const char* name, DWORD value) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.writeDWORD(name, value);
    }

    // A copy of the shipped JVClassic skin under another name in folder.
    static void copyShippedSkin(const CString& folder, const char* name) {
        const std::filesystem::path from = (platform::resourceDir() + "/skins/JVClassic").str();
        const std::filesystem::path to = (folder + "/" + name).str();
        std::filesystem::create_directories(to);
        std::filesystem::copy(from, to,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }

    TempDir root_;
    testsupport::LogCapture log_{root_.path() + "/test.log"};
    ScopedEnv configEnv_;
    ScopedEnv xdgConfigEnv_;
    ScopedEnv xdgDataEnv_;
    ScriptedPrompter prompter_;
    ScopedPrompter prompterScope_;

private:
};

// Calls the callback slots made; the slots are plain function pointers, so they record into
// process-wide state that each test resets.
struct CallbackLog {
    static inline std::string calls;
    static inline CString dbLocation;

    static void reset(const CString& folder = "") {
        calls.clear();
        dbLocation = folder;
    }
    static PlayerCallbacks record() {
        PlayerCallbacks callbacks;
        callbacks.redraw = [] { calls += "redraw;"; };
        callbacks.reinit = [] { calls += "reinit;"; };
        callbacks.setDbLocation = [](CString folder) {
            calls += "setDbLocation " + folder.str() + ";";
            dbLocation = folder;
        };
        callbacks.getDbLocation = [](CString* out) {
            *out = dbLocation;
            return out;
        };
        return callbacks;
    }
};
