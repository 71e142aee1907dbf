// An Irman whose device goes away and comes back. The configured port is a link to the
// emulator's pseudo-terminal, as a udev name stands for a USB adapter: unplugging removes the
// link and closes the pty (the receiver sees a hang-up); plugging in makes a new pty and links
// it, so the port's name stays while the device behind it is new.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/window/AppMessages.h"
#include "remote/Irman.h"
#include "tests/remote/IrmanEmulator.h"
#include "tests/remote/ReceiverWindow.h"
#include "tests/remote/RemoteFixture.h"

namespace {

constexpr int kGenerousMs = 60000;
const std::string kPlay("\x12\x34\x56\x78\x9A\x0C", 6);

class IrmanReconnectTest : public RemoteFixture {
protected:
    IrmanReconnectTest() : link_(root_.path() + "/irman") {
        Irman::setRetryInterval(std::chrono::milliseconds(10));
        setStoredType(RemoteReceiver::kTypeIrman);
        RegistryKey key(HKEY_LOCAL_MACHINE, Irman::kKeyPath, FALSE);
        key.writeString("Port", link_.c_str());
        plugIn();
    }
    ~IrmanReconnectTest() override {
        RemoteReceiver::deleteReceiver();
        Irman::setRetryInterval(std::chrono::milliseconds(0));
    }

    void plugIn() { ASSERT_TRUE(irman_.plugIn()); }
    void unplug() { irman_.unplug(); }
    Irman* startReady() {
        auto* r = static_cast<Irman*>(RemoteReceiver::startReceiver(&window_));
        EXPECT_NE(r, nullptr);
        if (r) {
            EXPECT_TRUE(waitFor([r] { return r->isOpen(); }, kGenerousMs)) << "no OK";
        }
        return r;
    }
    bool noticed(const std::string& start) {
        return waitFor(
            [&] { return !window_.notices.empty() && window_.notices.back().rfind(start, 0) == 0; },
            kGenerousMs);
    }
    bool logHas(const std::string& text) const { return logText().find(text) != std::string::npos; }

    std::string link_;
    ReceiverWindow window_;
    PluggedIrman irman_{link_};
};

TEST_F(IrmanReconnectTest, AHangUpAfterAFloodIsToldAndTheReceiverWorksAgainWhenTheDeviceReturns) {
    Irman* r = startReady();
    ASSERT_NE(r, nullptr);
    r->learn(0);
    ticks() += 100;  // past the "OK", which the repeat filter counted as an event
    irman_.emulator().send(kPlay);
    ASSERT_TRUE(waitFor([&] { return window_.dispatched.size() == 1; }, kGenerousMs));

    // 100 KB of noise, then the device goes. The pty holds far less than that, so the
    // sender waits on the reads that this thread's event loop makes.
    std::string garbage;
    for (int i = 0; i < 100 * 1024; ++i) garbage += static_cast<char>(i * 37 % 251);
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        irman_.emulator().send(garbage);
        sent = true;
    });
    const bool written = waitFor([&] { return sent.load(); }, kGenerousMs);
    sender.join();
    ASSERT_TRUE(written);
    unplug();

    ASSERT_TRUE(noticed("Remote control receiver lost on " + link_));
    EXPECT_TRUE(logHas("the remote control receiver on " + link_ + " is gone"));
    EXPECT_FALSE(r->isOpen());
    EXPECT_TRUE(r->isWaitingForDevice());

    plugIn();
    ASSERT_TRUE(noticed("Remote control receiver back on " + link_));
    EXPECT_TRUE(r->isOpen());
    EXPECT_FALSE(r->isWaitingForDevice());
    EXPECT_TRUE(logHas("the remote control receiver is back on " + link_));

    // The code learned before the loss works on the new device; the noise gave no key.
    ticks() += 100;
    irman_.emulator().send(kPlay);
    ASSERT_TRUE(waitFor([&] { return window_.dispatched.size() == 2; }, kGenerousMs));
    EXPECT_EQ(window_.dispatched, (std::vector<int>{0, 0}));
    EXPECT_EQ(prompter_.count(), 0u) << "a try showed a message box";
}

TEST_F(IrmanReconnectTest, APortThatReturnsUnfitIsLoggedWithoutABoxAndTriedUntilTheDeviceIsBack) {
    Irman* r = startReady();
    ASSERT_NE(r, nullptr);
    unplug();
    ASSERT_TRUE(noticed("Remote control receiver lost on"));

    // Something that is no terminal appears under the port's name.
    std::ofstream(link_) << "not a serial line";
    ASSERT_TRUE(waitFor([&] { return logHas("the port is back but failed:"); }, kGenerousMs));
    EXPECT_FALSE(r->isOpen());
    EXPECT_TRUE(r->isWaitingForDevice());

    ::unlink(link_.c_str());
    plugIn();
    ASSERT_TRUE(noticed("Remote control receiver back on"));
    EXPECT_EQ(prompter_.count(), 0u);
}

TEST_F(IrmanReconnectTest, ClosingTheReceiverEndsTheTries) {
    Irman* r = startReady();
    ASSERT_NE(r, nullptr);
    unplug();
    ASSERT_TRUE(noticed("Remote control receiver lost on"));
    ASSERT_TRUE(r->isWaitingForDevice());
    r->close();
    EXPECT_FALSE(r->isWaitingForDevice());
    // A new port ends them too.
    plugIn();
    ASSERT_TRUE(r->open());
    ASSERT_TRUE(waitFor([r] { return r->isOpen(); }, kGenerousMs));
    unplug();
    ASSERT_TRUE(waitFor([&] { return r->isWaitingForDevice(); }, kGenerousMs));
    r->setPort(link_.c_str());
    EXPECT_FALSE(r->isWaitingForDevice());
}

}  // namespace
