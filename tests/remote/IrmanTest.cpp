#include "remote/Irman.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controls/window/AppMessages.h"
#include "tests/remote/IrmanEmulator.h"
#include "tests/remote/ReceiverWindow.h"
#include "tests/remote/RemoteFixture.h"
#include "tests/support/Wait.h"

namespace {

IrmanEmulator* timelineOwner = nullptr;

// Notes each wait of the wake-up on the emulator's timeline. Before the 2 ms gap it gives the
// "I" time to arrive, so the timeline shows whether "I" was written before the gap.
void notingSleeper(std::chrono::milliseconds ms) {
    if (ms.count() == 2)
        timelineOwner->waitFor("I");
    timelineOwner->note("sleep " + std::to_string(ms.count()));
    std::this_thread::sleep_for(ms);
}

const std::string kPlay("\x12\x34\x56\x78\x9A\x0C", 6);

class IrmanTest : public RemoteFixture {
protected:
    IrmanTest() {
        timelineOwner = &emulator_;
        Irman::setSleeper(notingSleeper);
        setStoredType(1);
    }
    ~IrmanTest() override {
        RemoteReceiver::deleteReceiver();
        Irman::setSleeper(nullptr);
        timelineOwner = nullptr;
    }

    static void storePort(const CString& port) {
        RegistryKey key(HKEY_LOCAL_MACHINE, Irman::kKeyPath, FALSE);
        key.writeString("Port", port);
    }
    Irman* start(const CString& port) {
        storePort(port);
        return static_cast<Irman*>(RemoteReceiver::startReceiver(&window_));
    }
    Irman* startReady() {
        Irman* r = start(emulator_.port().c_str());
        if (r) {
            EXPECT_TRUE(waitFor([r] { return r->isOpen(); })) << "no OK from the device";
        }
        return r;
    }
    // Sends bytes, waits until the receiver has read them and delivers what it told the window.
    void sendAndRead(const std::string& bytes) {
        emulator_.send(bytes);
        EXPECT_TRUE(waitFor([&] { return !emulator_.hasUnread(); })) << "the bytes stay unread";
        deliverPosted();
    }
    // Delivers the notices already posted; a listener that has ended posts no more.
    static void deliverPosted() { QCoreApplication::sendPostedEvents(); }

    IrmanEmulator emulator_;
    ReceiverWindow window_;
};

TEST_F(IrmanTest, WakeUpSequenceThenOkMakesTheReceiverOpen) {
    Irman* r = start(emulator_.port().c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->isOpen());
    ASSERT_TRUE(waitFor([r] { return r->isOpen(); }));
    EXPECT_TRUE(r->isReady());
    EXPECT_TRUE(window_.dispatched.empty());

    const std::vector<std::string> expected = {"sleep 200", "sleep 100", "flush",
                                               "I",         "sleep 2",   "R"};
    EXPECT_EQ(emulator_.timeline(), expected);
    const auto events = emulator_.events();
    ASSERT_EQ(events.size(), expected.size());
    EXPECT_GE(events[5].when - events[3].when, std::chrono::milliseconds(2));
    // A pseudo-terminal has no modem lines: refused, logged, and the wake-up goes on.
    EXPECT_NE(logText().find("SerialPort::lineControl not supported"), std::string::npos);
    EXPECT_EQ(prompter_.count(), 0u);
}

// Holds the first wait of the wake-up until the test lets it go.
std::mutex gateMutex;
std::condition_variable gateCv;
bool gateOpen = false;
bool gateReached = false;

void gateSleeper(std::chrono::milliseconds ms) {
    std::unique_lock lock(gateMutex);
    gateReached = true;
    gateCv.notify_all();
    gateCv.wait(lock, [] { return gateOpen; });
    timelineOwner->note("sleep " + std::to_string(ms.count()));
}

TEST_F(IrmanTest, OpenReturnsWhileTheWakeUpStillWaits) {
    gateOpen = false;
    gateReached = false;
    Irman::setSleeper(gateSleeper);
    Irman* r = start(emulator_.port().c_str());
    ASSERT_NE(r, nullptr);
    {
        std::unique_lock lock(gateMutex);
        ASSERT_TRUE(
            gateCv.wait_for(lock, std::chrono::milliseconds(kWaitMs), [] { return gateReached; }));
        EXPECT_FALSE(r->isOpen());
        gateOpen = true;
        gateCv.notify_all();
    }
    EXPECT_TRUE(waitFor([r] { return r->isOpen(); })) << "no OK after the wake-up went on";
    EXPECT_TRUE(emulator_.waitFor("R"));
}

TEST_F(IrmanTest, AClosingPortCutsTheWakeUpsPauseShort) {
    SerialPort port;
    ASSERT_EQ(port.open(emulator_.port().c_str()), 0);
    std::atomic<bool> pausing = false;
    std::atomic<int> pauseResult = -1;
    port.startListening(0, WM_APP_REMOTE_KEY, [&](SerialPort& p) {
        pausing = true;
        pauseResult = p.pause(std::chrono::hours(1)) ? 1 : 0;
        return 0;
    });
    ASSERT_TRUE(waitFor([&] { return pausing.load(); }));
    port.close();  // would hang for the hour if the pause did not end
    EXPECT_EQ(pauseResult, 0);
}

TEST_F(IrmanTest, LearnedCodesAreDispatchedThroughTheRepeatFilter) {
    Irman* r = startReady();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->isOpen());
    r->setInterKeyDelay(100);

    r->learn(12);
    ticks() += 101;  // the "OK" counted as an event of no key
    sendAndRead(kPlay);
    EXPECT_TRUE(r->isLearned(12));
    EXPECT_EQ(window_.dispatched, std::vector<int>{12});

    window_.dispatched.clear();
    sendAndRead(kPlay);  // within the delay
    EXPECT_TRUE(window_.dispatched.empty());
    ticks() += 101;
    sendAndRead(kPlay);
    EXPECT_EQ(window_.dispatched, std::vector<int>{12});

    // Two codes in one write, a partial code, noise, a second "OK": no key, no change.
    window_.dispatched.clear();
    for (const std::string& bytes :
         {kPlay + kPlay, kPlay.substr(0, 3), std::string("\xFF"), std::string("OK")}) {
        ticks() += 101;
        sendAndRead(bytes);
    }
    EXPECT_TRUE(window_.dispatched.empty());
    EXPECT_TRUE(r->isOpen());
}

TEST_F(IrmanTest, CodesAreLookedUpBeforeTheDeviceHasAnswered) {
    IrmanEmulator silent(false);
    timelineOwner = &silent;
    {
        RegistryKey key(HKEY_LOCAL_MACHINE, Irman::kKeyPath, FALSE);
        key.writeBinary("004", kPlay.data(), 6);
    }
    storePort(silent.port().c_str());
    Irman* r = static_cast<Irman*>(RemoteReceiver::startReceiver(&window_));
    ASSERT_NE(r, nullptr);
    // The wake-up goes on after open() returns; its purge would drop a code sent before it ends.
    ASSERT_TRUE(silent.waitFor("R"));
    const int before = window_.messages;
    silent.send(kPlay);
    ASSERT_TRUE(waitFor([&] { return window_.messages > before; }));
    EXPECT_EQ(window_.dispatched, std::vector<int>{4});
    EXPECT_FALSE(r->isOpen());
    timelineOwner = &emulator_;
}

TEST_F(IrmanTest, AFloodOfGarbageDispatchesNothingAndTheNextCodeStillWorks) {
    Irman* r = startReady();
    ASSERT_NE(r, nullptr);
    r->learn(0);
    sendAndRead(kPlay);
    window_.dispatched.clear();

    std::string garbage;
    for (int i = 0; i < 20000; ++i) garbage += static_cast<char>(0x80 | (i * 7 % 127));
    const int before = window_.messages;
    // From a thread of its own: the pty holds less than this, and the reads that make room
    // run on this thread.
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        emulator_.send(garbage);
        sent = true;
    });
    // Drained once every byte is in the pty and none is left unread: each read takes at most
    // 50 bytes, so it took at least 400 notices.
    const bool written = waitFor([&] { return sent.load(); });
    sender.join();
    ASSERT_TRUE(written);
    ASSERT_TRUE(waitFor([&] { return !emulator_.hasUnread(); }));
    // The last read's notice may still be on its way when the pty reads empty.
    EXPECT_TRUE(waitFor([&] { return window_.messages - before >= 20000 / 50; }))
        << window_.messages - before << " notices";
    EXPECT_TRUE(window_.dispatched.empty());

    ticks() += 100;
    sendAndRead(kPlay);
    EXPECT_EQ(window_.dispatched, std::vector<int>{0});
}

TEST_F(IrmanTest, TheDeviceVanishingMidReadEndsTheListenerQuietly) {
    Irman* r = startReady();
    ASSERT_NE(r, nullptr);
    r->learn(0);
    emulator_.send(kPlay.substr(0, 3));
    emulator_.hangUp();
    // The hang-up is the listener's last notice; once it is read the listener has ended.
    ASSERT_TRUE(waitFor([&] { return !window_.notices.empty(); }));
    EXPECT_EQ(window_.notices.back(), "Remote control receiver lost on " + emulator_.port());
    EXPECT_NE(logText().find("the device hung up"), std::string::npos);
    EXPECT_TRUE(window_.dispatched.empty());
    EXPECT_EQ(r->learnIndex(), 0);
    const int messages = window_.messages;
    RemoteReceiver::deleteReceiver();  // joins the listener
    deliverPosted();
    EXPECT_EQ(window_.messages, messages) << "a notice after the hang-up";
}

TEST_F(IrmanTest, SetPortClosesThePort) {
    Irman* r = startReady();
    ASSERT_NE(r, nullptr);
    r->setPort("COM2");
    EXPECT_FALSE(r->isOpen());
    // The listener went with the port: the code is neither told of nor read.
    emulator_.send(kPlay);
    deliverPosted();
    EXPECT_EQ(window_.messages, 1);  // only the "OK"
    EXPECT_TRUE(emulator_.hasUnread());
    RegistryKey key(HKEY_LOCAL_MACHINE, Irman::kKeyPath, FALSE);
    EXPECT_EQ(key.readCString("Port", ""), "COM2");
}

TEST_F(IrmanTest, PortsThatCannotServeShowWhyAndNothingStarts) {
    const CString notATerminal = path("notes.txt");
    TempDir::write(notATerminal, "hello");
    const int holder = ::open(emulator_.port().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    struct Case {
        CString port;
        CString text;
    };
    const Case cases[] = {
        {"/dev/ttyJVmissing", "/dev/ttyJVmissing Not Available"},
        {notATerminal, notATerminal + " Not Available"},
        {emulator_.port().c_str(), CString(emulator_.port().c_str()) + " In Use"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port.str());
        prompter_.clear();
        EXPECT_EQ(start(c.port), nullptr);
        ASSERT_EQ(prompter_.count(), 1u);
        EXPECT_EQ(prompter_.last().caption, "serial i/o error");
        EXPECT_EQ(prompter_.last().text, c.text);
        EXPECT_TRUE(prompter_.last().logText);
    }
    ::close(holder);

    prompter_.clear();
    EXPECT_EQ(start(""), nullptr);
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_TRUE(window_.dispatched.empty());
}

TEST(IrmanPortNames, StatusTextsAndDevicePaths) {
    const std::pair<int, const char*> texts[] = {{-1, "Unknown Error"},
                                                 {0, "Port Available"},
                                                 {1, "Not Available"},
                                                 {2, "In Use"},
                                                 {3, "unknown error"}};
    for (const auto& [status, text] : texts) EXPECT_EQ(portStatusText(status), text) << status;

    const std::pair<const char*, const char*> paths[] = {
        {"COM1", "/dev/ttyS0"},          {"COM8", "/dev/ttyS7"}, {"COM10", "/dev/ttyS9"},
        {"com3", "/dev/ttyS2"},          {"COM0", "COM0"},       {"COMx", "COMx"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}};
    for (const auto& [port, path] : paths) EXPECT_EQ(SerialPort::devicePath(port), path) << port;
}

}  // namespace
