// The Linux input receiver: key events fed through a pipe in place of the device (presses,
// the device's auto-repeat, releases, other events, the device going and coming back), the
// device list, and one run on a real virtual device where the machine offers /dev/uinput.
#include "remote/LinuxInput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "remote/LinuxInputDevices.h"
#include "tests/remote/FakeInputDevice.h"
#include "tests/remote/ReceiverWindow.h"
#include "tests/remote/RemoteFixture.h"

namespace {

// Passed to every waitFor in this file as the time limit, beside the condition that is waited for.
constexpr int kGenerousMs = 30000;

input_event ev(int type, int code, int value) {
    return FakeInputDevice::event(type, code, value);
}

// Fixture with a receiver that finds its device the way the program does, through the Port value
// in the registry. Members are destroyed in reverse order, so receiver_ goes before the window and
// the device it was given.
class LinuxInputTest : public RemoteFixture {
protected:
    // Port has to be stored before a test calls init(), which reads it. The short retry interval
    // keeps the tests that wait for a device to come back quick.
    LinuxInputTest() : device_(root_.path().str() + "/event-ir") {
        LinuxInput::setRetryInterval(std::chrono::milliseconds(10));
        RegistryKey key(HKEY_LOCAL_MACHINE, LinuxInput::kKeyPath, FALSE);
        key.writeString("Port", device_.path().c_str());
    }
    // The receiver is closed while device_ and window_ still exist. The retry interval is static,
    // so the constructor's 10 ms would otherwise carry over into later tests of the same process.
    ~LinuxInputTest() override {
        receiver_.close();
        LinuxInput::setRetryInterval(std::chrono::milliseconds(0));
    }

    // The device is plugged in first so that open() succeeds at its first try. Tests about a
    // missing device call init() and open() themselves.
    bool start() {
        device_.plugIn();
        receiver_.init(&window_, WM_APP_REMOTE_KEY, "", 0);
        return receiver_.open();
    }
    // Waits until the receiver has read all that was sent (it reads and posts in one go on
    // this thread), then delivers what it posted.
    void settle() {
        // A failed ASSERT here leaves only this helper, not the test that called it, so the
        // caller's own checks still run.
        ASSERT_TRUE(waitFor([&] { return device_.unread() == 0; }, kGenerousMs));
        QCoreApplication::sendPostedEvents();
    }
    // Teaches key by one press and release of code. The teaching press may be dispatched too, so
    // the list is cleared and a test sees only what it sends itself.
    void learn(int key, int code) {
        receiver_.learn(key);
        ASSERT_TRUE(device_.key(code, 1));
        ASSERT_TRUE(device_.key(code, 0));
        settle();
        ASSERT_TRUE(receiver_.isLearned(key));
        window_.dispatched.clear();
        // Puts a second between the teaching press and the test's first event, so the key-suppress
        // time is not measured from the teaching press.
        ticks() += 1000;
    }
    bool logHas(const std::string& text) const { return logText().find(text) != std::string::npos; }

    FakeInputDevice device_;
    ReceiverWindow window_;
    LinuxInput receiver_;
};

// A held Play acts once whatever the key suppress; a held Up's auto-repeat goes on, told as
// repeats.
TEST_F(LinuxInputTest, PressesGoThroughTheFilterHeldMovesRepeatReleasesAndOtherEventsDoNot) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(receiver_.isOpen());
    learn(12, KEY_PLAY);
    learn(3, KEY_UP);
    // The steps are timed around these 100 ms: Play's repeats come 50 and then 101 ms after its
    // press. Neither may act, so the second shows that a held Play is dropped for being a repeat
    // and not for coming too soon.
    receiver_.setInterKeyDelay(100);

    // advance is added to the clock before the events are sent, and dispatched is what this step
    // alone must produce, because the list is cleared after each step.
    struct Step {
        const char* what;
        DWORD advance;  // ms since the step before
        std::vector<input_event> events;
        std::vector<int> dispatched;
    };
    // The steps share one receiver and one clock, so their order matters. Play goes down at 0,
    // repeats at 50 and 101, is released at 301 and pressed again at 351. Up is pressed at 351 as
    // well and repeats at 384 and 417, which is inside the 100 ms and still acts.
    const Step steps[] = {
        {"press", 0, {ev(EV_KEY, KEY_PLAY, 1), ev(EV_SYN, SYN_REPORT, 0)}, {12}},
        {"auto-repeat inside the delay", 50, {ev(EV_KEY, KEY_PLAY, 2)}, {}},
        {"auto-repeat past the delay", 51, {ev(EV_KEY, KEY_PLAY, 2)}, {}},
        {"release", 200, {ev(EV_KEY, KEY_PLAY, 0)}, {}},
        {"a press again after the release", 50, {ev(EV_KEY, KEY_PLAY, 1)}, {12}},
        {"another key at once", 0, {ev(EV_KEY, KEY_UP, 1)}, {3}},
        {"its auto-repeat inside the delay", 33, {ev(EV_KEY, KEY_UP, 2)}, {3}},
        {"and on", 33, {ev(EV_KEY, KEY_UP, 2)}, {3}},
        {"other event types with a key's code",
         500,
         {ev(EV_MSC, KEY_PLAY, 1), ev(EV_REL, KEY_PLAY, 1), ev(EV_ABS, KEY_PLAY, 1),
          ev(EV_SYN, KEY_PLAY, 1), ev(EV_SW, KEY_PLAY, 1)},
         {}},
        {"a key never learned", 500, {ev(EV_KEY, KEY_STOP, 1)}, {}},
        {"two presses in one read", 500, {ev(EV_KEY, KEY_PLAY, 1), ev(EV_KEY, KEY_UP, 1)}, {12, 3}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ticks() += step.advance;
        ASSERT_TRUE(device_.send(step.events));
        settle();
        // EXPECT rather than ASSERT, so one wrong step does not hide the results of those after
        // it.
        EXPECT_EQ(window_.dispatched, step.dispatched);
        window_.dispatched.clear();
    }

    // Records that come in pieces, a piece ending inside a record.
    ticks() += 500;
    ASSERT_TRUE(device_.send({ev(EV_KEY, KEY_UP, 1), ev(EV_SYN, SYN_REPORT, 0)}, 5));
    settle();
    // Exactly one press proves that the receiver keeps the start of a record until the rest
    // arrives. Taking each read as whole records would lose the press or misread what follows.
    EXPECT_EQ(window_.dispatched, std::vector<int>{3});
    EXPECT_TRUE(receiver_.isOpen());
}

// A code is two bytes, high byte first, both as text and in the registry: 207 is 0xCF, so the text
// is 00CF and the stored bytes are 00 and CF.
TEST_F(LinuxInputTest, ALearnedCodeIsTheKeyCodeAndRoundTripsThroughItsOwnKey) {
    ASSERT_TRUE(start());
    learn(12, KEY_PLAY);       // 207
    learn(20, KEY_NUMERIC_0);  // 0x200, beyond one byte
    EXPECT_EQ(receiver_.getCodeText(12), "00CF");
    EXPECT_EQ(receiver_.getCodeText(20), "0200");
    receiver_.save();

    // The path is spelled out instead of using kKeyPath, so a change of the constant fails here
    // rather than quietly losing the codes that users have stored.
    RegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Jukovant\\LinuxInput", FALSE);
    BYTE stored[4] = {};
    DWORD size = sizeof stored;
    // The value is named by the key number padded to three digits, 12 giving 012. size goes in as
    // the room in the buffer, 4, and comes back as the bytes stored, 2.
    ASSERT_TRUE(key.queryValue("012", stored, size, REG_BINARY));
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(stored[0], 0x00);
    EXPECT_EQ(stored[1], 0xCF);

    // This receiver is never opened or taught, so what it knows can only come from the registry.
    // Key 0 was not learned above and must stay that way after loading.
    LinuxInput again;
    again.init(nullptr, 0, "", 0);
    EXPECT_EQ(again.getPort(), device_.path().c_str());
    EXPECT_EQ(again.getCodeText(20), "0200");
    EXPECT_FALSE(again.isLearned(0));
}

// After the unplug the test never calls open() again: the receiver has to find the device by its
// own retries, and keep its learned codes meanwhile.
TEST_F(LinuxInputTest, ADeviceThatGoesIsToldAndTheReceiverWorksAgainWhenItIsBack) {
    ASSERT_TRUE(start());
    learn(7, KEY_NEXT);

    device_.unplug();
    ASSERT_TRUE(waitFor([&] { return !window_.notices.empty(); }, kGenerousMs));
    EXPECT_EQ(window_.notices.back(), "Remote control receiver lost on " + device_.path());
    EXPECT_FALSE(receiver_.isOpen());
    EXPECT_TRUE(receiver_.isWaitingForDevice());
    EXPECT_EQ(receiver_.problem(), (device_.path() + " Not Available").c_str());
    EXPECT_TRUE(
        logHas("LinuxInput: the remote control receiver on " + device_.path() + " is gone"));

    device_.plugIn();
    // The second notice must be the return. A failed try that told the window would show up here
    // with the wrong text.
    ASSERT_TRUE(waitFor([&] { return window_.notices.size() == 2; }, kGenerousMs));
    EXPECT_EQ(window_.notices.back(), "Remote control receiver back on " + device_.path());
    EXPECT_TRUE(receiver_.isOpen());
    EXPECT_FALSE(receiver_.isWaitingForDevice());
    EXPECT_EQ(receiver_.problem(), "");

    // Key 7 is not taught again, so its code must have survived the loss.
    ASSERT_TRUE(device_.key(KEY_NEXT, 1));
    settle();
    EXPECT_EQ(window_.dispatched, std::vector<int>{7});
    EXPECT_EQ(prompter_.count(), 0u) << "a try showed a message box";
}

TEST_F(LinuxInputTest, ADeviceMissingAtOpenSaysWhyAndIsWaitedFor) {
    receiver_.init(&window_, WM_APP_REMOTE_KEY, "", 0);
    const std::pair<int, const char*> errors[] = {
        {ENOENT, " Not Available"}, {ENODEV, " Not Available"}, {EACCES, " Access Denied"}};
    for (const auto& [error, text] : errors) {
        device_.failWith(error);
        // Ends the waiting left by the round before, so each open() is a first try that meets its
        // own error.
        receiver_.close();
        EXPECT_FALSE(receiver_.open()) << error;
        EXPECT_EQ(receiver_.problem(), (device_.path() + text).c_str());
        EXPECT_TRUE(receiver_.isWaitingForDevice());
    }
    EXPECT_TRUE(logHas("LinuxInput: cannot open " + device_.path()));

    device_.plugIn();
    ASSERT_TRUE(waitFor([&] { return receiver_.isOpen(); }, kGenerousMs));
    ASSERT_TRUE(waitFor([&] { return !window_.notices.empty(); }, kGenerousMs));
    // The text is neither "lost on" nor "back on", because this device had not been open before.
    EXPECT_EQ(window_.notices.back(), "Remote control receiver on " + device_.path());
    EXPECT_EQ(prompter_.count(), 0u);

    // A new device waits for Initialize; none at all cannot open.
    receiver_.setPort("");
    // Changing the port closes a receiver that was open. With no path there is nothing to retry,
    // so the failed open() below must not leave it waiting, unlike the failures above.
    EXPECT_FALSE(receiver_.isOpen());
    EXPECT_FALSE(receiver_.open());
    EXPECT_FALSE(receiver_.isWaitingForDevice());
    EXPECT_EQ(receiver_.problem(), "No input device chosen");
}

TEST_F(LinuxInputTest, TheRealOpenerRefusesWhatIsNoInputDevice) {
    LinuxInput::setOpener(nullptr);  // the seam's own path opens nothing now
    const std::string file = root_.path().str() + "/plain";
    std::ofstream(file) << "no device";
    // The first two can be opened but do not answer as input devices, /dev/null although it is a
    // character device. Only the missing path counts as not available.
    const std::pair<std::string, std::string> cases[] = {
        {file, file + " Not An Input Device"},
        {"/dev/null", "/dev/null Not An Input Device"},
        {root_.path().str() + "/missing", root_.path().str() + "/missing Not Available"},
    };
    receiver_.init(&window_, WM_APP_REMOTE_KEY, "", 0);
    for (const auto& [port, problem] : cases) {
        receiver_.setPort(port.c_str());
        EXPECT_FALSE(receiver_.open()) << port;
        EXPECT_EQ(receiver_.problem(), problem.c_str());
    }
    // A failure comes back as a negative errno in place of a descriptor. A plain file answers a
    // device ioctl with ENOTTY.
    EXPECT_EQ(LinuxInput::openDevice(file.c_str()), -ENOTTY);
}

// Plain files stand in for device nodes. event0 and event2 are each listed twice, by their stable
// link and by their node, and event10 follows event2 because the numbers are compared, not the
// text.
TEST(LinuxInputDevicesTest, ListsStableNamesFirstThenEventDevicesInNumberOrder) {
    TempDir dir;
    const std::string root = dir.path().str() + "/input";
    std::filesystem::create_directories(root + "/by-id");
    // The last four must be left out: a name counts only if it is "event" followed by a number.
    for (const char* name : {"event10", "event2", "event0", "mice", "js0", "eventX", "event"})
        std::ofstream(root + "/" + name) << "";
    std::filesystem::create_symlink("../event2", root + "/by-id/usb-Remote_IR-event-ir");
    std::filesystem::create_symlink("../event0", root + "/by-id/usb-A_Keyboard-event-kbd");
    std::filesystem::create_symlink("../mice", root + "/by-id/usb-A_Mouse-mouse");
    std::filesystem::create_symlink("../event7", root + "/by-id/usb-Gone-event-ir");  // dangling
    LinuxInputDevices::setRoot(root.c_str());
    std::vector<std::string> paths, labels;
    for (const LinuxInputDevices::Entry& e : LinuxInputDevices::list()) {
        paths.push_back(e.path.str());
        labels.push_back(e.label.str());
    }
    // The root is static and has to be put back for other tests; the check of root() below
    // confirms it.
    LinuxInputDevices::setRoot("");
    const std::vector<std::string> expected = {
        root + "/by-id/usb-A_Keyboard-event-kbd", root + "/by-id/usb-Remote_IR-event-ir",
        root + "/event0", root + "/event2", root + "/event10"};
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(labels, expected) << "files that are no devices have no name";
    EXPECT_EQ(LinuxInputDevices::root(), "/dev/input");
    EXPECT_EQ(LinuxInputDevices::deviceName(root + "/missing"), "");
}

// A virtual remote made through /dev/uinput, gone when this ends.
class VirtualRemote {
public:
    // Failure does not throw: why_ gets the reason and ready() turns false, so the test can skip
    // on machines without uinput.
    explicit VirtualRemote(const char* name) {
        fd_ = ::open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            why_ = std::string("/dev/uinput cannot be opened: ") + strerror(errno);
            return;
        }
        uinput_setup setup{};
        setup.id.bustype = BUS_VIRTUAL;
        // setup starts zeroed and at most one byte less than the field is copied, so a long name
        // is cut but still ends in a null.
        std::strncpy(setup.name, name, UINPUT_MAX_NAME_SIZE - 1);
        char sysName[64] = {};
        // Event types and keys must be declared before UI_DEV_CREATE, and the kernel drops events
        // for undeclared keys, so a test that sends another key needs its own UI_SET_KEYBIT. The
        // chain stops at the first failure, which leaves errno for the message.
        if (ioctl(fd_, UI_SET_EVBIT, EV_KEY) != 0 || ioctl(fd_, UI_SET_KEYBIT, KEY_PLAY) != 0 ||
            ioctl(fd_, UI_SET_KEYBIT, KEY_NEXT) != 0 || ioctl(fd_, UI_DEV_SETUP, &setup) != 0 ||
            ioctl(fd_, UI_DEV_CREATE) != 0) {
            why_ = std::string("uinput refused the device: ") + strerror(errno);
            return;
        }
        // Set at once, so the destructor removes the device even if finding its node fails below.
        created_ = true;
        // This call returns the length of the name on success, hence the test for a negative
        // result rather than for nonzero.
        if (ioctl(fd_, UI_GET_SYSNAME(sizeof sysName), sysName) < 0) {
            why_ = "uinput does not name its device";
            return;
        }
        // The event node's name is under the device's folder in sysfs.
        const std::string folder = std::string("/sys/devices/virtual/input/") + sysName;
        // With the error_code a missing folder gives an empty loop instead of an exception, and
        // the empty path_ then sets why_.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string node = entry.path().filename().string();
            // The folder also holds attributes and may hold other nodes, so only names that start
            // with "event" count; event5 would give /dev/input/event5.
            if (node.rfind("event", 0) == 0)
                path_ = "/dev/input/" + node;
        }
        if (path_.empty())
            why_ = "no event device under " + folder;
    }
    ~VirtualRemote() {
        destroy();
        if (fd_ >= 0)
            ::close(fd_);
    }
    const std::string& path() const { return path_; }
    const std::string& why() const { return why_; }
    bool ready() const { return why_.empty(); }

    // The SYN_REPORT closes the packet, and readers are not given the key before it. A short write
    // counts as failure.
    bool key(int code, int value) {
        const input_event events[] = {FakeInputDevice::event(EV_KEY, code, value),
                                      FakeInputDevice::event(EV_SYN, SYN_REPORT, 0)};
        return ::write(fd_, events, sizeof events) == static_cast<ssize_t>(sizeof events);
    }
    // Safe to call twice: the test calls it to pull the device, and the destructor calls it again.
    void destroy() {
        if (created_)
            ioctl(fd_, UI_DEV_DESTROY);
        created_ = false;
    }

private:
    // Stays negative if the open fails, which tells the destructor that there is nothing to close.
    int fd_ = -1;
    bool created_ = false;
    std::string path_;
    std::string why_;
};

TEST_F(LinuxInputTest, AVirtualRemoteThroughUinputIsListedLearnedAndLost) {
    // The process id keeps this device apart from that of another run on the same machine.
    const std::string name = "Jukovant test remote " + std::to_string(getpid());
    VirtualRemote remote(name.c_str());
    if (!remote.ready())
        GTEST_SKIP() << remote.why();
    // A container may offer /dev/uinput with no device nodes behind it.
    if (!std::filesystem::is_directory("/dev/input"))
        GTEST_SKIP() << "no /dev/input for the virtual device's node";
    // The node can appear some time after the device is created, so its path may not exist yet.
    if (!waitFor([&] { return std::filesystem::exists(remote.path()); }, kGenerousMs))
        GTEST_SKIP() << remote.path() << " did not appear";
    LinuxInput::setOpener(nullptr);

    bool listed = false;
    for (const LinuxInputDevices::Entry& e : LinuxInputDevices::list())
        listed = listed || (e.path.str() == remote.path() && e.label.Find(name.c_str()) != -1);
    EXPECT_TRUE(listed) << "no " << remote.path() << " named " << name;

    {
        // Replaces the pipe's path that the fixture stored, and must come before init(). The block
        // closes the key first.
        RegistryKey key(HKEY_LOCAL_MACHINE, LinuxInput::kKeyPath, FALSE);
        key.writeString("Port", remote.path().c_str());
    }
    receiver_.init(&window_, WM_APP_REMOTE_KEY, "", 0);
    ASSERT_TRUE(receiver_.open()) << receiver_.problem().str();
    receiver_.learn(12);
    ASSERT_TRUE(remote.key(KEY_PLAY, 1));
    ASSERT_TRUE(remote.key(KEY_PLAY, 0));
    // settle() is of no use here, as it watches the pipe, so the test waits for each result
    // instead.
    ASSERT_TRUE(waitFor([&] { return receiver_.isLearned(12); }, kGenerousMs));
    EXPECT_EQ(receiver_.getCodeText(12), "00CF");
    // The teaching press is dispatched as well and makes the first entry; the press a second later
    // on the clock makes the second.
    ASSERT_TRUE(waitFor([&] { return window_.dispatched.size() == 1; }, kGenerousMs));
    ticks() += 1000;
    ASSERT_TRUE(remote.key(KEY_PLAY, 1));
    ASSERT_TRUE(waitFor([&] { return window_.dispatched.size() == 2; }, kGenerousMs));

    remote.destroy();
    ASSERT_TRUE(waitFor([&] { return !window_.notices.empty(); }, kGenerousMs));
    EXPECT_EQ(window_.notices.back(), "Remote control receiver lost on " + remote.path());
    EXPECT_TRUE(receiver_.isWaitingForDevice());
}

}  // namespace
