// What the Display page's OK writes when another instance of the program saved settings
// meanwhile, and how it tells a write that failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/CConfigDisplay.h"
#include "tests/config/ConfigFixture.h"
#include "tests/util/FullDiskRegistry.h"
#include "util/Misc.h"
#include "util/SettingsAlert.h"

namespace {

class DisplayChangesTest : public ConfigFixture {
protected:
    DisplayChangesTest() {
        std::filesystem::create_directories(skins().str());
        setString("SkinsDir", skins());
        copyShippedSkin(skins(), "JVClassic");
        copyShippedSkin(skins(), "Blue");
        CallbackLog::reset(dataDir());
        callbacks_ = CallbackLog::record();
        SettingsAlert::writeWorked();
    }

    CString skins() const { return path("skins"); }
    CString custom() const { return skins() + "/JVClassic/SkinDefCustom.jvsd"; }

    PlayerCallbacks callbacks_;
};

}  // namespace

TEST_F(DisplayChangesTest, OkWritesOnlyTheValuesChangedHere) {
    CConfigDisplay first(&callbacks_);
    CConfigDisplay second(&callbacks_);

    first.m_colorFgNormal = RGB(1, 2, 3);
    first.OnOK();
    EXPECT_EQ(TempDir::read(custom()), "ColorFgNormal: 1,2,3\r\n");
    second.OnOK();
    EXPECT_EQ(TempDir::read(custom()), "ColorFgNormal: 1,2,3\r\n");
    EXPECT_EQ(regString("SkinName"), "<none>");

    second.m_borderWidth = 9;
    second.OnOK();
    EXPECT_EQ(TempDir::read(custom()), "BorderWidth: 9\r\nColorFgNormal: 1,2,3\r\n");

    // The skin picked in one instance stays picked through an OK in the other.
    ASSERT_EQ(first.setSkin("Blue"), 1);
    EXPECT_EQ(regString("SkinName"), "Blue");
    second.m_colorBgSel = RGB(4, 5, 6);
    second.OnOK();
    EXPECT_EQ(regString("SkinName"), "Blue");
    EXPECT_EQ(prompter_.count(), 0u);
}

TEST_F(DisplayChangesTest, AFailedSaveOfTheSkinValuesIsToldAndTriedAgain) {
    CConfigDisplay display(&callbacks_);
    // A folder where the custom file belongs: the new file cannot be renamed over it.
    std::filesystem::create_directories(custom().str());
    display.m_colorFgNormal = RGB(1, 2, 3);
    display.OnOK();
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().title, "Jukovant Error");
    EXPECT_NE(prompter_.last().text.Find(custom()), -1) << prompter_.last().text;
    EXPECT_NE(logText().find("Setting not saved: " + custom().str()), std::string::npos);

    std::filesystem::remove(custom().str());
    display.OnOK();
    EXPECT_EQ(TempDir::read(custom()), "ColorFgNormal: 1,2,3\r\n");
    EXPECT_EQ(prompter_.count(), 1u);
}

TEST_F(DisplayChangesTest, AFailedWriteOfTheSkinNameIsOneBoxWithTheReason) {
    CConfigDisplay display(&callbacks_);
    display.m_skinName = "Blue";  // as a skin picked while the store could not keep it
    display.m_colorFgNormal = RGB(1, 2, 3);
    {
        FullDiskRegistry full;
        display.OnOK();
    }
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_NE(prompter_.last().text.Find(FullDiskRegistry::reason(path("config/registry"))), -1)
        << prompter_.last().text;
    EXPECT_EQ(regString("SkinName"), "<none>");
    display.OnOK();
    EXPECT_EQ(regString("SkinName"), "Blue");
}

// The text size is a setting of the program, not of the skin: OK stores it under the settings
// key (the skin's custom file stays untouched), redraws the main window and a later start
// reads it back; a stored value that is none of the choices reads as Automatic.
TEST_F(DisplayChangesTest, TheTextSizeIsStoredAsASettingAndRedrawsTheWindow) {
    {
        CConfigDisplay display(&callbacks_);
        EXPECT_EQ(display.m_textScale, CConfigDisplay::kTextScaleAutomatic);
        display.m_textScale = 150;
        display.OnOK();
        EXPECT_EQ(regDword(CConfigDisplay::kTextScaleKey), 150u);
        EXPECT_EQ(CallbackLog::calls, "redraw;");
        EXPECT_FALSE(std::filesystem::exists(custom().str()));
        // Nothing changed: nothing redrawn.
        CallbackLog::calls.clear();
        display.OnOK();
        EXPECT_EQ(CallbackLog::calls, "");
    }
    CConfigDisplay later(&callbacks_);
    EXPECT_EQ(later.m_textScale, 150);

    const struct {
        DWORD stored;
        int read;
    } cases[] = {{0, 0}, {100, 100}, {200, 200}, {137, 0}, {0xFFFFFFFF, 0}, {150, 150}};
    for (const auto& c : cases) {
        setDword(CConfigDisplay::kTextScaleKey, c.stored);
        CConfigDisplay display(&callbacks_);
        EXPECT_EQ(display.m_textScale, c.read) << c.stored;
    }
    // Every choice but Automatic is a size of its own, and their names differ.
    const auto& choices = CConfigDisplay::textScaleChoices();
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(choices.front().value, CConfigDisplay::kTextScaleAutomatic);
    for (size_t i = 1; i < choices.size(); ++i) {
        EXPECT_GT(choices[i].value, choices[i - 1].value);
        EXPECT_EQ(CConfigDisplay::textScaleFromStored(static_cast<DWORD>(choices[i].value)),
                  choices[i].value);
    }
}
