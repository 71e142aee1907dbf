#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/FifoGuard.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kKey = "Software\\Jukovant";

class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() : env_("JUKOVANT_CONFIG_DIR", dir_.path().c_str()) {}

    CString storeFile() const { return dir_.file("registry"); }

    static HKEY open(const char* sub = kKey) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, sub, 0, "", 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    static LONG setString(HKEY key, const char* name, const char* text) {
        return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             static_cast<DWORD>(std::strlen(text) + 1));
    }
    static LONG setDword(HKEY key, const char* name, DWORD value) {
        return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    }
    // The string stored under name, or "<type N>" / "<missing>".
    static std::string getString(HKEY key, const char* name) {
        char buffer[1000] = {};
        DWORD type = 0;
        DWORD size = sizeof buffer;
        if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS) {
            return "<missing>";
        }
        if (type != REG_SZ)
            return "<type " + std::to_string(type) + ">";
        return buffer;
    }

    TempDir dir_;
    ScopedEnv env_;
    testsupport::LogCapture log_;
};

}  // namespace

TEST_F(RegistryTest, WritesTheRegedit4TextForm) {
    HKEY key = open();
    ASSERT_EQ(setString(key, "SkinName", "JV \"Classic\" \\ two"), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, "Logging", 42), ERROR_SUCCESS);
    const BYTE block[] = {0x0a, 0xff, 0x00};
    ASSERT_EQ(RegSetValueEx(key, "ColorPickerMRU", 0, REG_BINARY, block, 3), ERROR_SUCCESS);
    RegCloseKey(key);
    HKEY irman = open("Software\\Jukovant\\Irman");
    ASSERT_EQ(setDword(irman, "Port", 1), ERROR_SUCCESS);
    RegCloseKey(irman);

    EXPECT_EQ(TempDir::read(storeFile()),
              "REGEDIT4\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n"
              "\"SkinName\"=\"JV \\\"Classic\\\" \\\\ two\"\n"
              "\"Logging\"=dword:0000002a\n"
              "\"ColorPickerMRU\"=hex:0a,ff,00\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Jukovant\\Irman]\n"
              "\"Port\"=dword:00000001\n");
}

TEST_F(RegistryTest, ReadsBackEveryTypeAndReportsTheStoredType) {
    HKEY key = open();
    setString(key, "Text", "multi\r\nline \xC3\xA9");
    setDword(key, "Number", 0xFFFFFFFF);
    RegCloseKey(key);

    key = open();
    EXPECT_EQ(getString(key, "Text"), "multi\r\nline \xC3\xA9");
    EXPECT_EQ(getString(key, "Number"), "<type 4>");  // a caller asking for text sees the type
    EXPECT_EQ(getString(key, "number"), "<type 4>");  // names match ignoring case
    DWORD value = 0, size = 4, type = 0;
    EXPECT_EQ(
        RegQueryValueEx(key, "Number", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    EXPECT_EQ(getString(key, "Absent"), "<missing>");

    char small[3];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 15u);  // the needed size, zero byte included
    EXPECT_EQ(RegDeleteValue(key, "Text"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "Text"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(getString(key, "Text"), "<missing>");
    RegCloseKey(key);
}

TEST_F(RegistryTest, ReadsAHandEditedFile) {
    TempDir::write(storeFile(),
                   "\xEF\xBB\xBFREGEDIT4\r\n\r\n; my settings\r\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\r\n"
                   "\"DbLocation\"=\"/music db\"\r\n"
                   "\"Table\"=hex:01,02,\\\r\n  03,04\r\n"
                   "@=\"default\"\r\n");
    HKEY key = open();
    EXPECT_EQ(getString(key, "DbLocation"), "/music db");
    EXPECT_EQ(getString(key, ""), "default");
    BYTE table[8] = {};
    DWORD size = sizeof table, type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "Table", nullptr, &type, table, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(table[3], 4);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ADamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    const std::string damaged[] = {
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n\"Name\"=\"cut sh",
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n\"N\"=hex:0a,f",
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant\n",
        "REGEDIT4\n\"Orphan\"=\"value\"\n",
        "\x01\x02 random bytes \xFF\n",
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n\"N\"=dword:123456789\n",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        std::remove(storeFile() + ".damaged");
        TempDir::write(storeFile(), text);
        const size_t logged = log_.text().size();
        HKEY key = open();
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(getString(key, "Name"), "<missing>");
        EXPECT_EQ(TempDir::read(storeFile() + ".damaged"), text);
        EXPECT_EQ(access(storeFile(), F_OK), -1);
        const std::string reported = log_.text().substr(logged);
        EXPECT_NE(reported.find("is damaged and cannot be read (line "), std::string::npos)
            << reported;
        const CString notice = RegTakeStoreNotice();
        EXPECT_EQ(notice.Find("The settings file\r\n" + storeFile() +
                              "\r\nis damaged and cannot be read (line "),
                  0)
            << notice;
        EXPECT_NE(notice.Find("It was set aside as\r\n" + storeFile() + ".damaged\r\n"), -1);
        EXPECT_EQ(RegTakeStoreNotice(), "");

        // Later writes work and leave the damaged copy alone.
        EXPECT_EQ(setString(key, "SkinName", "JVClassic"), ERROR_SUCCESS);
        RegCloseKey(key);
        key = open();
        EXPECT_EQ(getString(key, "SkinName"), "JVClassic");
        RegCloseKey(key);
        EXPECT_EQ(TempDir::read(storeFile() + ".damaged"), text);
    }
}

TEST_F(RegistryTest, WhatStandsInTheFilesPlaceIsSetAsideUnderAFreeName) {
    // Earlier damaged copies are never replaced.
    TempDir::write(storeFile() + ".damaged", "first");
    mkdir(storeFile(), 0700);
    TempDir::write(storeFile() + "/inside", "kept");
    HKEY key = open();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(setDword(key, "Logging", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(TempDir::read(storeFile() + ".damaged"), "first");
    EXPECT_EQ(TempDir::read(storeFile() + ".damaged.2/inside"), "kept");
    EXPECT_NE(TempDir::read(storeFile()).find("\"Logging\"=dword:00000001"), std::string::npos);
    const CString notice = RegTakeStoreNotice();
    EXPECT_NE(notice.Find("is a folder, not a file"), -1) << notice;
    EXPECT_NE(notice.Find(storeFile() + ".damaged.2"), -1) << notice;

    // A FIFO is never opened for reading, which would wait for a writer for ever.
    std::remove(storeFile());
    {
        FifoGuard fifo(storeFile().str());
        ASSERT_TRUE(fifo.made());
        key = open();
        ASSERT_NE(key, nullptr);
        EXPECT_FALSE(fifo.rescued());
    }
    EXPECT_EQ(getString(key, "Logging"), "<missing>");
    RegCloseKey(key);
    struct stat st {};
    ASSERT_EQ(lstat(storeFile() + ".damaged.3", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_NE(RegTakeStoreNotice().Find("is not a regular file"), -1);
}

TEST_F(RegistryTest, AFileDamagedAfterOpeningIsSetAsideAtTheNextWrite) {
    HKEY key = open();
    TempDir::write(storeFile(), "REGEDIT4\n\"x\n");
    EXPECT_EQ(setString(key, "A", "1"), ERROR_SUCCESS);
    EXPECT_EQ(TempDir::read(storeFile() + ".damaged"), "REGEDIT4\n\"x\n");
    EXPECT_NE(RegTakeStoreNotice(), "");
    RegCloseKey(key);
    key = open();
    EXPECT_EQ(getString(key, "A"), "1");
    RegCloseKey(key);
}

TEST_F(RegistryTest, AStoreThatCannotBeReadIsNeverOverwrittenAndSaysWhy) {
    // A regular file where the store's folder belongs: the path cannot be opened at all.
    TempDir::write(dir_.file("plain"), "not a folder");
    ScopedEnv inside("JUKOVANT_CONFIG_DIR", dir_.file("plain").c_str());
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, "", 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_INVALID_DATA);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegLastErrorText(),
              "cannot open " + dir_.file("plain") + "/registry: Not a directory");
    EXPECT_EQ(TempDir::read(dir_.file("plain")), "not a folder");
    EXPECT_EQ(RegTakeStoreNotice(), "");
}

namespace {

bool diskFull(const char* path, std::string_view, CString* error) {
    *error = CString("cannot write ") + path + ": No space left on device";
    return false;
}

}  // namespace

TEST_F(RegistryTest, AWriteThatFailsLeavesTheStoreAndGivesTheReason) {
    HKEY key = open();
    ASSERT_EQ(setDword(key, "HideGenre", 0), ERROR_SUCCESS);
    EXPECT_EQ(RegLastErrorText(), "");
    const std::string before = TempDir::read(storeFile());
    platform::RegistryWriter previous = platform::setRegistryWriter(diskFull);
    EXPECT_EQ(setDword(key, "HideGenre", 1), ERROR_CANTWRITE);
    EXPECT_EQ(RegDeleteValue(key, "HideGenre"), ERROR_CANTWRITE);
    platform::setRegistryWriter(previous);
    const CString reason = "cannot write " + storeFile() + ": No space left on device";
    EXPECT_EQ(RegLastErrorText(), reason);
    EXPECT_NE(log_.text().find("registry: " + reason.str()), std::string::npos);
    EXPECT_EQ(TempDir::read(storeFile()), before);
    DWORD value = 7, size = 4, type = 0;
    RegQueryValueEx(key, "HideGenre", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    EXPECT_EQ(value, 0u);  // the key's values follow the file, not the failed change
    EXPECT_EQ(setDword(key, "HideGenre", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegLastErrorText(), "");
    RegCloseKey(key);
}

// A settings file the user made read-only is respected, by root too: no write replaces it, and
// each says why. Writable again, it takes writes as before.
TEST_F(RegistryTest, AReadOnlySettingsFileIsNotReplaced) {
    HKEY key = open();
    ASSERT_EQ(setDword(key, "HideGenre", 0), ERROR_SUCCESS);
    const std::string before = TempDir::read(storeFile());
    for (const mode_t mode : {0444, 0400}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(storeFile(), mode), 0);
        EXPECT_EQ(setDword(key, "HideGenre", 1), ERROR_CANTWRITE);
        EXPECT_EQ(RegDeleteValue(key, "HideGenre"), ERROR_CANTWRITE);
        CString reason;
        reason.Format("the settings file %s is read-only (mode %04o), so it is not changed",
                      storeFile().c_str(), static_cast<unsigned>(mode));
        EXPECT_EQ(RegLastErrorText(), reason);
        EXPECT_EQ(TempDir::read(storeFile()), before);
        struct stat st {};
        ASSERT_EQ(stat(storeFile(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    ASSERT_EQ(chmod(storeFile(), 0644), 0);
    EXPECT_EQ(setDword(key, "HideGenre", 1), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ALeftoverTemporaryFileFromACrashChangesNothing) {
    HKEY key = open();
    setString(key, "DbLocation", "/data");
    RegCloseKey(key);
    const std::string before = TempDir::read(storeFile());
    // What a writer killed half-way leaves behind.
    TempDir::write(storeFile() + ".tmp-Ab12Cd", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Softw");

    key = open();
    EXPECT_EQ(getString(key, "DbLocation"), "/data");
    EXPECT_EQ(TempDir::read(storeFile()), before);
    EXPECT_EQ(setString(key, "SkinName", "JVClassic"), ERROR_SUCCESS);
    RegCloseKey(key);
    key = open();
    EXPECT_EQ(getString(key, "DbLocation"), "/data");
    EXPECT_EQ(getString(key, "SkinName"), "JVClassic");
    RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesWrittenByOneProcessAreReadByAnother) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, "", 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        const char text[] = "/from/child";
        const bool ok =
            key && RegSetValueEx(key, "DbLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 sizeof text) == ERROR_SUCCESS;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    HKEY key = open();
    EXPECT_EQ(getString(key, "DbLocation"), "/from/child");
    RegCloseKey(key);
}

TEST_F(RegistryTest, ConcurrentWritersInSeveralProcessesLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kValuesEach = 25;
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            HKEY key = nullptr;
            RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, "", 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr);
            bool ok = key != nullptr;
            for (int i = 0; ok && i < kValuesEach; ++i) {
                const std::string name = "W" + std::to_string(w) + "_" + std::to_string(i);
                const DWORD value = static_cast<DWORD>(w * 1000 + i);
                ok = RegSetValueEx(key, name.c_str(), 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS;
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY key = open();
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kValuesEach; ++i) {
            const std::string name = "W" + std::to_string(w) + "_" + std::to_string(i);
            DWORD value = 0, size = 4, type = 0;
            ASSERT_EQ(RegQueryValueEx(key, name.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(&value), &size),
                      ERROR_SUCCESS)
                << name;
            EXPECT_EQ(value, static_cast<DWORD>(w * 1000 + i));
        }
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, OpenExistingAndAccessRights) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key),
              ERROR_FILE_NOT_FOUND);
    key = open();
    setDword(key, "X", 1);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    EXPECT_NE(setDword(key, "Y", 2), ERROR_SUCCESS);  // opened for reading only
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_INVALID_HANDLE);
}
