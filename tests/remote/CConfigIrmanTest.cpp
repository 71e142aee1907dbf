/*
 * Tests the settings page for the remote control at two levels. The rules that decide what the
 * controls show are checked as a plain function, from a state struct to a view struct, with no
 * window. The other tests work on the page object itself, most of them with its window in a host
 * widget and a fake USB-UIRT driver behind it. A key code goes from fire() to the driver, comes
 * back as a posted Qt event, and ends in the widgets, the receiver or the idle key handler. A test
 * stores the receiver type, and any learned codes it needs, before it calls open(), because
 * opening the page starts the receiver from those settings.
 */
#include "remote/CConfigIrman.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "remote/RemotePageRules.h"
#include "remote/RemotePageWindow.h"
#include "remote/UsbUirt.h"
#include "tests/controls/Screenshot.h"
#include "tests/remote/FakeUuirt.h"
#include "tests/remote/RemoteFixture.h"
#include "tests/support/Wait.h"
#include "tests/util/FullDiskRegistry.h"
#include "util/KVMap.h"
#include "util/SettingsAlert.h"

namespace {

// The state most rows of the table start from: type 1 picked and stored, and its device open on
// COM3. The status text says "Uninitialized" although the receiver is open, so a row that expects
// "Ok" shows that the rules go by receiverOpen and do not just pass the text on.
RemotePageState irmanOpen() {
    RemotePageState s;
    s.currentType = 1;
    s.storedType = 1;
    s.receiverExists = true;
    s.receiverOpen = true;
    s.receiverPortSet = true;
    s.receiverPort = "COM3";
    s.status = "Uninitialized";
    return s;
}

// Each row alters a few fields of the state and lists the whole view expected. Some rows go on
// from the state of the row before instead of a new irmanOpen(), so moving or removing a row can
// change what the next one tests.
TEST(RemotePageRulesTest, WhatTheControlsShow) {
    struct Case {
        const char* name;
        RemotePageState state;
        // The values in a row stand in this order: three for enabled controls, then two for
        // visible ones.
        bool functions, modes, initialize, ports, read;
        const char* status;
        // The number of the COM port whose radio is marked, counted from 1, or 0 for none: COM3
        // gives 3.
        int radio;
    };
    std::vector<Case> cases;
    cases.push_back({"irman open", irmanOpen(), false, true, true, true, false, "Ok", 3});
    RemotePageState s = irmanOpen();
    s.learnMode = true;
    cases.push_back({"learning", s, true, true, true, true, false, "Ok", 3});
    s = irmanOpen();
    s.receiverOpen = false;  // no "OK" from the device yet
    s.learnMode = true;
    cases.push_back({"waiting for OK", s, false, false, true, true, false, "Uninitialized", 3});
    // Still in learn mode with the receiver closed, as in the row before. Without a port
    // Initialize goes off too, and the page's own COM10 must mark no radio rather than pass for
    // COM1.
    s.receiverPortSet = false;
    s.receiverPort = "";
    s.pagePort = "COM10";
    cases.push_back({"no port", s, false, false, false, true, false, "Uninitialized", 0});
    s = irmanOpen();
    // A newly picked type counts as not started even though the receiver is still open: functions
    // and modes go off and Initialize stays on. The radio is still worked out as 3 although type 2
    // hides the ports.
    s.typeChanged = true;
    s.currentType = 2;
    s.storedType = 2;
    s.status = "";
    cases.push_back({"type picked", s, false, false, true, false, false, "Uninitialized", 3});
    s = irmanOpen();
    // With no receiver type the status is empty whatever text comes in, here "Ok", and the mode
    // radios stay enabled.
    s.currentType = s.storedType = 0;
    s.receiverPort = "";
    s.status = "Ok";
    cases.push_back({"none", s, false, true, false, false, false, "", 0});
    s = irmanOpen();
    // Test mode is what makes the read value visible. COM8 is the highest port in the table that
    // has a radio.
    s.testMode = true;
    s.receiverPort = "COM8";
    cases.push_back({"testing", s, false, true, true, true, true, "Ok", 8});
    // One past the last radio: the port is valid text but marks nothing.
    s.receiverPort = "COM9";
    cases.push_back({"port 9", s, false, true, true, true, true, "Ok", 0});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RemotePageView v = remotePageRules(c.state);
        EXPECT_EQ(v.functionsEnabled, c.functions);
        EXPECT_EQ(v.modesEnabled, c.modes);
        EXPECT_EQ(v.initializeEnabled, c.initialize);
        EXPECT_EQ(v.portsVisible, c.ports);
        EXPECT_EQ(v.readVisible, c.read);
        EXPECT_EQ(v.status, c.status);
        EXPECT_EQ(v.portRadio, c.radio);
    }

    s = irmanOpen();
    // The learned marks are passed on function by function, and only while there is a receiver;
    // without one even function 4 shows as not learned.
    s.learned[4] = true;
    EXPECT_TRUE(remotePageRules(s).learned[4]);
    EXPECT_FALSE(remotePageRules(s).learned[5]);
    s.receiverExists = false;
    EXPECT_FALSE(remotePageRules(s).learned[4]);
}

class CConfigIrmanTest : public RemoteFixture {
protected:
    // The variable with the driver's path has to be set before a page starts a receiver, so it is
    // set while the fixture is built.
    CConfigIrmanTest()
        : driverPath_(fakeDriver("fakeuuirt")),
          driverEnv_(UsbUirt::kLibraryVariable, driverPath_.c_str()) {
        page_.modified = [this] { ++modifiedCount_; };
        host_.resize(760, 420);
    }
    // windowDestroyed() makes the page let go of its window but does not delete the widget. It
    // runs here, in the destructor's body, while host_ and the window in it still exist.
    ~CConfigIrmanTest() override {
        if (page_.window()) {
            page_.windowDestroyed();
        }
    }

    // The host is shown as well because isVisible() is true for a control only when all its
    // parents are shown. After windowDestroyed() and a delete of the old window it can be called
    // again.
    RemotePageWindow* open() {
        page_.createWindow(&host_);
        host_.show();
        return page_.window();
    }
    // Hands codes to the fake driver's thread and lets the page read what it posts.
    void fire(std::initializer_list<const char*> codes) {
        DriverControl driver(driverPath_);
        // A failed ASSERT here returns from fire() only; the test that called it goes on, already
        // marked as failed.
        ASSERT_TRUE(driver.loaded());
        // Events are delivered after each code, so the page has dealt with one key before the next
        // is sent. sendPostedEvents() delivers only what is in the queue already, so the code must
        // have been posted by the time driver.fire() returns.
        for (const char* code : codes) {
            driver.fire({code});
            QCoreApplication::sendPostedEvents();
        }
    }
    static QString text(QLabel* label) { return label->text(); }

    // Declared before driverEnv_, which is initialised from its characters; members are built in
    // the order of declaration.
    std::string driverPath_;
    ScopedEnv driverEnv_;
    QWidget host_;
    CConfigIrman page_{nullptr};
    int modifiedCount_ = 0;
};

TEST_F(CConfigIrmanTest, DumpSettingsNamesTheStoredTypeWithoutAWindow) {
    // Types 6 and 9 lie past the last known one, 5, and must fall back to "None".
    const std::pair<DWORD, const char*> cases[] = {{0, "None"}, {1, "Irman"},      {2, "USBUIRT"},
                                                   {3, "Tira"}, {4, "LinuxInput"}, {5, "LIRC"},
                                                   {6, "None"}, {9, "None"}};
    for (const auto& [type, name] : cases) {
        setStoredType(type);
        KVMap settings;
        CConfigIrman::dumpSettings(settings);
        EXPECT_EQ(settings.get("RemoteType"), name);
    }
}

TEST_F(CConfigIrmanTest, LearnAKeyOnThePageAndSaveItWithOk) {
    setStoredType(2);
    RemotePageWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(modifiedCount_, 0) << "opening the page changes nothing to store";
    w->initializeButton->click();
    EXPECT_EQ(modifiedCount_, 1) << "Initialize asked for counts";
    EXPECT_EQ(w->typeList->currentRow(), 2);
    EXPECT_EQ(text(w->statusLabel), "Ok");
    EXPECT_FALSE(w->portGroup->isVisible());
    EXPECT_FALSE(w->functionButtons[12]->isEnabled());
    EXPECT_EQ(text(w->learnedLabels[12]), "");

    w->learnRadio->click();
    EXPECT_TRUE(w->functionButtons[12]->isEnabled());
    // Makes function 12 the one that waits for a code. The next code from the driver goes to it
    // and to no other, which is why the label of function 11 is checked as well.
    w->functionButtons[12]->click();
    EXPECT_EQ(text(w->learnedLabels[12]), "reading...");
    fire({"PLAYCODE"});
    EXPECT_EQ(text(w->learnedLabels[12]), "learned");
    EXPECT_EQ(text(w->learnedLabels[11]), "");

    QTest::keyClicks(w->descEdits[12], "Big green");
    // Sixty characters go in and 49 are expected back from the registry, so a long name is cut,
    // not refused.
    w->descEdits[0]->setText(QString(60, 'u'));
    // The field is emptied first, or the digits would be added to the delay it shows. Of "1234"
    // the fourth digit is refused, and the receiver has the 123 before OK is pressed.
    w->keySuppressEdit->clear();
    QTest::keyClicks(w->keySuppressEdit, "1234");  // the field takes 0 to 999
    EXPECT_EQ(w->keySuppressEdit->text(), "123");
    EXPECT_EQ(RemoteReceiver::getReceiver()->interKeyDelay(), 123u);
    EXPECT_GT(modifiedCount_, 0);

    EXPECT_TRUE(page_.onApply());
    RegistryKey key(HKEY_LOCAL_MACHINE, UsbUirt::kKeyPath, FALSE);
    // A stored code is 12 bytes long. "PLAYCODE" fills the first 8, and only those are compared.
    BYTE code[12] = {};
    DWORD size = sizeof code;
    ASSERT_TRUE(key.queryValue("012", code, size, REG_BINARY));
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(code), 8), "PLAYCODE");
    // The value names start with the function's number in three digits: "012" is the code,
    // "012_desc" the program's name for the function and "012_remote" the text typed by the user.
    EXPECT_EQ(key.readCString("012_desc", ""), "Play");
    EXPECT_EQ(key.readCString("012_remote", ""), "Big green");
    EXPECT_EQ(key.readCString("000_remote", ""), CString(std::string(49, 'u')));
    EXPECT_EQ(key.readDWORD("InterKeyDelay", 0), 123u);
}

TEST_F(CConfigIrmanTest, OkWritesOnlyWhatChangedSinceThePageStartedTheReceiver) {
    setStoredType(2);
    RemotePageWindow* w = open();
    {
        // Another instance of the program saves its own key name and delay meanwhile.
        RegistryKey key(HKEY_LOCAL_MACHINE, UsbUirt::kKeyPath, FALSE);
        // Written after the page has started its receiver, which therefore still holds the older
        // values. If OK wrote everything it holds, it would overwrite both of these.
        key.writeString("005_remote", "Theirs");
        key.writeDWORD("InterKeyDelay", 7);
    }
    w->learnRadio->click();  // the key names can be edited while learning
    QTest::keyClicks(w->descEdits[12], "Mine");
    EXPECT_TRUE(page_.onApply());
    RegistryKey key(HKEY_LOCAL_MACHINE, UsbUirt::kKeyPath, FALSE);
    EXPECT_EQ(key.readCString("005_remote", ""), "Theirs");
    EXPECT_EQ(key.readDWORD("InterKeyDelay", 0), 7u);
    EXPECT_EQ(key.readCString("012_remote", ""), "Mine");
    EXPECT_EQ(key.readCString("012_desc", ""), "Play");
    BYTE code[12] = {};
    DWORD size = sizeof code;
    EXPECT_FALSE(key.queryValue("012", code, size, REG_BINARY));  // never learned here
}

TEST_F(CConfigIrmanTest, AnOkThatCannotBeSavedIsOneBoxAndIsTriedAgain) {
    setStoredType(2);
    RemotePageWindow* w = open();
    // Drops the boxes shown so far, so that the counts below cover only the saving.
    prompter_.clear();
    SettingsAlert::writeWorked();
    w->learnRadio->click();
    QTest::keyClicks(w->descEdits[3], "Mine");
    {
        // Writes fail only inside this block; the second OK, after it, can write again.
        FullDiskRegistry full;
        // OK reports success even though the name could not be written; the user learns of the
        // failure from the box.
        EXPECT_TRUE(page_.onApply());
    }
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().title, "Jukovant Error");
    EXPECT_NE(prompter_.last().text.Find(FullDiskRegistry::reason(path("config/registry"))), -1)
        << prompter_.last().text;
    EXPECT_NE(logText().find("Setting not saved: 003_remote: "), std::string::npos);
    {
        RegistryKey key(HKEY_LOCAL_MACHINE, UsbUirt::kKeyPath, FALSE);
        EXPECT_EQ(key.readCString("003_remote", "<none>"), "<none>");
    }
    // Nothing was edited in between, so the name must still count as changed after the failed
    // write. This time it is stored and no second box appears.
    EXPECT_TRUE(page_.onApply());
    RegistryKey key(HKEY_LOCAL_MACHINE, UsbUirt::kKeyPath, FALSE);
    EXPECT_EQ(key.readCString("003_remote", "<none>"), "Mine");
    EXPECT_EQ(prompter_.count(), 1u);
}

TEST_F(CConfigIrmanTest, TestModeCountsRepeatedKeys) {
    {
        RegistryKey key(HKEY_LOCAL_MACHINE, UsbUirt::kKeyPath, FALSE);
        // The rest of each array is filled with zeros, which makes up the 12 bytes of a stored
        // code.
        const char up[12] = "UPKEY", down[12] = "DOWNKEY";
        key.writeBinary("000", up, 12);
        key.writeBinary("001", down, 12);
    }
    setStoredType(2);
    RemotePageWindow* w = open();
    EXPECT_EQ(text(w->learnedLabels[0]), "learned");
    EXPECT_FALSE(w->readValue->isVisible());
    w->testRadio->click();
    EXPECT_TRUE(w->readValue->isVisible());

    const char* expected[] = {"Up:1", "Up:2", "Up:3", "Down:1"};
    const char* codes[] = {"UPKEY", "UPKEY", "UPKEY", "DOWNKEY"};
    for (int i = 0; i < 4; ++i) {
        // Moves the clock on before each press, so that the presses stand apart in time and each
        // is counted.
        ticks() += 1000;
        fire({codes[i]});
        // The count goes up while the same key comes again and starts at 1 for another key: three
        // times Up gives "Up:3", then Down gives "Down:1".
        EXPECT_EQ(text(w->readValue), expected[i]);
    }
    // A function button in test mode (disabled there) changes nothing but the modified mark.
    EXPECT_FALSE(w->functionButtons[3]->isEnabled());
    const int before = modifiedCount_;
    // Called directly because a click on a disabled button does nothing. A learnIndex() of -1
    // means that no function waits for a code.
    page_.OnFunctionButton(3);
    EXPECT_EQ(RemoteReceiver::getReceiver()->learnIndex(), -1);
    EXPECT_EQ(text(w->learnedLabels[3]), "");
    EXPECT_EQ(modifiedCount_, before + 1);
}

// The remote alone must get round the page in every mode: its keys go on to the sheet's
// navigation except the one code a function waits for, and in Test mode only the keys that
// move and press go on (testing Exit must not cancel the sheet).
TEST_F(CConfigIrmanTest, TheRemoteMovesRoundThePageInEveryModeButTheCodeBeingLearned) {
    {
        RegistryKey key(HKEY_LOCAL_MACHINE, UsbUirt::kKeyPath, FALSE);
        const char up[12] = "UPKEY", exit[12] = "EXITKEY", play[12] = "PLAYKEY";
        key.writeBinary("000", up, 12);
        key.writeBinary("006", exit, 12);
        key.writeBinary("012", play, 12);
    }
    setStoredType(2);
    std::vector<int> passed;
    // Collects the functions the page hands on instead of keeping to itself. The handler is set
    // before the window opens, so no key is missed.
    page_.setIdleKeyHandler([&passed](int function, bool) { passed.push_back(function); });
    RemotePageWindow* w = open();
    // Sends one code and returns what was handed on for it. The swap empties passed, so each
    // expectation covers its own press only.
    const auto press = [&](const char* code) {
        ticks() += 1000;
        fire({code});
        std::vector<int> taken;
        taken.swap(passed);
        return taken;
    };
    using Keys = std::vector<int>;
    EXPECT_EQ(press("UPKEY"), Keys{kRemoteUp}) << "neither learning nor testing";
    EXPECT_EQ(press("PLAYKEY"), Keys{kRemotePlay});

    w->learnRadio->click();
    EXPECT_EQ(press("UPKEY"), Keys{kRemoteUp}) << "Learn, no function waiting";
    w->functionButtons[kRemoteDown]->click();
    EXPECT_EQ(press("DOWNKEY"), Keys{}) << "the code the Down function waited for";
    EXPECT_EQ(text(w->learnedLabels[kRemoteDown]), "learned");
    EXPECT_EQ(press("DOWNKEY"), Keys{kRemoteDown}) << "learned, it moves at once";
    // A code another function has already is not stored twice: the box names the function
    // that has it; Cancel keeps it there, OK moves it.
    RemoteReceiver* receiver = RemoteReceiver::getReceiver();
    // Kept so that the checks below can tell that the code stayed with Play after Cancel and went
    // to Select unchanged after OK.
    const CString play = receiver->getCodeText(kRemotePlay);
    prompter_.clear();
    // Answers are queued before the key that brings up the box: 0 stands for Cancel here and 1,
    // further down, for OK.
    prompter_.addAnswer(0);
    w->functionButtons[kRemoteSelect]->click();
    // The key is used up by the waiting function even when the user then cancels, so nothing is
    // handed on. Select no longer waits after that, and its button has to be clicked again for the
    // second try.
    EXPECT_EQ(press("PLAYKEY"), Keys{});
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_NE(prompter_.last().text.Find("That key is learned for Play already."), -1)
        << prompter_.last().text;
    EXPECT_NE(prompter_.last().text.Find("OK moves it to Select"), -1);
    EXPECT_TRUE(prompter_.last().showCancel);
    EXPECT_FALSE(receiver->isLearned(kRemoteSelect));
    EXPECT_EQ(receiver->getCodeText(kRemotePlay), play);
    EXPECT_EQ(text(w->learnedLabels[kRemoteSelect]), "");
    prompter_.addAnswer(1);
    w->functionButtons[kRemoteSelect]->click();
    EXPECT_EQ(press("PLAYKEY"), Keys{});
    EXPECT_EQ(prompter_.count(), 2u);
    EXPECT_EQ(receiver->getCodeText(kRemoteSelect), play);
    EXPECT_FALSE(receiver->isLearned(kRemotePlay));
    EXPECT_EQ(text(w->learnedLabels[kRemoteSelect]), "learned");
    EXPECT_EQ(text(w->learnedLabels[kRemotePlay]), "");
    EXPECT_EQ(press("PLAYKEY"), Keys{kRemoteSelect}) << "the code is Select's alone now";
    // Learning a function its own code again is no conflict.
    w->functionButtons[kRemoteSelect]->click();
    EXPECT_EQ(press("PLAYKEY"), Keys{});
    EXPECT_EQ(prompter_.count(), 2u);

    w->testRadio->click();
    // In Test mode a moving key does both: it is handed on and it is counted in the read value.
    EXPECT_EQ(press("UPKEY"), Keys{kRemoteUp});
    EXPECT_EQ(text(w->readValue), "Up:1");
    EXPECT_EQ(press("EXITKEY"), Keys{}) << "Exit only shows while testing";
    EXPECT_EQ(text(w->readValue), "Exit:1");
}

// The remote walks the page down its left column and then down each column of functions, a
// press a function; Left and Right go across; Desc fields are no stops for Up and Down; the page
// opens again in Learn mode when Learn was chosen.
TEST_F(CConfigIrmanTest, TheRemoteWalksTheFunctionsDownEachColumnPastTheDescFields) {
    setStoredType(2);
    RemotePageWindow* w = open();
    w->learnRadio->click();
    // remoteStep() gives the widget to go to, or null when the page has no step of its own for
    // that key.
    const auto step = [w](QWidget* from, NavKey key) { return w->remoteStep(from, key); };
    // The stops in the order Down must visit them. The function buttons follow by index, so Down
    // from the foot of one column, 12, goes to the head of the next, 13.
    std::vector<QWidget*> down{w->typeList, w->initializeButton, w->learnRadio,
                               w->keySuppressEdit};
    for (QPushButton* button : w->functionButtons) down.push_back(button);
    // Checks each neighbouring pair both ways, so Up has to be the exact reverse of Down.
    for (size_t i = 0; i + 1 < down.size(); ++i) {
        EXPECT_EQ(step(down[i], NavKey::kDown), down[i + 1]) << i;
        EXPECT_EQ(step(down[i + 1], NavKey::kUp), down[i]) << i;
    }
    EXPECT_EQ(step(down.front(), NavKey::kUp), nullptr) << "off the page: the sheet's walk";
    EXPECT_EQ(step(down.back(), NavKey::kDown), nullptr);
    // The Test radio is the same stop as Learn.
    EXPECT_EQ(step(w->testRadio, NavKey::kDown), w->keySuppressEdit);
    // A Desc field stands below its own button, and is no stop.
    EXPECT_EQ(step(w->descEdits[4], NavKey::kDown), w->functionButtons[5]);
    EXPECT_EQ(step(w->descEdits[4], NavKey::kUp), w->functionButtons[4]);
    EXPECT_FALSE(w->isRemoteStop(w->descEdits[4]));
    EXPECT_TRUE(w->isRemoteStop(w->functionButtons[4]));
    // Across the columns, row by row.
    EXPECT_EQ(step(w->functionButtons[kRemoteUp], NavKey::kRight), w->functionButtons[13]);
    // A column has 13 functions, so a step across changes the index by 13: from 25 Left gives 12,
    // in the same row. Button 2 has no function column to its left and button 20 none to its
    // right, so both give null.
    EXPECT_EQ(step(w->functionButtons[25], NavKey::kLeft), w->functionButtons[12]);
    EXPECT_EQ(step(w->functionButtons[2], NavKey::kLeft), nullptr);
    EXPECT_EQ(step(w->functionButtons[20], NavKey::kRight), nullptr);
    EXPECT_EQ(step(w->typeList, NavKey::kRight), nullptr) << "the list's own Right";
    EXPECT_EQ(step(w->functionButtons[3], NavKey::kSelect), nullptr) << "Select presses it";

    // Reopened, the page learns again; Test chosen, it opens neither.
    page_.windowDestroyed();
    // The page has to let go of the window first; otherwise it would keep a pointer to a deleted
    // widget.
    delete w;
    w = open();
    EXPECT_TRUE(w->learnRadio->isChecked());
    EXPECT_TRUE(w->functionButtons[3]->isEnabled());
    // Unlike Learn, the choice of Test is not kept: the reopened page has neither radio marked.
    w->testRadio->click();
    page_.windowDestroyed();
    delete w;
    w = open();
    EXPECT_FALSE(w->learnRadio->isChecked());
    EXPECT_FALSE(w->testRadio->isChecked());
}

TEST_F(CConfigIrmanTest, TiraShowsItsErrorOnOpeningAndOnEveryInitialize) {
    setStoredType(3);
    RemotePageWindow* w = open();
    const CString text =
        "unable to initialize Remote Receiver.\r\nCheck jukovant.log for details."
        "\r\nTira not supported yet.";
    // Opening the page tries to start the receiver at once, so the first box comes without a
    // click, and Initialize is disabled after it.
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().caption, "Remote Receiver Error");
    EXPECT_EQ(prompter_.last().text, text);
    EXPECT_FALSE(w->initializeButton->isEnabled());
    // Picking another type and then Tira again enables Initialize. The picks themselves show no
    // box, since the count is 2 only after the first click.
    w->typeList->setCurrentRow(0);
    w->typeList->setCurrentRow(3);
    // The button must stay enabled after a failure, so each click tries again and adds one box:
    // the second, then the third.
    for (size_t shown = 2; shown <= 3; ++shown) {
        ASSERT_TRUE(w->initializeButton->isEnabled());
        w->initializeButton->click();
        ASSERT_EQ(prompter_.count(), shown);
        EXPECT_EQ(prompter_.last().text, text);
    }
    EXPECT_FALSE(w->learnRadio->isEnabled());
}

TEST_F(CConfigIrmanTest, PickingNoneStopsTheDeviceAtOncePickingIrmanWaitsForInitialize) {
    setStoredType(2);
    RemotePageWindow* w = open();
    ASSERT_TRUE(isLoaded(driverPath_));

    w->typeList->setCurrentRow(1);  // Irman: the USB-UIRT keeps running
    // The type changes as soon as a row is picked, while the old driver stays loaded until
    // Initialize or None. In between, the type and the running device do not match.
    EXPECT_EQ(RemoteReceiver::getType(), 1);
    EXPECT_TRUE(isLoaded(driverPath_));
    EXPECT_EQ(text(w->statusLabel), "Uninitialized");
    EXPECT_TRUE(w->portGroup->isVisible());
    EXPECT_TRUE(w->initializeButton->isEnabled());

    w->typeList->setCurrentRow(0);  // None: stopped now
    EXPECT_EQ(RemoteReceiver::getType(), 0);
    EXPECT_FALSE(isLoaded(driverPath_));
    EXPECT_EQ(text(w->statusLabel), "");
    EXPECT_FALSE(w->initializeButton->isEnabled());
    EXPECT_FALSE(w->portGroup->isVisible());
    EXPECT_NE(logText().find("irtype: None"), std::string::npos);
}

TEST_F(CConfigIrmanTest, APortRadioSetsTheRunningReceiversPort) {
    setStoredType(1);
    {
        // A port that does not exist, so opening the page fails with its boxes but still leaves a
        // receiver whose port can be set.
        RegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Jukovant\\Irman", FALSE);
        key.writeString("Port", "/dev/ttyJVmissing");
    }
    RemotePageWindow* w = open();
    ASSERT_EQ(prompter_.count(), 2u);  // the port's box, then the page's
    EXPECT_EQ(prompter_.boxes()[0].text, "/dev/ttyJVmissing Not Available");
    // The radios are indexed from 0, so index 2 is COM3.
    w->portRadios[2]->click();
    EXPECT_EQ(RemoteReceiver::getReceiver()->getPort(), "COM3");
    EXPECT_TRUE(w->portRadios[2]->isChecked());
    EXPECT_EQ(text(w->statusLabel), "Uninitialized");
    RegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Jukovant\\Irman", FALSE);
    // The port is in the registry without onApply(): clicking the radio stores it.
    EXPECT_EQ(key.readCString("Port", ""), "COM3");
}

// The right end of a row of the type list in a picture of the page, clear of the row's text.
QPoint rowEnd(RemotePageWindow& w, int row) {
    // The item's rectangle is in the coordinates of the list's viewport, so the point is mapped
    // from there to the window, which is what the picture shows.
    const QRect item = w.typeList->visualItemRect(w.typeList->item(row));
    return w.typeList->viewport()->mapTo(&w, QPoint(item.right() - 2, item.center().y()));
}

// The ink of what a widget shows inside its frame, on the widget's own background.
int inkInside(const QImage& picture, RemotePageWindow& w, const QWidget& widget) {
    // Three pixels are cut off on each side to leave the frame out. The corner of what remains
    // serves as the background, so an empty field gives 0.
    const QRect inside = areaIn(w, widget).adjusted(3, 3, -3, -3);
    return inkPixels(picture, inside, picture.pixel(inside.topLeft()));
}

// Pictures of the page for a person to look at, checked where they show what the page holds.
TEST_F(CConfigIrmanTest, Screenshot) {
    {
        RegistryKey key(HKEY_LOCAL_MACHINE, UsbUirt::kKeyPath, FALSE);
        const char up[12] = "UPKEY";
        key.writeBinary("000", up, 12);
        key.writeString("000_remote", "Arrow up");
    }
    setStoredType(2);
    RemotePageWindow* w = open();
    // The colours compared below are those of an active window; an inactive one may draw its
    // selected row in another shade.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host_, kWaitMs));
    // Learn mode enables the name fields and function buttons before the picture is taken.
    w->learnRadio->click();
    w->adjustSize();
    // Saving a picture fails when its folder is missing, so the folder is made first.
    QDir().mkpath(JV_SCREENSHOT_DIR);
    const QPalette colours = w->typeList->palette();
    const QRgb highlight = colours.color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb base = colours.color(QPalette::Active, QPalette::Base).rgb();

    // The running USB-UIRT picked, its learned key named and marked, the next key empty.
    QImage image = w->grab().toImage();
    EXPECT_TRUE(image.save(QString(JV_SCREENSHOT_DIR) + "/remote-page.png"));
    EXPECT_EQ(text(w->learnedLabels[0]), "learned");
    // Rows follow the type numbers: row 2 is the USB-UIRT and row 1 Irman. One row is checked for
    // the highlight and the other for the plain base colour, so a list with both marked fails.
    EXPECT_TRUE(sameShade(image.pixel(rowEnd(*w, 2)), highlight));
    EXPECT_TRUE(sameShade(image.pixel(rowEnd(*w, 1)), base));
    EXPECT_GT(inkInside(image, *w, *w->descEdits[0]), 30) << "no \"Arrow up\"";
    EXPECT_EQ(inkInside(image, *w, *w->descEdits[1]), 0);
    EXPECT_GT(inkInside(image, *w, *w->learnedLabels[0]), 30) << "no \"learned\"";
    EXPECT_EQ(inkInside(image, *w, *w->learnedLabels[1]), 0);

    // Irman picked: its row marked, the key names cleared, its ports shown.
    w->typeList->setCurrentRow(1);
    // Irman has no port at first, so COM3 is chosen to give the picture a marked radio.
    w->portRadios[2]->click();
    image = w->grab().toImage();
    EXPECT_TRUE(image.save(QString(JV_SCREENSHOT_DIR) + "/remote-page-irman.png"));
    EXPECT_TRUE(sameShade(image.pixel(rowEnd(*w, 1)), highlight));
    EXPECT_TRUE(sameShade(image.pixel(rowEnd(*w, 2)), base));
    EXPECT_EQ(inkInside(image, *w, *w->descEdits[0]), 0);
    ASSERT_TRUE(w->portGroup->isVisible());
    EXPECT_GT(inkInside(image, *w, *w->portRadios[2]), 30);
}

}  // namespace
