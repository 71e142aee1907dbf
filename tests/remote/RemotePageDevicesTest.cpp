// The Remote page with the receivers whose port is a path: the Linux input device list, the
// lircd socket, learning keys through a stand-in device, and the receiver's status.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "remote/CConfigIrman.h"
#include "remote/LinuxInput.h"
#include "remote/LinuxInputDevices.h"
#include "remote/Lirc.h"
#include "remote/RemotePageRules.h"
#include "remote/RemotePageWindow.h"
#include "tests/controls/Screenshot.h"
#include "tests/remote/FakeInputDevice.h"
#include "tests/remote/FakeLircd.h"
#include "tests/remote/RemoteFixture.h"
#include "util/KVMap.h"

namespace {

// Each wait ends as soon as its condition holds, so a passing test never spends this time.
constexpr int kGenerousMs = 30000;

// Feeds a hand-filled state to remotePageRules and reads the view it returns, so these rules are
// checked with no window, receiver or settings store behind them.
TEST(RemotePageRulesTest, DeviceTypesShowTheirChoiceAndTheReceiversProblem) {
    RemotePageState s;
    s.currentType = s.storedType = RemoteReceiver::kTypeLinuxInput;
    s.receiverExists = true;
    s.receiverPortSet = true;
    s.receiverPort = "/dev/input/event3";
    s.receiverProblem = "/dev/input/event3 Not Available";
    s.status = "Uninitialized";
    RemotePageView v = remotePageRules(s);
    EXPECT_TRUE(v.inputDevicesVisible);
    EXPECT_FALSE(v.socketVisible);
    EXPECT_FALSE(v.portsVisible);
    EXPECT_EQ(v.portRadio, 0);
    EXPECT_EQ(v.status, "/dev/input/event3 Not Available");
    EXPECT_TRUE(v.initializeEnabled);
    EXPECT_FALSE(v.modesEnabled);

    s.typeChanged = true;  // a type just picked is not yet started, whatever the old one says
    EXPECT_EQ(remotePageRules(s).status, "Uninitialized");
    s.typeChanged = false;
    // receiverProblem still holds its text from above, so "Ok" here shows that an open receiver
    // outranks a recorded problem.
    s.receiverOpen = true;  // a problem that is over
    EXPECT_EQ(remotePageRules(s).status, "Ok");

    // Only the type changes; the port and the open flag stay as they were. The swap from the
    // device list to the socket field therefore comes from the type alone.
    s.currentType = s.storedType = RemoteReceiver::kTypeLirc;
    v = remotePageRules(s);
    EXPECT_FALSE(v.inputDevicesVisible);
    EXPECT_TRUE(v.socketVisible);
}

// Puts the page in a host window, over a device and an lircd that live in the test's temporary
// folder. The base class is built first, so root_ and the redirected settings exist before any
// member here uses them.
class RemotePageDevicesTest : public RemoteFixture {
protected:
    RemotePageDevicesTest()
        : device_(root_.path().str() + "/event-ir"), lircd_(root_.path().str() + "/lircd") {
        // Retry intervals are static and outlast the test, so the destructor sets them again. At
        // 10 ms a device that is plugged back in is found quickly.
        LinuxInput::setRetryInterval(std::chrono::milliseconds(10));
        Lirc::setRetryInterval(std::chrono::milliseconds(10));
        // An input folder of the test's own, so the page lists no device of the machine.
        std::filesystem::create_directories(root_.path().str() + "/input/by-id");
        // Empty ordinary files are enough for the list, which goes by what is in the folder. They
        // are not input devices, so starting the receiver on one ends in "Not Available".
        std::ofstream(root_.path().str() + "/input/event0") << "";
        std::ofstream(root_.path().str() + "/input/event5") << "";
        // The link's target is relative to by-id, so it resolves to input/event5. The same file is
        // thus listed twice, once under each path.
        std::filesystem::create_symlink("../event5",
                                        root_.path().str() + "/input/by-id/usb-IR-event-ir");
        LinuxInputDevices::setRoot((root_.path().str() + "/input").c_str());
        page_.modified = [] {};
        host_.resize(760, 460);
    }
    // The receiver is deleted here although the base destructor does it too: that one runs only
    // after device_ and lircd_ are gone, and a running receiver would outlast what it reads from.
    // The window check covers a test that never opened the page.
    ~RemotePageDevicesTest() override {
        if (page_.window())
            page_.windowDestroyed();
        RemoteReceiver::deleteReceiver();
        LinuxInputDevices::setRoot("");
        LinuxInput::setRetryInterval(std::chrono::milliseconds(0));
        Lirc::setRetryInterval(std::chrono::milliseconds(0));
    }

    // Writes the port straight to the settings, past the page. Call it before open() for the
    // receiver to start on that port, or before Initialize to change it.
    static void storePort(const char* keyPath, const std::string& port) {
        RegistryKey key(HKEY_LOCAL_MACHINE, keyPath, FALSE);
        key.writeString("Port", port.c_str());
    }
    // The fallback text is no possible path, so a port that was never stored cannot pass for one
    // that was.
    static CString storedPort(const char* keyPath) {
        RegistryKey key(HKEY_LOCAL_MACHINE, keyPath, FALSE);
        return key.readCString("Port", "<none>");
    }
    // Opening the page also starts the receiver of the stored type, so the type and port must be
    // stored first. The host has to be shown because Qt's isVisible() is false for a child of a
    // hidden window.
    RemotePageWindow* open() {
        page_.createWindow(&host_);
        host_.show();
        return page_.window();
    }
    static QString text(QLabel* label) { return label->text(); }
    // Joins each entry's text with its data, so one comparison checks both what the user reads and
    // the path behind it.
    static QStringList items(QComboBox* combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i) + " -> " + combo->itemData(i).toString();
        return list;
    }
    // The name brings its own leading slash. As the result is plain text, callers also use it for
    // whole status lines, such as a path followed by " Not Available".
    QString in(const char* name) const { return QString::fromStdString(root_.path().str()) + name; }

    FakeInputDevice device_;
    FakeLircd lircd_;
    // Declared before page_, so the page object is destroyed while its parent window still exists.
    QWidget host_;
    CConfigIrman page_{nullptr};
};

// The row in the type list is also the number stored as RemoteReceiverType, which is why one field
// of each case serves for both.
TEST_F(RemotePageDevicesTest, TheTypeListOffersBothAndStoresThePick) {
    RemotePageWindow* w = open();
    QStringList types;
    for (int i = 0; i < w->typeList->count(); ++i) types << w->typeList->item(i)->text();
    EXPECT_EQ(types, QStringList({"None", "Irman", "USB-UIRT", "Tira", "Linux input", "LIRC"}));
    EXPECT_FALSE(w->deviceGroup->isVisible());

    struct Case {
        int row;
        const char* typeName;
        bool inputDevices, socket, ports;
    };
    const Case cases[] = {{4, "LinuxInput", true, false, false},
                          {5, "LIRC", false, true, false},
                          {1, "Irman", false, false, true},
                          {0, "None", false, false, false}};
    // The page stays open through the loop, so each pick must also hide what the one before it
    // showed: row 5 after row 4 has to swap the device list for the socket field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        w->typeList->setCurrentRow(c.row);
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        // The fallback 99 matches no row, so a type that was not written fails the comparison.
        EXPECT_EQ(key.readDWORD("RemoteReceiverType", 99), static_cast<DWORD>(c.row));
        KVMap settings;
        CConfigIrman::dumpSettings(settings);
        EXPECT_EQ(settings.get("RemoteType"), c.typeName);
        EXPECT_EQ(w->inputDeviceCombo->isVisible(), c.inputDevices);
        EXPECT_EQ(w->socketEdit->isVisible(), c.socket);
        EXPECT_EQ(w->portGroup->isVisible(), c.ports);
        EXPECT_EQ(text(w->statusLabel), c.row == 0 ? "" : "Uninitialized");
    }
    // No lircd port has been stored in this test, so the field shows the default socket path.
    w->typeList->setCurrentRow(5);
    EXPECT_EQ(w->socketEdit->text(), "/run/lirc/lircd");
    EXPECT_EQ(w->deviceGroup->title(), "lircd socket");

    // A device picked before the type's receiver runs is stored for it, and Initialize starts
    // the receiver on it.
    w->typeList->setCurrentRow(4);
    // The three entries are the by-id link, event0 and event5, in that order, which makes index 2
    // event5.
    ASSERT_EQ(w->inputDeviceCombo->count(), 3);
    w->inputDeviceCombo->setCurrentIndex(2);  // as the user's pick does
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the test has
    // to send it itself.
    emit w->inputDeviceCombo->activated(2);
    EXPECT_EQ(storedPort(LinuxInput::kKeyPath), in("/input/event5").toStdString().c_str());
    EXPECT_EQ(RemoteReceiver::getReceiver()->getPort(), "") << "the None receiver took it";
    // Picking a type only stores it. Up to this click the None receiver is still the running one;
    // the click replaces it with a Linux input receiver that reads the stored port.
    w->initializeButton->click();
    EXPECT_EQ(RemoteReceiver::getReceiver()->getPort(), storedPort(LinuxInput::kKeyPath));
    EXPECT_EQ(text(w->statusLabel), in("/input/event5 Not Available"));
    EXPECT_EQ(w->inputDeviceCombo->currentIndex(), 2);
}

TEST_F(RemotePageDevicesTest, TheDeviceListAndAPickedDevice) {
    // The stored device is unplugged: the page says so and still offers it.
    setStoredType(RemoteReceiver::kTypeLinuxInput);
    storePort(LinuxInput::kKeyPath, device_.path());
    RemotePageWindow* w = open();
    // Opening the page tried the stored device and failed, which brings exactly one message box.
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().caption, "Remote Receiver Error");
    EXPECT_EQ(text(w->statusLabel), in("/event-ir Not Available"));
    EXPECT_EQ(w->deviceGroup->title(), "Input device");
    // The stored device lies outside the input folder, so the scan cannot find it. It is added
    // after the three scanned entries and selected, hence index 3 below.
    const QStringList expected = {
        in("/input/by-id/usb-IR-event-ir -> ") + in("/input/by-id/usb-IR-event-ir"),
        in("/input/event0 -> ") + in("/input/event0"),
        in("/input/event5 -> ") + in("/input/event5"), in("/event-ir -> ") + in("/event-ir")};
    EXPECT_EQ(items(w->inputDeviceCombo), expected);
    EXPECT_EQ(w->inputDeviceCombo->currentIndex(), 3);

    // Picking a device stores it; the receiver starts on it with Initialize.
    w->inputDeviceCombo->setCurrentIndex(0);
    emit w->inputDeviceCombo->activated(0);
    EXPECT_EQ(storedPort(LinuxInput::kKeyPath),
              in("/input/by-id/usb-IR-event-ir").toStdString().c_str());
    // Here the running receiver is already of the picked type, so it takes the new port at once,
    // unlike the None receiver in the test above.
    EXPECT_EQ(RemoteReceiver::getReceiver()->getPort(), storedPort(LinuxInput::kKeyPath));
    EXPECT_EQ(text(w->statusLabel), "Uninitialized");

    // The device comes: Initialize opens it.
    storePort(LinuxInput::kKeyPath, device_.path());
    device_.plugIn();
    w->initializeButton->click();
    EXPECT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(text(w->statusLabel), "Ok");
    EXPECT_EQ(w->inputDeviceCombo->currentText(), in("/event-ir"));
}

TEST_F(RemotePageDevicesTest, LearnTestAndSaveAKeyFromTheInputDeviceAndSeeItGoAndReturn) {
    setStoredType(RemoteReceiver::kTypeLinuxInput);
    storePort(LinuxInput::kKeyPath, device_.path());
    device_.plugIn();
    std::vector<int> idle;
    page_.setIdleKeyHandler([&](int function, bool) { idle.push_back(function); });
    RemotePageWindow* w = open();
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(text(w->statusLabel), "Ok");

    w->learnRadio->click();
    w->functionButtons[12]->click();
    EXPECT_EQ(text(w->learnedLabels[12]), "reading...");
    // The value 1 is a key press in Linux input events.
    ASSERT_TRUE(device_.key(KEY_PLAY, 1));
    ASSERT_TRUE(waitFor([&] { return text(w->learnedLabels[12]) == "learned"; }, kGenerousMs));
    EXPECT_EQ(text(w->learnedLabels[11]), "");

    w->testRadio->click();
    // The repeat filter reads this hand-moved tick count. With no time passed it would drop a
    // second press of the same key.
    ticks() += 1000;
    ASSERT_TRUE(device_.key(KEY_PLAY, 1));
    ASSERT_TRUE(waitFor([&] { return w->readValue->text() == "Play:1"; }, kGenerousMs));

    EXPECT_TRUE(page_.onApply());
    RegistryKey key(HKEY_LOCAL_MACHINE, LinuxInput::kKeyPath, FALSE);
    BYTE code[2] = {};
    DWORD size = sizeof code;
    // Values are named by the function number in three digits, so function 12 is "012".
    ASSERT_TRUE(key.queryValue("012", code, size, REG_BINARY));
    EXPECT_EQ(size, 2u);
    // KEY_PLAY is 207 and fits in one byte; the low byte of the key code is stored second.
    EXPECT_EQ(code[1], KEY_PLAY);

    // Neither learning nor testing, a key goes to the sheet.
    page_.OnInitialize();
    ticks() += 1000;
    ASSERT_TRUE(device_.key(KEY_PLAY, 1));
    // Comparing the whole list also proves that the earlier presses, made while learning and
    // testing, did not reach the idle handler.
    ASSERT_TRUE(waitFor([&] { return idle == std::vector<int>{12}; }, kGenerousMs));

    // From here nobody touches the page: the receiver notices the loss, retries at the short
    // interval and updates the status itself. The count at the end shows that a device lost while
    // running brings no message box.
    device_.unplug();
    ASSERT_TRUE(waitFor([&] { return text(w->statusLabel) == in("/event-ir Not Available"); },
                        kGenerousMs));
    device_.plugIn();
    ASSERT_TRUE(waitFor([&] { return text(w->statusLabel) == "Ok"; }, kGenerousMs));
    EXPECT_EQ(prompter_.count(), 0u);
}

TEST_F(RemotePageDevicesTest, LearnFromLircdAndTypeAnotherSocket) {
    ASSERT_TRUE(lircd_.serve());
    setStoredType(RemoteReceiver::kTypeLirc);
    storePort(Lirc::kKeyPath, lircd_.path());
    RemotePageWindow* w = open();
    EXPECT_EQ(text(w->statusLabel), "Ok");
    EXPECT_EQ(w->socketEdit->text(), in("/lircd"));
    // A line sent before the receiver has connected would reach nobody, so wait for the client
    // first.
    ASSERT_TRUE(lircd_.waitForClients(1));

    w->learnRadio->click();
    w->functionButtons[0]->click();
    // An lircd line holds the code, the repeat count, the button and the remote. Only the last two
    // are stored as the key's code, as the check below shows.
    ASSERT_TRUE(lircd_.send("0000000000000001 00 KEY_UP jukebox\n"));
    ASSERT_TRUE(waitFor([&] { return text(w->learnedLabels[0]) == "learned"; }, kGenerousMs));
    EXPECT_TRUE(page_.onApply());
    RegistryKey key(HKEY_LOCAL_MACHINE, Lirc::kKeyPath, FALSE);
    // LIRC codes take 48 bytes. The 14 characters of this one are followed by zeros, so the string
    // made from the buffer ends at the right place.
    char code[48] = {};
    DWORD size = sizeof code;
    ASSERT_TRUE(key.queryValue("000", code, size, REG_BINARY));
    EXPECT_EQ(std::string(code), "KEY_UP jukebox");

    // Another socket, typed in: stored, and the receiver waits for Initialize.
    w->socketEdit->setText(in("/other"));
    // QLineEdit does not send editingFinished for setText, so the test sends it as leaving the
    // field would.
    emit w->socketEdit->editingFinished();
    EXPECT_EQ(storedPort(Lirc::kKeyPath), in("/other").toStdString().c_str());
    EXPECT_EQ(text(w->statusLabel), "Uninitialized");
    w->initializeButton->click();
    EXPECT_EQ(text(w->statusLabel), in("/other Not Available"));
}

// Pictures of the page with each of the two types picked, for a person to look at, checked where
// they show the device: inside the page, clear of the other controls, with its text drawn.
TEST_F(RemotePageDevicesTest, Screenshot) {
    ScopedEnv folder("JV_SCREENSHOT_DIR", JV_SCREENSHOT_DIR);  // beside the page's other pictures
    setStoredType(RemoteReceiver::kTypeLinuxInput);
    storePort(LinuxInput::kKeyPath, root_.path().str() + "/input/by-id/usb-IR-event-ir");
    RemotePageWindow* w = open();
    w->adjustSize();
    struct Shot {
        const char* name;
        QWidget* device;
    };
    const Shot shots[] = {{"remote-page-linux-input", w->inputDeviceCombo},
                          {"remote-page-lirc", w->socketEdit}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        // The first picture shows the page as opened with the stored type; the second needs the
        // type switched first. The type number serves as the row.
        if (shot.device == w->socketEdit)
            w->typeList->setCurrentRow(RemoteReceiver::kTypeLirc);
        ASSERT_FALSE(saveScreenshot(*w, shot.name).isEmpty());
        const QImage image = w->grab().toImage();
        const QRect area = areaIn(*w, *shot.device);
        EXPECT_TRUE(w->rect().contains(area)) << "the device runs off the page";
        for (QWidget* other :
             {static_cast<QWidget*>(w->typeList), static_cast<QWidget*>(w->initializeButton),
              static_cast<QWidget*>(w->learnRadio), static_cast<QWidget*>(w->keySuppressEdit)})
            EXPECT_FALSE(area.intersects(areaIn(*w, *other)));
        // The inset leaves out the frame and, on the right, the room where a combo box draws its
        // arrow, so that neither counts as text.
        const QRect inside = area.adjusted(4, 4, -24, -4);
        // The inset's top left pixel is passed as the background colour, so it has to lie clear of
        // the text.
        EXPECT_GT(inkPixels(image, inside, image.pixel(inside.topLeft())), 30) << "no path shown";
    }
}

}  // namespace
