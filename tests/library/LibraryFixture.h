// A world of its own for each library test: settings store, data folder and main log inside
// a temporary folder, and a scripted prompter that records every message box.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "library/CSong.h"
#include "library/MDatabase.h"
#include "platform/CString.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "util/Logger.h"
#include "util/RegistryKey.h"
#include "util/ScriptedPrompter.h"
#include "util/SettingsNames.h"

using testsupport::AsUnprivilegedUser;

class LibraryFixture : public ::testing::Test {
protected:
    // A file of the audio fixtures.
    static std::string fixture(const char* name) {
        return std::string(std::getenv("JV_TEST_DATA")) + "/audio/" + name;
    }

    LibraryFixture()
        : configEnv_("JUKOVANT_CONFIG_DIR", (root_.path() + "/config").c_str()),
          xdgDataEnv_("XDG_DATA_HOME", (root_.path() + "/xdg-data").c_str()),
          prompterScope_(prompter_) {
        ScopeTrace::resetLevel();
        std::filesystem::create_directories(dataDir().str());
    }

    CString logPath() const { return root_.path() + "/test.log"; }
    std::string logText() const { return TempDir::read(logPath()); }
    bool logHas(const std::string& text) const { return logText().find(text) != std::string::npos; }
    CString dataDir() const { return root_.path() + "/data"; }
    CString dataFile(const char* name) const { return dataDir() + "/" + name; }
    std::string readData(const char* name) const { return TempDir::read(dataFile(name)); }

    static CString regString(const char* name) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        return key.readCString(name, "<none>");
    }
    static void setRegString(const char* name, const CString& value) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.writeString(name, value);
    }

    // A song of the library; an empty text leaves that key out.
    static SongPtr song(const char* genre, const char* artist, const char* album, const char* title,
                        const char* file, const char* track = "", const char* year = "") {
        SongPtr s(new CSong);
        s->set("TCON", genre);
        s->set("TPE1", artist);
        s->set("TALB", album);
        s->set("TIT2", title);
        s->set("FILE", file);
        s->set("TRCK", track);
        s->set("TYER", year);
        return s;
    }

    // The labels of a list in store order.
    static std::vector<std::string> labels(const MList& list) {
        std::vector<std::string> out;
        for (MListIter it(list); it.more();) out.emplace_back(it.next().labelView());
        return out;
    }
    // The "FILE" of every title record of a list, in store order.
    static std::vector<std::string> files(const MList& list) {
        std::vector<std::string> out;
        for (MListIter it(list); it.more();) out.push_back(it.next().childValue("FILE").str());
        return out;
    }

    // Captions and texts of the boxes shown so far.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& box : prompter_.boxes()) out.push_back(box.text.str());
        return out;
    }

    TempDir root_;
    testsupport::LogCapture log_{root_.path() + "/test.log"};
    ScopedEnv configEnv_;
    ScopedEnv xdgDataEnv_;
    ScriptedPrompter prompter_;
    ScopedPrompter prompterScope_;

private:
};
