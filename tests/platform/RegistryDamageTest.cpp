// Settings files a hostile user or a broken disk can leave behind: each opens to a clear
// result (read, or set aside with the store starting empty), and writes work afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Registry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kKey = "Software\\Jukovant";
const std::string kHead = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n";

class RegistryDamageTest : public ::testing::Test {
protected:
    RegistryDamageTest() : env_("JUKOVANT_CONFIG_DIR", dir_.path().c_str()) {}

    CString storeFile() const { return dir_.file("registry"); }

    static HKEY open() {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, "", 0,
                                 KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    // The string stored under name, or "<missing>" (also for a value too long for the buffer).
    static std::string getString(HKEY key, const char* name) {
        char buffer[1000] = {};
        DWORD type = 0;
        DWORD size = sizeof buffer - 1;
        if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS)
            return "<missing>";
        return buffer;
    }

    TempDir dir_;
    ScopedEnv env_;
    testsupport::LogCapture log_;
};

}  // namespace

TEST_F(RegistryDamageTest, EveryDamagedFileOpensToAClearResultAndLaterWritesWork) {
    std::string garbage(8192, '\0');
    unsigned seed = 7;
    for (char& c : garbage) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    const std::string longName(100000, 'k');
    const struct {
        const char* name;
        std::string bytes;
        bool setAside;  // false: the file is read and kept
    } cases[] = {
        {"binary garbage", garbage, true},
        {"half a line", kHead + "\"Name\"=\"va", true},
        {"wrong header", "REGEDIT5\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n\"Name\"=\"v\"\n",
         true},
        // A NUL inside a quoted name is taken as part of that name: the file is read.
        {"NUL bytes inside a name",
         kHead + std::string("\"Na\0me\"=\"v\"\n", 12) + "\"Name\"=\"kept\"\n", false},
        {"NUL bytes alone", std::string(4096, '\0'), true},
        {"a key of 100,000 characters",
         kHead + "\"" + longName + "\"=\"long\"\n\"Name\"=\"kept\"\n", false},
        {"a value of 100,000 characters",
         kHead + "\"Big\"=\"" + longName + "\"\n\"Name\"=\"kept\"\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(storeFile() + ".damaged");
        TempDir::write(storeFile(), c.bytes);
        RegTakeStoreNotice();
        HKEY key = open();
        ASSERT_NE(key, nullptr);
        const CString notice = RegTakeStoreNotice();
        if (c.setAside) {
            EXPECT_EQ(getString(key, "Name"), "<missing>");
            EXPECT_EQ(TempDir::read(storeFile() + ".damaged"), c.bytes);
            EXPECT_NE(notice.Find("is damaged and cannot be read"), -1) << notice;
        } else {
            EXPECT_EQ(getString(key, "Name"), "kept");
            EXPECT_EQ(notice, "");
        }
        const char* text = "JVClassic";
        ASSERT_EQ(RegSetValueEx(key, "SkinName", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                static_cast<DWORD>(std::strlen(text) + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        key = open();
        EXPECT_EQ(getString(key, "SkinName"), "JVClassic");
        if (!c.setAside) {
            EXPECT_EQ(getString(key, "Name"), "kept");
        }
        RegCloseKey(key);
    }
}
