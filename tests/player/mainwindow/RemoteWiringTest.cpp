// The remote control in the main window: an Irman emulated on a pseudo-terminal is the
// configured receiver; a key is learned on the Remote page of the Settings sheet, and the
// learned code then drives the main window's player through the repeat filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <sstream>

#include "controls/settings/CConfigSheet.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "remote/CConfigIrman.h"
#include "remote/Irman.h"
#include "remote/RemotePageWindow.h"
#include "remote/RemoteReceiver.h"
#include "remote/UsbUirt.h"
#include "tests/controls/ModalDriver.h"
#include "tests/player/mainwindow/EmulatedIrmanWindow.h"
#include "tests/remote/FakeUuirt.h"
#include "tests/remote/IrmanEmulator.h"
#include "tests/remote/RemoteFixture.h"
#include "util/RegistryKey.h"
#include "util/SettingsNames.h"

namespace {

using RemoteWiringTest = EmulatedIrmanWindow;

TEST_F(RemoteWiringTest, AKeyLearnedInSettingsPlaysAndRepeatsAreFiltered) {
    const std::string play = "\x11\x22\x33\x44\x55\x66";
    CPlayerDlg window(options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    // Started on the window once the lists are filled: the wake-up went out and "OK" came back.
    ASSERT_TRUE(waitFor([] {
        RemoteReceiver* r = RemoteReceiver::getReceiver();
        return r && r->isOpen();
    }));
    EXPECT_EQ(RemoteReceiver::getReceiver()->window(), window.windowId());

    bool learned = false;
    QString status;
    whenModal<CConfigSheet>([&](CConfigSheet& sheet) {
        ASSERT_TRUE(sheet.showPage(2));
        RemotePageWindow* page = window.settingsSheet()->remotePage()->window();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->typeList->currentRow(), RemoteReceiver::kTypeIrman);
        page->initializeButton->click();
        // While the page is shown the receiver runs on it.
        waitFor([] { return RemoteReceiver::getReceiver()->isOpen(); });
        status = page->statusLabel->text();
        page->learnRadio->click();
        page->functionButtons[kRemotePlay]->click();
        emulator_.send(play);
        learned = waitFor([&] { return page->learnedLabels[kRemotePlay]->text() == "learned"; });
        page->keySuppressEdit->clear();
        QTest::keyClicks(page->keySuppressEdit, "500");
        sheet.pressOk();
    });
    window.OnMenuOptions();
    EXPECT_EQ(status, "Ok");
    ASSERT_TRUE(learned);

    RegistryKey irman(HKEY_LOCAL_MACHINE, Irman::kKeyPath, FALSE);
    BYTE code[16] = {};
    DWORD size = sizeof code;
    ASSERT_TRUE(irman.queryValue("012", code, size, REG_BINARY));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(code), size), play);
    EXPECT_EQ(irman.readCString("012_desc", ""), "Play");
    EXPECT_EQ(irman.readDWORD("InterKeyDelay", 0), 500u);

    // After the sheet the receiver is back on the main window.
    ASSERT_TRUE(waitFor([] { return RemoteReceiver::getReceiver()->isOpen(); }));
    EXPECT_EQ(RemoteReceiver::getReceiver()->window(), window.windowId());

    // A playlist plays as soon as it is filled; stopped by hand, it waits for the remote.
    window.musicLib().addFileToPlaylist(JV_CLASSIC_SKIN_DIR "/../../../tests/data/audio/cbr.mp3");
    window.playlist().updatePlaylist(1);
    ASSERT_TRUE(waitFor([&] { return logCount("InputOpen:") == 1; }));
    window.runCommand(MainCommand::kStop);
    ASSERT_FALSE(window.player()->isPlaying());

    ticks() += 1000;
    emulator_.send(play);
    ASSERT_TRUE(waitFor([&] { return window.player()->isPlaying(); }));
    EXPECT_EQ(logCount("OnMenuPlay begin"), 1);

    struct Step {
        DWORD advance;
        std::string bytes;
        int playsAfter;
        const char* what;
    };
    const Step steps[] = {
        {100, play, 1, "the same key within the delay is dropped"},
        {1000, play + play, 1, "twelve bytes in one read are no code"},
        {1000, play, 2, "after the delay the key counts again"},
    };
    for (const Step& step : steps) {
        const int messages = logCount("OnSerialMsg  end");
        ticks() += step.advance;
        emulator_.send(step.bytes);
        // The message arrives whatever the filter makes of it; its dispatch is done with it.
        EXPECT_TRUE(waitFor([&] { return logCount("OnSerialMsg  end") > messages; })) << step.what;
        EXPECT_EQ(logCount("OnMenuPlay begin"), step.playsAfter) << step.what;
    }
}

// The USB-UIRT's codes come from its driver's own thread; the window dispatches them alike.
TEST_F(RemoteWiringTest, AUsbUirtCodeFromTheDriverThreadPlays) {
    const std::string driver = fakeDriver("fakeuuirt");
    ScopedEnv library(UsbUirt::kLibraryVariable, driver.c_str());
    setStoredType(RemoteReceiver::kTypeUsbUirt);
    {
        RegistryKey keys(HKEY_LOCAL_MACHINE, UsbUirt::kKeyPath, FALSE);
        const char play[12] = "PLAYCODE";
        keys.writeBinary("012", play, 12);
    }
    CPlayerDlg window(options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    ASSERT_TRUE(RemoteReceiver::getReceiver()->isOpen());
    window.musicLib().addFileToPlaylist(JV_CLASSIC_SKIN_DIR "/../../../tests/data/audio/cbr.mp3");
    window.playlist().updatePlaylist(1);
    ASSERT_TRUE(waitFor([&] { return logCount("InputOpen:") == 1; }));
    window.runCommand(MainCommand::kStop);

    DriverControl control(driver);
    ASSERT_TRUE(control.loaded());
    ticks() += 1000;
    control.fire({"PLAYCODE"});
    EXPECT_TRUE(waitFor([&] { return window.player()->isPlaying(); }));
    EXPECT_EQ(logCount("OnMenuPlay begin"), 1);
}

}  // namespace
