// The main window tells in its status line when the Irman's device goes away and when it is
// back. The port is a link to the emulator's pseudo-terminal, so that a new pty can stand
// under the same name once the first one is closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "player/mainwindow/CPlayerDlg.h"
#include "remote/Irman.h"
#include "remote/RemoteReceiver.h"
#include "tests/player/mainwindow/WindowOptions.h"
#include "tests/remote/IrmanEmulator.h"
#include "tests/remote/RemoteFixture.h"

namespace {

constexpr int kGenerousMs = 60000;

class RemoteLostDeviceTest : public RemoteFixture {
protected:
    RemoteLostDeviceTest()
        : data_("XDG_DATA_HOME", (root_.path() + "/data").c_str()), link_(root_.path() + "/irman") {
        Irman::setRetryInterval(std::chrono::milliseconds(10));
        setStoredType(RemoteReceiver::kTypeIrman);
        RegistryKey irman(HKEY_LOCAL_MACHINE, Irman::kKeyPath, FALSE);
        irman.writeString("Port", link_.c_str());
        plugIn();
    }
    ~RemoteLostDeviceTest() override { Irman::setRetryInterval(std::chrono::milliseconds(0)); }

    void plugIn() { ASSERT_TRUE(irman_.plugIn()); }
    void unplug() { irman_.unplug(); }

    ScopedEnv data_;
    std::string link_;
    PluggedIrman irman_{link_};
};

TEST_F(RemoteLostDeviceTest, TheStatusLineTellsOfTheLossAndTheReturn) {
    CPlayerDlg window(testWindowOptions(root_));
    ASSERT_EQ(window.OnInitDialog(), -1);
    auto open = [] {
        RemoteReceiver* r = RemoteReceiver::getReceiver();
        return r && r->isOpen();
    };
    ASSERT_TRUE(waitFor(open, kGenerousMs));

    unplug();
    const CString lost = ("Remote control receiver lost on " + link_).c_str();
    ASSERT_TRUE(waitFor([&] { return window.statusText() == lost; }, kGenerousMs))
        << window.statusText().str();
    EXPECT_FALSE(open());

    plugIn();
    const CString back = ("Remote control receiver back on " + link_).c_str();
    ASSERT_TRUE(waitFor([&] { return window.statusText() == back; }, kGenerousMs))
        << window.statusText().str();
    EXPECT_TRUE(open());
    EXPECT_EQ(prompter_.count(), 0u);
}

}  // namespace
