// The table of settings names and the accessor the program reads and writes them through.
// Whether the program's own reads and writes keep to the table is watched in every test
// program (tests/support/SettingsNamesWatch).
#include "util/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"
#include "util/RegistryKey.h"
#include "util/SettingRanges.h"
#include "util/SettingsNames.h"

namespace {

std::string folded(const char* name) {
    std::string text = name;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const settings::Value* inTable(const char* name) {
    for (const auto& list : {std::span<const settings::Value>(settings::kValues),
                             std::span<const settings::Value>(settings::kReceiverValues)}) {
        for (const settings::Value& value : list) {
            if (folded(value.name) == folded(name))
                return &value;
        }
    }
    return nullptr;
}

TEST(SettingsNamesTest, NamesAreTheOnesUsersHaveStored) {
    // What earlier versions stored: a name edited here loses what users have set.
    const std::set<std::string> stored = {"DbLocation",
                                          "NumDirs",
                                          "Maximized",
                                          "FullScreen",
                                          "TopLeftx",
                                          "TopLefty",
                                          "BottomRightx",
                                          "BottomRighty",
                                          "LibGenresWidth",
                                          "LibArtistsWidth",
                                          "LibAlbumsWidth",
                                          "LibSongsWidth",
                                          "LoadPlaylistWidth",
                                          "LoadPlaylistHeight",
                                          "LoadPlaylistNamesWidthPct",
                                          "ExpDir",
                                          "ExpFile",
                                          "ExpHtmlTmpl",
                                          "ExpExtraKeys",
                                          "ExpBools",
                                          "SkinName",
                                          "SkinsDir",
                                          "TextScale",
                                          "DisableLayeredWindows",
                                          "ColorPickerTable",
                                          "ColorPickerMRU",
                                          "ColorPickerCustom",
                                          "AudioOutput",
                                          "Volume",
                                          "ResumePlaying",
                                          "ResumeRow",
                                          "ResumeFile",
                                          "ResumeMilliseconds",
                                          "WebAddress",
                                          "VersionCheckHost",
                                          "DbRev",
                                          "RemoteReceiverType",
                                          "SettingsDlgX",
                                          "SettingsDlgY",
                                          "HideGenre",
                                          "AlbumSort",
                                          "ReplayGain",
                                          "ReplayGainMultiplier",
                                          "DisplayComments",
                                          "RunAtStartup",
                                          "Logging"};
    std::set<std::string> listed;
    for (const settings::Value& value : settings::kValues) listed.insert(value.name);
    EXPECT_EQ(listed, stored);
    std::set<std::string> receiverValues;
    for (const settings::Value& value : settings::kReceiverValues)
        receiverValues.insert(value.name);
    EXPECT_EQ(receiverValues, (std::set<std::string>{"Port", "InterKeyDelay"}));
    std::set<std::string> keys(std::begin(settings::kReceiverKeys),
                               std::end(settings::kReceiverKeys));
    EXPECT_EQ(keys,
              (std::set<std::string>{"Software\\Jukovant\\Irman", "Software\\Jukovant\\UsbUirt",
                                     "Software\\Jukovant\\Tira", "Software\\Jukovant\\LinuxInput",
                                     "Software\\Jukovant\\Lirc"}));
}

TEST(SettingsNamesTest, NoNameTwiceAsTheStoreComparesNames) {
    std::set<std::string> seen;
    for (const settings::Value& value : settings::kValues)
        EXPECT_TRUE(seen.insert(folded(value.name)).second) << value.name;
    std::set<std::string> receiverSeen;
    for (const settings::Value& value : settings::kReceiverValues)
        EXPECT_TRUE(receiverSeen.insert(folded(value.name)).second) << value.name;
    // The old folder values' prefix is no name of its own.
    EXPECT_EQ(seen.count(folded(settings::kOldFolderPrefix)), 0u);
}

TEST(SettingsNamesTest, EveryNumberHasItsRangeAndEveryRangeItsName) {
    for (const auto& list : {std::span<const settings::Value>(settings::kValues),
                             std::span<const settings::Value>(settings::kReceiverValues)}) {
        for (const settings::Value& value : list) {
            const SettingRanges::Range* range = SettingRanges::find(value.name);
            if (value.stored == settings::Stored::Number) {
                ASSERT_NE(range, nullptr) << value.name << " keeps a number without a range";
                EXPECT_NE(range->kind, SettingRanges::Kind::Text) << value.name;
            } else if (range) {
                EXPECT_EQ(value.stored, settings::Stored::Text) << value.name;
                EXPECT_EQ(range->kind, SettingRanges::Kind::Text) << value.name;
            }
        }
    }
    for (const SettingRanges::Range& range : SettingRanges::all())
        EXPECT_NE(inTable(range.name), nullptr) << range.name << " has a range but no name";
}

TEST(SettingsNamesTest, ListedNamesUnderTheirKeys) {
    const struct {
        const char* keyPath;
        const char* name;
        bool listed;
    } cases[] = {
        {kSettingsKey, settings::kTextScale, true},
        {kSettingsKey, "textscale", false},  // names are checked as the program spells them
        {kSettingsKey, "TextScale2", false},
        {kSettingsKey, "", false},
        {kSettingsKey, "Dir_00", true},
        {kSettingsKey, "Dir_99", true},
        {kSettingsKey, "Dir_5", false},
        {kSettingsKey, "Dir_100", false},
        {kSettingsKey, "Dir_0x", false},
        {kSettingsKey, settings::kPort, false},  // a receiver's value, not the main key's
        {settings::kIrmanKey, settings::kPort, true},
        {settings::kLircKey, settings::kInterKeyDelay, true},
        {settings::kIrmanKey, settings::kTextScale, false},
        {settings::kTiraKey, "000", true},
        {settings::kUsbUirtKey, "025_desc", true},
        {settings::kLinuxInputKey, "012_remote", true},
        {settings::kIrmanKey, "026", false},
        {settings::kIrmanKey, "00", false},
        {settings::kIrmanKey, "001_name", false},
        {kSettingsKey, "000", false},
        {"Software\\Jukovant\\Other", settings::kPort, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings::isListed(c.keyPath, c.name), c.listed) << c.keyPath << " " << c.name;
}

class SettingsTest : public ::testing::Test {
protected:
    TempDir root_;
    ScopedEnv configEnv_{"JUKOVANT_CONFIG_DIR", (root_.path() + "/config").c_str()};
};

std::vector<std::pair<std::string, std::string>>& asked() {
    static std::vector<std::pair<std::string, std::string>> names;
    return names;
}

void record(const char* keyPath, const char* name) {
    asked().emplace_back(keyPath, name);
}

TEST_F(SettingsTest, EveryCallShowsItsKeyAndNameToTheObserver) {
    asked().clear();
    const Settings::Observer before = Settings::observe(record);
    {
        Settings receiver(settings::kIrmanKey);
        receiver.writeText(settings::kPort, "COM2");
        receiver.readNumber(settings::kInterKeyDelay, 0);
        BYTE code[6] = {};
        receiver.readBytes("003", code, sizeof code, code);
        receiver.remove("003_desc");
        receiver.holds("004");
    }
    Settings::setNumber(settings::kVolume, 40);
    EXPECT_EQ(Settings::number(settings::kVolume, 0), 40u);
    Settings().updateText(settings::kSkinName, "Mine");
    Settings::observe(before);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {settings::kIrmanKey, "Port"}, {settings::kIrmanKey, "InterKeyDelay"},
        {settings::kIrmanKey, "003"},  {settings::kIrmanKey, "003_desc"},
        {settings::kIrmanKey, "004"},  {kSettingsKey, "Volume"},      {kSettingsKey, "Volume"},
        {kSettingsKey, "SkinName"}};
    EXPECT_EQ(asked(), expected);
}

TEST_F(SettingsTest, TextLongerThanTheReaderTakesReadsAsTheDefault) {
    Settings store(settings::kIrmanKey);
    const CString longest(std::string(49, 'a'));
    const CString tooLong(std::string(50, 'b'));
    store.writeText("000_desc", longest);
    store.writeText("001_desc", tooLong);
    EXPECT_EQ(store.readText("000_desc", "default", 49), longest);
    EXPECT_EQ(store.readText("001_desc", "default", 49), CString("default"));
    // Without a limit of its own the reader takes what the store's longest text allows.
    EXPECT_EQ(store.readText("001_desc", "default"), tooLong);
    const CString beyond(std::string(Settings::kLongestText + 1, 'c'));
    store.writeText("002_desc", beyond);
    EXPECT_EQ(store.readText("002_desc", "default", Settings::kLongestText + 50),
              CString("default"));
}

TEST_F(SettingsTest, HoldsTellsTheValuesOfTheKeyAsOpenedAndAsWrittenSince) {
    {
        RegistryKey raw(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        raw.writeString("Dir_00", "");
        raw.writeDWORD(settings::kNumDirs, 3);
    }
    Settings store;
    // An empty text and a number are held alike; a name never written is not.
    EXPECT_TRUE(store.holds("Dir_00"));
    EXPECT_TRUE(store.holds(settings::kNumDirs));
    EXPECT_FALSE(store.holds("Dir_01"));
    store.remove("Dir_00");
    EXPECT_FALSE(store.holds("Dir_00"));
    // What another object writes later is seen by this one after its own next write, which
    // reads the store again.
    Settings::setText("Dir_02", "/music");
    EXPECT_FALSE(store.holds("Dir_02"));
    store.writeNumber(settings::kVolume, 30);
    EXPECT_TRUE(store.holds("Dir_02"));
    EXPECT_TRUE(Settings().holds("Dir_02"));
}

TEST_F(SettingsTest, UpdateWritesOnlyWhatDiffersFromTheStore) {
    // An out-of-range value is stored as it was; the update replaces it, as a read would not
    // have shown it.
    {
        RegistryKey raw(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        raw.writeDWORD(settings::kVolume, 500);
    }
    Settings store;
    EXPECT_EQ(store.readNumber(settings::kVolume, 7), 7u);
    store.updateNumber(settings::kVolume, 7);
    EXPECT_EQ(store.readNumber(settings::kVolume, 0), 7u);
    store.updateText(settings::kResumeFile, "/music/a.flac");
    store.updateText(settings::kResumeFile, "/music/a.flac");
    EXPECT_EQ(store.readText(settings::kResumeFile, ""), CString("/music/a.flac"));
    store.updateText(settings::kResumeFile, "");
    EXPECT_EQ(store.readText(settings::kResumeFile, "none"), CString(""));
}

}  // namespace
