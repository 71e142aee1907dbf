// A world of its own for the library dialogs' tests: settings store, data folder and main log
// inside a temporary folder, the settings object with the shipped skin, a music library on
// that data folder, the WindowCallbacks record that reaches both, and a scripted prompter that
// records every message box.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "config/JVConfig.h"
#include "controls/window/WindowCallbacks.h"
#include "library/MusicLib.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "util/Logger.h"
#include "util/RegistryKey.h"
#include "util/ScriptedPrompter.h"
#include "util/SettingsNames.h"

class DialogWorld : public ::testing::Test {
protected:
    DialogWorld()
        : configEnv_("JUKOVANT_CONFIG_DIR", (root_.path() + "/config").c_str()),
          xdgConfigEnv_("XDG_CONFIG_HOME", (root_.path() + "/xdg-config").c_str()),
          xdgDataEnv_("XDG_DATA_HOME", (root_.path() + "/xdg-data").c_str()),
          homeEnv_("HOME", root_.path().c_str()),
          prompterScope_(prompter_) {
        std::filesystem::create_directories(dataDir().str());
        setRegString("DbLocation", dataDir());
        settings_ = std::make_unique<JVConfig>("Configuration");
        settings_->addPages();
        lib_ = std::make_unique<mdb::MusicLib>();
        lib_->init(1);
        current() = this;
        callbacks_.getSettings = [] { return current()->settings_.get(); };
        callbacks_.getMusicLib = [] { return current()->lib_.get(); };
    }
    ~DialogWorld() override {
        lib_->library().dirty = 0;
        current() = nullptr;
    }

    static DialogWorld*& current() {
        static DialogWorld* world = nullptr;
        return world;
    }

    CString dataDir() const { return root_.path() + "/data"; }
    CString playlistFile(const char* name) const {
        return dataDir() + "/playlists/" + name + ".m3u";
    }
    std::string logText() const { return log_.text(); }

    static void setRegString(const char* name, const CString& value) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.writeString(name, value);
    }
    static CString regString(const char* name) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        return key.readCString(name, "<none>");
    }
    static DWORD regDword(const char* name, DWORD defaultValue) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        return key.readDWORD(name, defaultValue);
    }
    static void setRegDword(const char* name, DWORD value) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.writeDWORD(name, value);
    }

    // A song record; an empty text leaves that key out.
    struct SongFields {
        const char* genre = "";
        const char* artist = "";
        const char* album = "";
        const char* title = "";
        const char* file = "";
        const char* track = "";
        const char* year = "";
        const char* length = "";
    };
    static SongPtr song(const SongFields& f) {
        SongPtr s(new CSong);
        const std::pair<const char*, const char*> pairs[] = {
            {"TCON", f.genre}, {"TPE1", f.artist}, {"TALB", f.album}, {"TIT2", f.title},
            {"FILE", f.file},  {"TRCK", f.track},  {"TYER", f.year},  {"TLEN", f.length}};
        for (const auto& [key, value] : pairs) s->set(key, value);
        return s;
    }

    // Writes a window's picture into the test output folder (the working folder of the test
    // run, where ctest keeps its files) for a person to look at.
    static void screenshot(QWidget& window, const char* name) {
        const std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
        std::filesystem::create_directories(folder);
        const QImage picture = window.grab().toImage();
        ASSERT_TRUE(picture.save(QString::fromStdString((folder / name).string()), "PNG"));
    }

    TempDir root_;
    testsupport::LogCapture log_{root_.path() + "/test.log"};
    ScopedEnv configEnv_;
    ScopedEnv xdgConfigEnv_;
    ScopedEnv xdgDataEnv_;
    ScopedEnv homeEnv_;
    ScriptedPrompter prompter_;
    ScopedPrompter prompterScope_;
    std::unique_ptr<JVConfig> settings_;
    std::unique_ptr<mdb::MusicLib> lib_;
    WindowCallbacks callbacks_;
};
