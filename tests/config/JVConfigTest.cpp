/*
 * Checks the settings object from outside, through what it returns, what the settings store and
 * data folder hold, what reaches the log and how many message boxes appear. Tests that need
 * existing values put them in the store first, then construct JVConfig and call addPages, and only
 * then query it. The static read and write functions work straight on the store and need no
 * object. All of it happens inside the fixture's temporary folder, so values left by one test are
 * not seen by the next.
 */
#include "config/JVConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/config/ConfigFixture.h"
#include "tests/util/FullDiskRegistry.h"
#include "util/KVMap.h"
#include "util/SettingsAlert.h"
#include "util/String.h"

namespace {

// Adds recording callback slots to the sandbox. The record behind them is static and outlives a
// test, so the constructor clears it before handing out the slots.
class JVConfigTest : public ConfigFixture {
protected:
    JVConfigTest() {
        CallbackLog::reset();
        callbacks_ = CallbackLog::record();
        // The music library answers slot 1 with the folder it was given through slot 7.
    }

    // JVConfig is given the address of this member, not a copy; as part of the fixture it outlives
    // the settings object local to a test.
    PlayerCallbacks callbacks_;
};

}  // namespace

TEST_F(JVConfigTest, AFirstStartSetsUpTheDataFolderAndTheDefaultSkin) {
    JVConfig settings("Configuration");
    settings.m_callbacks = &callbacks_;
    settings.addPages();
    EXPECT_EQ(settings.caption(), "Configuration");
    EXPECT_EQ(settings.getDbLocation(), dataDir());
    EXPECT_EQ(regString("DbLocation"), dataDir());
    EXPECT_EQ(settings.getSkinName(), "JVClassic");
    EXPECT_EQ(settings.checkSkin(settings.getSkinName(), FALSE), 1) << logText();
    // The path lies in the data folder, not in the resource folder: the skin in use is the user's
    // own copy.
    EXPECT_EQ(settings.getSkinFile("ButtonPlayOut.bmp"),
              dataDir() + "/skins/JVClassic/ButtonPlayOut.bmp");
    CStringList skins;
    settings.getSkins(skins);
    ASSERT_EQ(skins.GetCount(), 1);
    EXPECT_EQ(skins.GetHead(), "JVClassic");
    EXPECT_EQ(settings.getBorderWidth(), 6);
    EXPECT_EQ(settings.getColorBgSel(), RGB(255, 176, 0));
    EXPECT_EQ(settings.getFontTitles()->lfHeight, -24);
    EXPECT_EQ(settings.getLogging(), 1);
    EXPECT_EQ(settings.getAlbumSortAlpha(), 0);
    EXPECT_EQ(prompter_.count(), 0u);
    // The shipped skins came from the build tree's copy of the resources.
    EXPECT_TRUE(String::endsWith(platform::resourceDir(), "/resources"));
}

TEST_F(JVConfigTest, DamagedFilesOfEveryKindNeverStopTheSettings) {
    // Deterministic garbage in every file the settings read: no crash, and a usable skin.
    setString("DbLocation", path("data"));
    std::filesystem::create_directories(path("data").str());
    unsigned seed = 12345;
    // A linear congruential generator with a fixed seed, so a failing round can be repeated
    // exactly. The seed is captured by reference and runs on from call to call, which gives each
    // file different bytes; unsigned overflow simply wraps.
    const auto garbage = [&seed](size_t length) {
        std::string bytes(length, '\0');
        for (char& c : bytes) {
            seed = seed * 1103515245u + 12345u;
            // Takes the byte from bits 16 to 23, because the low bits of such a generator repeat
            // after very short periods.
            c = static_cast<char>(seed >> 16);
        }
        return bytes;
    };
    for (int round = 0; round < 20; ++round) {
        // Overwrites the skin with the shipped files, which undoes the bitmap damage of the round
        // before. Without it round 1 would still have the bitmap broken in round 0 and its
        // expectation of 1 would fail.
        copyShippedSkin(path("data/skins"), "JVClassic");
        // The length grows with the round: round 0 gives an empty file, round 19 gives 133 bytes.
        TempDir::write(path("data/Jukovant.jvdirs"), garbage(round * 7));
        TempDir::write(path("data/Jukovant.jvexs"), garbage(round * 13 + 1));
        TempDir::write(path("data/skins/JVClassic/SkinDefCustom.jvsd"),
                       round % 2 ? garbage(200) : "BorderWidth: 0\r\n" + garbage(50));
        // True in rounds 0, 3, 6 and so on up to 18; round 0 writes a bitmap of zero bytes.
        const bool badBitmap = round % 3 == 0;
        if (badBitmap)
            TempDir::write(path("data/skins/JVClassic/ButtonPlayIn.bmp"), garbage(round * 3));
        JVConfig settings("Configuration");
        settings.addPages();
        const int usable =
            settings.checkSkin(settings.getSkinName(), FALSE) || settings.useFallbackSkin();
        // Only a damaged bitmap can leave the only skin unusable.
        EXPECT_EQ(usable, badBitmap ? 0 : 1) << round;
        // Whatever the files held, the folder taken from the store must come through unchanged.
        KVMap dump;
        settings.getSettings(dump);
        EXPECT_EQ(dump.get("DbLocation"), path("data"));
    }
}

TEST_F(JVConfigTest, TheSettingsDumpHasOneLineASettingInKeyOrder) {
    setString("DbLocation", path("data"));
    setString("SkinsDir", path("skins"));
    setDword("AlbumSort", 1);
    JVConfig settings("Configuration");
    settings.m_remoteSettings = [](KVMap& map) { map.set("RemoteType", "None"); };
    settings.addPages();
    logger.level = 0;  // the dump is written whatever the level
    settings.logSettings();
    const std::string expected =
        "Settings:\r\n"
        " AlbumSort 1\r\n"
        " DbLocation " +
        path("data").str() +
        "\r\n"
        " HideGenre 0\r\n"
        " RemoteType None\r\n"
        " RunAtStartup 0\r\n"
        " Skin JVClassic\r\n"
        " SkinsDir " +
        path("skins").str() + "\r\n";
    const std::string log = logText();
    // Guards the subtraction below: with a shorter log the unsigned difference would wrap and
    // substr would throw. Only the tail is compared, since other lines may precede the dump.
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.substr(log.size() - expected.size()), expected);

    // Without the remote control there is no RemoteType line, and an empty value leaves the
    // key alone on its line.
    settings.m_remoteSettings = nullptr;
    // Changes the page's member and not the store, so the second dump shows that the value is
    // taken from the page.
    settings.filesPage()->m_dbLocation = "";
    settings.logSettings();
    const std::string second = logText();
    // The first dump cannot satisfy this search, as it has a folder after DbLocation and a
    // RemoteType line before RunAtStartup.
    EXPECT_NE(second.rfind(" AlbumSort 1\r\n DbLocation\r\n HideGenre 0\r\n RunAtStartup 0\r\n"),
              std::string::npos);
}

TEST_F(JVConfigTest, RegistryFunctionsAndTheSheetPlace) {
    DWORD number = 7;
    // Names of the settings table: the program's code uses no others.
    JVConfig::readDword(settings::kLoadPlaylistWidth, &number, 42);
    // A missing value overwrites the 7 with the default; the variable does not keep its old
    // content.
    EXPECT_EQ(number, 42u);
    JVConfig::writeDword(settings::kDbRev, 0xFFFFFFFF);
    JVConfig::readDword(settings::kDbRev, &number, 0);
    EXPECT_EQ(number, 0xFFFFFFFFu);

    CString text;
    JVConfig::readString(settings::kResumeFile, text, "default");
    EXPECT_EQ(text, "default");
    JVConfig::writeString(settings::kResumeFile, CString('a', 998));
    JVConfig::readString(settings::kResumeFile, text, "default");
    EXPECT_EQ(text.GetLength(), 998);
    // One character more than the longest text that reads back. The result is the default, neither
    // a shortened text nor the 998 characters stored before.
    JVConfig::writeString(settings::kResumeFile, CString('a', 999));
    JVConfig::readString(settings::kResumeFile, text, "default");
    EXPECT_EQ(text, "default");

    JVConfig settings("Configuration");
    POINT where;
    EXPECT_FALSE(settings.restoreWindowPos(where));
    JVConfig::writeDword("SettingsDlgX", 0);
    JVConfig::writeDword("SettingsDlgY", 120);
    // A stored X of 0 counts as no saved place, even though Y holds 120.
    EXPECT_FALSE(settings.restoreWindowPos(where));
    RECT rect;
    rect.left = -300;
    rect.top = 40;
    rect.right = 200;
    rect.bottom = 400;
    settings.SaveWindowPos(rect);
    // Negative coordinates are stored as their 32-bit two's complement: 2^32 - 300 is 0xFFFFFED4,
    // which reads back as -300 below.
    EXPECT_EQ(regDword("SettingsDlgX"), 0xFFFFFED4u);
    // Must stop the test on failure, because where has no initial value to compare.
    ASSERT_TRUE(settings.restoreWindowPos(where));
    EXPECT_EQ(where.x, -300);
    EXPECT_EQ(where.y, 40);
}

TEST_F(JVConfigTest, FolderAccessorsReachTheListFiles) {
    setString("DbLocation", path("data"));
    std::filesystem::create_directories(path("data").str());
    JVConfig settings("Configuration");
    settings.addPages();
    CStringArray add;
    add.Add("/music");
    add.Add("/audio");
    settings.addFolders(add);
    CStringArray excludes;
    excludes.Add("/music/junk");
    settings.addExcludes(excludes);
    CStringArray remove;
    remove.Add("/audio");
    // Removing /audio must leave both /music and the exclude beneath it in place.
    settings.removeFolder(remove);
    CStringArray folders;
    CStringArray outExcludes;
    settings.getFolders(folders, outExcludes, "");
    ASSERT_EQ(folders.GetSize(), 1);
    EXPECT_EQ(folders[0], "/music");
    ASSERT_EQ(outExcludes.GetSize(), 1);
    EXPECT_EQ(outExcludes[0], "/music/junk");
}

TEST_F(JVConfigTest, AValueTheStoreHoldsAlreadyIsNotWrittenAgain) {
    SettingsAlert::writeWorked();
    JVConfig::writeDword("Volume", 40);
    JVConfig::writeString("LibSongsWidth", "0.5");
    {
        // Nothing would be lost: no write, so nothing to fail and no box.
        FullDiskRegistry full;
        JVConfig::writeDword("Volume", 40);
        JVConfig::writeString("LibSongsWidth", "0.5");
        EXPECT_EQ(prompter_.count(), 0u);
        // Equal as a number but different as text, so this counts as a change: the write is
        // attempted, fails and raises the one box.
        JVConfig::writeString("LibSongsWidth", "0.50");
        ASSERT_EQ(prompter_.count(), 1u);
        EXPECT_NE(prompter_.last().text.Find(FullDiskRegistry::reason(path("config/registry"))),
                  -1);
    }
    // The failed write left the earlier text intact.
    EXPECT_EQ(regString("LibSongsWidth"), "0.5");
    // A value of another type is replaced.
    setString("Volume", "40");
    JVConfig::writeDword("Volume", 40);
    EXPECT_EQ(regDword("Volume"), 40u);
}
