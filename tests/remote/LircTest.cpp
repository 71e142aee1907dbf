// The LIRC receiver against a stand-in lircd on a socket in the test's folder: the lines it
// takes, the ones it skips, and the socket going away and coming back.
#include "remote/Lirc.h"
#include "remote/RemoteFunction.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "remote/LircLine.h"
#include "tests/remote/FakeLircd.h"
#include "tests/remote/ReceiverWindow.h"
#include "tests/remote/RemoteFixture.h"

namespace {

constexpr int kGenerousMs = 30000;

TEST(LircLineTest, ReadsButtonEventsAndRefusesEverythingElse) {
    LircLine line;
    ASSERT_TRUE(LircLine::parse("0000000000f40bf0 00 KEY_PLAY samsung", &line));
    EXPECT_EQ(line.code, 0xf40bf0u);
    EXPECT_EQ(line.repeat, 0u);
    EXPECT_EQ(line.button, "KEY_PLAY");
    EXPECT_EQ(line.remote, "samsung");
    ASSERT_TRUE(LircLine::parse("FFFFFFFFFFFFFFFF 1a KEY_UP mceusb\r", &line));
    EXPECT_EQ(line.code, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(line.repeat, 0x1au);
    EXPECT_EQ(line.remote, "mceusb");

    const char* refused[] = {
        "",
        "BEGIN",
        "0000000000f40bf0 00 KEY_PLAY",                // no remote
        "0000000000f40bf0 00 KEY_PLAY samsung extra",  // a fifth field
        "0000000000f40bfg 00 KEY_PLAY samsung",        // no hex code
        "0000000000f40bf0 0x KEY_PLAY samsung",        // no hex count
        "10000000000000000 00 KEY_PLAY samsung",       // 17 digits
        "00 100000000 KEY_PLAY samsung",               // a count of 9 digits
        "\x01\x02\x03\xff",
    };
    for (const char* text : refused) {
        line = LircLine();
        EXPECT_FALSE(LircLine::parse(text, &line)) << text;
        EXPECT_EQ(line.button, "") << text;
    }
}

class LircTest : public RemoteFixture {
protected:
    LircTest() : lircd_(root_.path().str() + "/lircd") {
        Lirc::setRetryInterval(std::chrono::milliseconds(10));
        RegistryKey key(HKEY_LOCAL_MACHINE, Lirc::kKeyPath, FALSE);
        key.writeString("Port", lircd_.path().c_str());
    }
    ~LircTest() override {
        receiver_.close();
        Lirc::setRetryInterval(std::chrono::milliseconds(0));
    }

    // The stand-in served and the receiver set up and connected to it.
    bool connect() {
        if (!lircd_.serve())
            return false;
        receiver_.init(&window_, WM_APP_REMOTE_KEY, "", 0);
        return receiver_.open() && lircd_.waitForClients(1);
    }
    // Sends the lines and waits until the receiver has read them all (it reads and posts in
    // one go on this thread), then delivers what it posted.
    void sendAndSettle(const std::string& text) {
        ASSERT_TRUE(lircd_.send(text));
        ASSERT_TRUE(waitFor([&] { return lircd_.unread() == 0; }, kGenerousMs));
        QCoreApplication::sendPostedEvents();
    }
    // Learns key from one press of button on remote.
    void learn(int key, const std::string& button, const std::string& remote = "jukebox") {
        receiver_.learn(key);
        sendAndSettle("000000000000abcd 00 " + button + " " + remote + "\n");
        ASSERT_TRUE(receiver_.isLearned(key));
        EXPECT_EQ(window_.dispatched, std::vector<int>{key});
        window_.dispatched.clear();
        ticks() += 1000;
    }
    bool logHas(const std::string& text) const { return logText().find(text) != std::string::npos; }

    FakeLircd lircd_;
    ReceiverWindow window_;
    Lirc receiver_;
};

TEST_F(LircTest, TheDefaultSocketStandsWhileNoneIsStoredAndTheTableHasItsOwnKey) {
    {
        RegistryKey key(HKEY_LOCAL_MACHINE, Lirc::kKeyPath, FALSE);
        key.writeString("Port", "");
    }
    Lirc fresh;
    fresh.init(nullptr, 0, "", 0);
    EXPECT_EQ(fresh.getPort(), "/run/lirc/lircd");
    EXPECT_TRUE(fresh.isPortSet());
    EXPECT_EQ(fresh.keyCount(), 26);
    EXPECT_EQ(fresh.keyPath(), "Software\\Jukovant\\Lirc");
    RegistryKey key(HKEY_LOCAL_MACHINE, Lirc::kKeyPath, FALSE);
    EXPECT_EQ(key.readCString("Port", "<none>"), "") << "the default is not written";
}

TEST_F(LircTest, PressesActHeldMovesRepeatAndTheCodeNamesButtonAndRemote) {
    ASSERT_TRUE(connect());
    learn(12, "KEY_PLAY");
    learn(3, "KEY_UP");
    EXPECT_EQ(receiver_.getCodeText(12).Left(26), "4B45595F504C4159206A756B65");  // "KEY_PLAY juke"
    EXPECT_EQ(receiver_.getCodeText(12).Mid(32), CString(std::string(64, '0')));

    sendAndSettle(
        "0000000000f40bf0 00 KEY_PLAY jukebox\n"
        "0000000000f40bf0 01 KEY_PLAY jukebox\n"  // held: lircd repeats it
        "0000000000f40bf0 02 KEY_PLAY jukebox\n"
        "0000000000f40bf0 00 KEY_UP jukebox\n"
        "0000000000f40bf0 00 KEY_PLAY tv\n"         // the same button of a remote never learned
        "0000000000f40bf0 00 KEY_STOP jukebox\n");  // never learned
    EXPECT_EQ(window_.dispatched, (std::vector<int>{12, 3}));
    EXPECT_TRUE(window_.repeats.empty());
    window_.dispatched.clear();

    // However long Play is held, its repeats never act again; a held Up goes on, each repeat
    // told as one (the window decides how far it moves).
    for (int repeat = 3; repeat <= 5; ++repeat) {
        ticks() += 110;
        sendAndSettle("0000000000f40bf0 0" + std::to_string(repeat) + " KEY_PLAY jukebox\n");
        sendAndSettle("0000000000f40bf0 0" + std::to_string(repeat) + " KEY_UP jukebox\n");
    }
    EXPECT_EQ(window_.dispatched, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(window_.repeats, (std::vector<int>{3, 3, 3}));
    window_.dispatched.clear();
    window_.repeats.clear();

    // A line may come in pieces; two presses of one button with time between act twice.
    ASSERT_TRUE(lircd_.send("0000000000f40bf0 00 KEY_"));
    ASSERT_TRUE(lircd_.send("UP jukebox\n"));
    ASSERT_TRUE(waitFor([&] { return window_.dispatched.size() == 1; }, kGenerousMs));
    ticks() += 1000;
    sendAndSettle("0000000000f40bf0 00 KEY_UP jukebox\n");
    EXPECT_EQ(window_.dispatched, (std::vector<int>{3, 3}));
    EXPECT_TRUE(window_.repeats.empty());
}

// A held Vol Up keeps turning the volume: its repeats go on whatever the key-suppress time,
// which guards the one-shot keys only, while a held Play still acts once; a repeat that comes
// while a key is being learned is not what gets learned.
TEST_F(LircTest, TheRepeatsOfAHeldVolumeKeyActAndAreNeverLearned) {
    ASSERT_TRUE(connect());
    learn(kRemoteVolUp, "KEY_VOLUMEUP");
    learn(kRemotePlay, "KEY_PLAY");
    for (int repeat = 0; repeat <= 3; ++repeat) {
        ticks() += 110;
        sendAndSettle("0000000000f40bf0 0" + std::to_string(repeat) + " KEY_VOLUMEUP jukebox\n");
        sendAndSettle("0000000000f40bf0 0" + std::to_string(repeat) + " KEY_PLAY jukebox\n");
    }
    EXPECT_EQ(window_.dispatched, (std::vector<int>{kRemoteVolUp, kRemotePlay, kRemoteVolUp,
                                                    kRemoteVolUp, kRemoteVolUp}));
    window_.dispatched.clear();

    // Within the key-suppress time a held volume key goes on; a second Play press does not.
    receiver_.setInterKeyDelay(500);
    ticks() += 1000;
    sendAndSettle("0000000000f40bf0 00 KEY_PLAY jukebox\n");
    ticks() += 110;
    sendAndSettle("0000000000f40bf0 00 KEY_PLAY jukebox\n");
    sendAndSettle("0000000000f40bf0 00 KEY_VOLUMEUP jukebox\n");
    ticks() += 110;
    sendAndSettle("0000000000f40bf0 01 KEY_VOLUMEUP jukebox\n");
    EXPECT_EQ(window_.dispatched, (std::vector<int>{kRemotePlay, kRemoteVolUp, kRemoteVolUp}));
    window_.dispatched.clear();

    // A flood of repeats in one moment (lircd stuck on a held button) acts once.
    std::string flood;
    for (int i = 0; i < 1000; ++i) flood += "0000000000f40bf0 05 KEY_VOLUMEUP jukebox\n";
    ticks() += 1000;
    sendAndSettle(flood);
    EXPECT_EQ(window_.dispatched, std::vector<int>{kRemoteVolUp});
    window_.dispatched.clear();

    receiver_.learn(kRemoteVolDown);
    ticks() += 1000;
    sendAndSettle("0000000000f40bf0 04 KEY_VOLUMEUP jukebox\n");
    EXPECT_FALSE(receiver_.isLearned(kRemoteVolDown)) << "a repeat is no code to learn";
    sendAndSettle("0000000000f40bf0 00 KEY_VOLUMEDOWN jukebox\n");
    EXPECT_TRUE(receiver_.isLearned(kRemoteVolDown));
}

TEST_F(LircTest, GarbageIsSkippedWithALogLineAndTheNextButtonStillWorks) {
    ASSERT_TRUE(connect());
    learn(0, "KEY_MENU");
    // A reply block is lircd's own and no garbage; an overlong line and binary noise are.
    sendAndSettle(
        "BEGIN\nSIGHUP\nEND\n"
        "hello lircd\n"
        "\x01\x02\xfe\n"
        "0000000000f40bf0 zz KEY_MENU jukebox\n" +
        std::string(2000, 'x') + " 00 KEY_MENU jukebox\n" +
        "0000000000f40bf0 00 KEY_MENU jukebox\n");
    EXPECT_EQ(window_.dispatched, (std::vector<int>{0}));
    EXPECT_TRUE(logHas("Lirc: skipped a line that is no button event: hello lircd"));
    EXPECT_TRUE(logHas("Lirc: skipped a line that is no button event: ???"));
    EXPECT_TRUE(logHas("no button event: 0000000000f40bf0 zz KEY_MENU jukebox"));
    EXPECT_TRUE(logHas("no button event: xxxxxxxx"));
    EXPECT_FALSE(logHas("no button event: SIGHUP"));
    EXPECT_FALSE(logHas("no button event: BEGIN"));
    EXPECT_TRUE(receiver_.isOpen());

    // A flood of garbage is logged only so far.
    std::string flood;
    for (int i = 0; i < 50; ++i) flood += "noise line " + std::to_string(i) + "\n";
    sendAndSettle(flood);
    EXPECT_TRUE(logHas("further ones on this connection go unlogged"));
    EXPECT_FALSE(logHas("noise line 49"));
}

TEST_F(LircTest, ASocketClosedByLircdIsToldAndTheReceiverConnectsAgainWhenItIsBack) {
    ASSERT_TRUE(connect());
    learn(7, "KEY_NEXT");

    lircd_.stop();
    ASSERT_TRUE(waitFor(
        [&] {
            return window_.notices ==
                   std::vector<std::string>{"Remote control receiver lost on " + lircd_.path()};
        },
        kGenerousMs));
    EXPECT_FALSE(receiver_.isOpen());
    EXPECT_TRUE(receiver_.isWaitingForSocket());
    EXPECT_EQ(receiver_.problem(), (lircd_.path() + " Not Available").c_str());
    EXPECT_TRUE(logHas("Lirc: lircd closed " + lircd_.path()));

    ASSERT_TRUE(lircd_.serve());
    ASSERT_TRUE(waitFor([&] { return window_.notices.size() == 2; }, kGenerousMs));
    EXPECT_EQ(window_.notices.back(), "Remote control receiver back on " + lircd_.path());
    EXPECT_TRUE(receiver_.isOpen());
    EXPECT_FALSE(receiver_.isWaitingForSocket());
    EXPECT_EQ(receiver_.problem(), "");

    // What was learned before works on the new connection.
    ASSERT_TRUE(lircd_.waitForClients(1));
    sendAndSettle("0000000000f40bf0 00 KEY_NEXT jukebox\n");
    EXPECT_EQ(window_.dispatched, (std::vector<int>{7}));
    EXPECT_EQ(prompter_.count(), 0u);
}

TEST_F(LircTest, ASocketMissingAtOpenIsTheProblemAndIsWaitedFor) {
    receiver_.init(&window_, WM_APP_REMOTE_KEY, "", 0);
    EXPECT_FALSE(receiver_.open());
    EXPECT_EQ(receiver_.problem(), (lircd_.path() + " Not Available").c_str());
    EXPECT_TRUE(receiver_.isWaitingForSocket());
    EXPECT_TRUE(logHas("Lirc: cannot connect to " + lircd_.path()));
    EXPECT_EQ(prompter_.count(), 0u);

    ASSERT_TRUE(lircd_.serve());
    ASSERT_TRUE(waitFor([&] { return receiver_.isOpen(); }, kGenerousMs));
    ASSERT_TRUE(waitFor([&] { return !window_.notices.empty(); }, kGenerousMs));
    EXPECT_EQ(window_.notices.back(), "Remote control receiver on " + lircd_.path());

    // Closing ends the tries; a new socket path waits for Initialize.
    lircd_.stop();
    ASSERT_TRUE(waitFor([&] { return receiver_.isWaitingForSocket(); }, kGenerousMs));
    receiver_.setPort((root_.path().str() + "/other").c_str());
    EXPECT_FALSE(receiver_.isWaitingForSocket());
    EXPECT_EQ(receiver_.problem(), "");
    RegistryKey key(HKEY_LOCAL_MACHINE, Lirc::kKeyPath, FALSE);
    EXPECT_EQ(key.readCString("Port", ""), (root_.path().str() + "/other").c_str());
}

TEST_F(LircTest, ASocketPathTooLongOrNoSocketSaysWhy) {
    receiver_.init(&window_, WM_APP_REMOTE_KEY, "", 0);
    const std::string file = root_.path().str() + "/plain";
    std::ofstream(file) << "no socket";
    const std::string longPath = "/tmp/" + std::string(120, 'l');
    const std::pair<std::string, std::string> cases[] = {
        {file, file + " Not Available"},  // connect refuses a file that is no socket
        {longPath, longPath + " " + std::strerror(ENAMETOOLONG)},
    };
    for (const auto& [port, problem] : cases) {
        receiver_.setPort(port.c_str());
        EXPECT_FALSE(receiver_.open());
        EXPECT_EQ(receiver_.problem(), problem.c_str());
    }
}

}  // namespace
