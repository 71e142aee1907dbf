#include "util/SettingsAlert.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/util/FullDiskRegistry.h"
#include "util/Logger.h"
#include "util/RegistryKey.h"
#include "util/ScriptedPrompter.h"

namespace {

constexpr const char* kKey = "Software\\Jukovant";

class SettingsAlertTest : public ::testing::Test {
protected:
    SettingsAlertTest() : env_("JUKOVANT_CONFIG_DIR", dir_.path().c_str()), scope_(prompter_) {
        SettingsAlert::writeWorked();
    }
    void SetUp() override { ASSERT_TRUE(log_.opened()); }

    CString storeFile() const { return dir_.file("registry"); }
    static DWORD stored(const char* name) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
        return key.readDWORD(name, 0xDEAD);
    }

    TempDir dir_;
    ScopedEnv env_;
    testsupport::LogCapture log_;
    ScriptedPrompter prompter_;
    ScopedPrompter scope_;
};

}  // namespace

TEST_F(SettingsAlertTest, AFailedWriteIsShownWithTheReasonAndLogged) {
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    {
        FullDiskRegistry full;
        EXPECT_FALSE(key.writeDWORD("HideGenre", 1));
    }
    const CString reason = FullDiskRegistry::reason(storeFile());
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().title, "Jukovant Error");
    EXPECT_EQ(prompter_.last().text,
              "Settings could not be saved:\r\n" + reason +
                  "\r\nSettings changed now apply only until Jukovant is closed.");
    EXPECT_TRUE(log_.has("Setting not saved: HideGenre: " + reason.str())) << log_.text();
    EXPECT_EQ(stored("HideGenre"), 0xDEADu);
}

TEST_F(SettingsAlertTest, OutsideABatchOnlyTheFirstFailureAfterAWorkingWriteIsShown) {
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    ASSERT_TRUE(key.writeDWORD("Volume", 5));
    {
        FullDiskRegistry full;
        key.writeDWORD("Volume", 10);
        key.writeDWORD("Volume", 20);
        key.writeString("SkinName", "x");
        key.deleteValue("Volume");
    }
    EXPECT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(log_.linesStarting("Setting not saved:").size(), 4u);
    EXPECT_TRUE(key.writeDWORD("Volume", 30));
    {
        FullDiskRegistry full;
        key.writeDWORD("Volume", 40);
    }
    EXPECT_EQ(prompter_.count(), 2u);
    EXPECT_EQ(stored("Volume"), 30u);
}

TEST_F(SettingsAlertTest, ABatchGathersItsFailuresIntoOneBoxAtItsEnd) {
    // A box outside the batch was shown already: the batch still tells its own failures.
    {
        FullDiskRegistry full;
        RegistryKey(HKEY_LOCAL_MACHINE, kKey, FALSE).writeDWORD("Volume", 1);
    }
    prompter_.clear();
    {
        SettingsAlert::Batch outer;
        {
            SettingsAlert::Batch inner;
            FullDiskRegistry full;
            RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
            key.writeDWORD("HideGenre", 1);
            key.writeDWORD("Logging", 0);
        }
        RegistryKey skin(dir_.file("missing/folder/SkinDefCustom.jvsd"));
        skin.writeString("A", "1");
        EXPECT_FALSE(skin.writeFile());
        EXPECT_EQ(prompter_.count(), 0u);
    }
    ASSERT_EQ(prompter_.count(), 1u);
    const CString text = prompter_.last().text;
    // Each reason once, in the order they came.
    const int store = text.Find(FullDiskRegistry::reason(storeFile()));
    const int skin = text.Find(dir_.file("missing/folder/SkinDefCustom.jvsd"));
    EXPECT_GT(store, 0) << text;
    EXPECT_GT(skin, store) << text;
    EXPECT_EQ(text.Find(FullDiskRegistry::reason(storeFile()), store + 1), -1) << text;
    EXPECT_EQ(log_.linesStarting("Setting not saved:").size(), 4u);  // one before the batch
}

TEST_F(SettingsAlertTest, AKeyThatCannotBeOpenedSaysWhyAtEachWrite) {
    TempDir::write(dir_.file("plain"), "not a folder");
    ScopedEnv inside("JUKOVANT_CONFIG_DIR", dir_.file("plain").c_str());
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    EXPECT_FALSE(key.isRegistryMode());
    EXPECT_EQ(key.readDWORD("Logging", 3), 3u);
    EXPECT_EQ(prompter_.count(), 0u);  // reading says nothing
    EXPECT_FALSE(key.writeDWORD("Logging", 1));
    EXPECT_FALSE(key.writeBinary("Blob", "ab", 2));
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_NE(prompter_.last().text.Find("cannot open " + dir_.file("plain") +
                                         "/registry: Not a directory"),
              -1)
        << prompter_.last().text;
    EXPECT_EQ(log_.linesStarting("Setting not saved: Blob: cannot open").size(), 1u);
}

TEST_F(SettingsAlertTest, ALockFileThatCannotBeOpenedFailsTheWriteWithItsReason) {
    // Not faked: a folder where the lock file belongs.
    ASSERT_EQ(mkdir(storeFile() + ".lock", 0700), 0);
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    ASSERT_TRUE(key.isRegistryMode());
    EXPECT_FALSE(key.writeString("SkinName", "JVClassic"));
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_NE(prompter_.last().text.Find("cannot lock " + storeFile() + ".lock: "), -1)
        << prompter_.last().text;
}

TEST_F(SettingsAlertTest, TheStoresNoticeIsShownOnceTheLogIsOpen) {
    TempDir::write(storeFile(), "garbage\n");
    logger.close();
    {
        RegistryKey early(HKEY_LOCAL_MACHINE, kKey, FALSE);
        EXPECT_TRUE(early.isRegistryMode());
    }
    EXPECT_EQ(prompter_.count(), 0u);
    testsupport::LogCapture reopened;
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    ASSERT_EQ(prompter_.count(), 1u);
    const MessageBoxRequest box = prompter_.last();
    EXPECT_EQ(box.title, "Jukovant Error");
    EXPECT_TRUE(box.logText);
    EXPECT_EQ(box.text, "The settings file\r\n" + storeFile() +
                            "\r\nis damaged and cannot be read (line 1: the file does not begin "
                            "with REGEDIT4).\r\nIt was set aside as\r\n" +
                            storeFile() +
                            ".damaged\r\nand Jukovant uses the default settings in its place. "
                            "Settings changed from now on are saved again.");
    EXPECT_NE(reopened.text().find("set aside as"), std::string::npos);
    EXPECT_TRUE(key.writeDWORD("Logging", 0));
    EXPECT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(TempDir::read(storeFile() + ".damaged"), "garbage\n");
}

// A settings file made read-only: the writes of the run (the volume at every turn) are not
// saved, one box says why, and the file stays as the user left it.
TEST_F(SettingsAlertTest, AReadOnlySettingsFileIsToldOnceAndLeftAlone) {
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    ASSERT_TRUE(key.writeDWORD("Volume", 5));
    ASSERT_EQ(chmod(storeFile(), 0444), 0);
    const std::string before = TempDir::read(storeFile());
    for (DWORD volume = 10; volume <= 50; volume += 10)
        EXPECT_FALSE(key.writeDWORD("Volume", volume));
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_NE(prompter_.last().text.Find("is read-only (mode 0444), so it is not changed"), -1)
        << prompter_.last().text.str();
    EXPECT_EQ(TempDir::read(storeFile()), before);
    EXPECT_EQ(stored("Volume"), 5u);
}
