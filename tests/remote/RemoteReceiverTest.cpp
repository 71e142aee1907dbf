#include "remote/RemoteReceiver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "remote/Irman.h"
#include "remote/RemoteFunction.h"
#include "remote/Tira.h"
#include "remote/UsbUirt.h"
#include "tests/controls/RecordingOwnerWindow.h"
#include "tests/remote/RemoteFixture.h"
#include "util/KVMap.h"

namespace {

using Code = std::array<BYTE, 6>;

Code code(BYTE last) {
    return {0x11, 0x22, 0x33, 0x44, 0x55, last};
}

class RemoteReceiverTest : public RemoteFixture {
protected:
    // An Irman with its key table loaded and not opened: the base's table and filter.
    Irman& irman() {
        receiver_.init(&window_, WM_APP_REMOTE_KEY_FOR_TESTS, "", 0);
        return receiver_;
    }
    static constexpr UINT WM_APP_REMOTE_KEY_FOR_TESTS = 0x800B;

    RecordingOwnerWindow window_;
    Irman receiver_;
};

TEST_F(RemoteReceiverTest, LearnStoresTheNextCodeAndLookupFindsTheLowestLearnedKey) {
    Irman& r = irman();
    const Code play = code(0x0C);
    EXPECT_EQ(r.lookup(play.data()), -1);

    r.learn(12);
    EXPECT_EQ(r.learnIndex(), 12);
    EXPECT_EQ(r.lookup(play.data()), 12);
    EXPECT_EQ(r.learnIndex(), -1);
    EXPECT_EQ(r.lookup(play.data()), 12);
    EXPECT_EQ(r.getCodeText(12), "11223344550C");

    // The same code learned again for another key is kept aside, not stored twice: the
    // learn ends all the same, and the conflict names both keys until it is settled.
    r.learn(3);
    EXPECT_EQ(r.lookup(play.data()), 3);
    EXPECT_EQ(r.learnIndex(), -1);
    EXPECT_EQ(r.learnConflict().key, 3);
    EXPECT_EQ(r.learnConflict().holder, 12);
    EXPECT_FALSE(r.isLearned(3));
    EXPECT_EQ(r.lookup(play.data()), 12);
    r.settleConflict(false);
    EXPECT_EQ(r.learnConflict().key, -1);
    EXPECT_FALSE(r.isLearned(3));
    EXPECT_EQ(r.lookup(play.data()), 12);
    // Moved, the code is the other key's alone.
    r.learn(3);
    EXPECT_EQ(r.lookup(play.data()), 3);
    r.settleConflict(true);
    EXPECT_EQ(r.lookup(play.data()), 3);
    EXPECT_FALSE(r.isLearned(12));
    EXPECT_EQ(r.learnConflict().key, -1);
    // A key learns its own code again without a conflict.
    r.learn(3);
    EXPECT_EQ(r.lookup(play.data()), 3);
    EXPECT_EQ(r.learnConflict().key, -1);

    for (int outside : {-1, 26, 100}) {
        r.learn(outside);
        EXPECT_EQ(r.learnIndex(), -1) << outside;
    }
}

TEST_F(RemoteReceiverTest, UnlearnedKeysNeverMatchAnAllZeroCode) {
    Irman& r = irman();
    const Code zero{};
    EXPECT_EQ(r.lookup(zero.data()), -1);
    r.learn(5);
    const Code menu = code(5);
    r.lookup(menu.data());
    EXPECT_EQ(r.lookup(zero.data()), -1);
    EXPECT_FALSE(r.isLearned(0));
}

struct FilterStep {
    DWORD advance;  // ms since the previous step
    int index;      // the translated key, -1 for an unknown code
    int expected;   // what the filter lets through
};

TEST_F(RemoteReceiverTest, RepeatFilterFollowsTheKeyAndTheDelay) {
    Irman& r = irman();
    r.setInterKeyDelay(100);
    // The first key after creation is accepted, however soon.
    const FilterStep steps[] = {
        {0, 4, 4},   {50, 4, -1},  {50, 4, -1},    // 100 ms since the last accepted: still held
        {1, 4, 4},                                 // 101 ms: passed
        {10, 7, 7},                                // another key goes through at once
        {10, 4, 4},  {10, -1, -1}, {200, -1, -1},  // unknown code after the delay: accepted
        {10, 4, -1},                               // so the delay restarted, even for key 4
        {91, 4, 4},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        ticks() += steps[i].advance;
        EXPECT_EQ(r.filterKey(steps[i].index), steps[i].expected) << "step " << i;
    }
}

TEST_F(RemoteReceiverTest, RepeatFilterWithNoDelayAndAcrossTheTickWrap) {
    Irman& r = irman();
    r.setInterKeyDelay(0);
    EXPECT_EQ(r.filterKey(1), 1);
    EXPECT_EQ(r.filterKey(1), -1);  // same millisecond
    ticks() += 1;
    EXPECT_EQ(r.filterKey(1), 1);

    r.setInterKeyDelay(10);
    ticks() = 0xFFFFFFF0u;
    EXPECT_EQ(r.filterKey(1), 1);
    ticks() = 5;  // 21 ms later across the wrap
    EXPECT_EQ(r.filterKey(1), 1);
    ticks() = 10;
    EXPECT_EQ(r.filterKey(1), -1);
}

// A held button: the moves and the volume keys pass on as repeats, however short the key
// suppress; the one-shot keys go through the filter and act once however long they are held.
// A receiver that cannot tell a repeat (the Irman) takes the same key within the hold gap for
// one; a flood of repeats in one moment is one.
TEST_F(RemoteReceiverTest, HeldMovesRepeatAndOneShotKeysKeepTheirFilter) {
    Irman& r = irman();
    r.setInterKeyDelay(500);
    using Hold = RemoteReceiver::Hold;
    const struct {
        const char* what;
        DWORD advance;
        int index;
        Hold hold;
        int function;  // what is passed on, -1 for nothing
        bool repeat;
    } steps[] = {
        {"a press of Down", 1000, kRemoteDown, Hold::kPress, kRemoteDown, false},
        {"its repeat inside the key suppress", 110, kRemoteDown, Hold::kRepeat, kRemoteDown, true},
        {"a repeat in the same moment", 5, kRemoteDown, Hold::kRepeat, -1, false},
        {"the Irman's same code soon after", 110, kRemoteDown, Hold::kUnknown, kRemoteDown, true},
        {"its code after the hold gap", 301, kRemoteDown, Hold::kUnknown, kRemoteDown, false},
        {"Vol Up held", 110, kRemoteVolUp, Hold::kPress, kRemoteVolUp, false},
        {"Vol Up repeated", 110, kRemoteVolUp, Hold::kRepeat, kRemoteVolUp, true},
        {"Play pressed", 1000, kRemotePlay, Hold::kPress, kRemotePlay, false},
        {"Play held", 110, kRemotePlay, Hold::kRepeat, -1, false},
        {"Play's code again inside the key suppress", 110, kRemotePlay, Hold::kUnknown, -1, false},
        {"Play's code past it", 500, kRemotePlay, Hold::kUnknown, kRemotePlay, false},
        {"an unknown code", 1000, -1, Hold::kPress, -1, false},
        {"Pg Dn pressed at once", 0, kRemotePageDown, Hold::kUnknown, kRemotePageDown, false},
        {"Pg Dn held", 110, kRemotePageDown, Hold::kUnknown, kRemotePageDown, true},
        {"Left after Pg Dn is a press", 110, kRemoteLeft, Hold::kUnknown, kRemoteLeft, false},
    };
    for (const auto& step : steps) {
        ticks() += step.advance;
        const RemoteReceiver::Key key = r.take(step.index, step.hold);
        EXPECT_EQ(key.function, step.function) << step.what;
        EXPECT_EQ(key.repeat, step.repeat) << step.what;
    }
}

TEST_F(RemoteReceiverTest, KeyTableRoundTripsThroughTheRegistry) {
    Irman& r = irman();
    r.setInterKeyDelay(250);
    const Code play = code(0xFE);
    r.learn(12);
    r.lookup(play.data());
    r.setKeyText(12, "Play", std::string(60, 'x').c_str());
    r.setKeyText(12, "", "");  // empty texts keep the stored ones
    r.save();

    Irman again;
    again.init(nullptr, 0, "", 0);
    EXPECT_EQ(again.keyCount(), 26);
    EXPECT_EQ(again.interKeyDelay(), 250u);
    EXPECT_EQ(again.getCodeText(12), "1122334455FE");
    CString desc, remote;
    EXPECT_EQ(again.getKeyText(12, desc, remote), 0);
    EXPECT_EQ(desc, "Play");
    EXPECT_EQ(remote, CString(std::string(49, 'x')));
    EXPECT_EQ(again.lookup(play.data()), 12);
    EXPECT_EQ(again.getCodeText(0), "000000000000");

    RegistryKey key(HKEY_LOCAL_MACHINE, Irman::kKeyPath, FALSE);
    BYTE stored[6] = {};
    DWORD size = sizeof stored;
    ASSERT_TRUE(key.queryValue("012", stored, size, REG_BINARY));
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::memcmp(stored, play.data(), 6), 0);
}

TEST_F(RemoteReceiverTest, StoredCodesOfAnotherSizeCountAsUnlearned) {
    {
        RegistryKey key(HKEY_LOCAL_MACHINE, Irman::kKeyPath, FALSE);
        const BYTE five[5] = {1, 2, 3, 4, 5};
        const BYTE seven[7] = {1, 2, 3, 4, 5, 6, 7};
        const BYTE six[6] = {1, 2, 3, 4, 5, 6};
        key.writeBinary("000", five, 5);
        key.writeBinary("001", seven, 7);
        key.writeBinary("002", six, 6);
        key.writeString("003", "123456");
        key.writeDWORD("InterKeyDelay", 7);
    }
    Irman& r = irman();
    EXPECT_FALSE(r.isLearned(0));
    EXPECT_FALSE(r.isLearned(1));
    EXPECT_TRUE(r.isLearned(2));
    EXPECT_FALSE(r.isLearned(3));
    const BYTE five[6] = {1, 2, 3, 4, 5, 0};
    EXPECT_EQ(r.lookup(five), -1);
    EXPECT_EQ(r.interKeyDelay(), 7u);
}

TEST_F(RemoteReceiverTest, KeyTextsAndCodeTextsAtTheEdges) {
    Irman& r = irman();
    CString desc = "old", remote = "old";
    EXPECT_EQ(r.getKeyText(26, desc, remote), -1);
    EXPECT_EQ(desc, "");
    EXPECT_EQ(remote, "");
    EXPECT_EQ(r.getKeyText(-1, desc, remote), -1);

    RemoteReceiver none;
    none.init(nullptr, 0, "", 0);
    desc = "old";
    EXPECT_EQ(none.getKeyText(3, desc, remote), 0);
    EXPECT_EQ(desc, "");
    EXPECT_EQ(none.getCodeText(3), "");

    UsbUirt usb;
    usb.init(nullptr, 0, "", 0);
    EXPECT_EQ(usb.getCodeText(0), "000000000000000000000000");
    EXPECT_TRUE(usb.isPortSet());
}

TEST_F(RemoteReceiverTest, PortIsStoredAndReadBackByTheNextInit) {
    Irman& r = irman();
    EXPECT_FALSE(r.isPortSet());
    r.setPort("COM3");
    EXPECT_TRUE(r.isPortSet());
    Irman again;
    again.init(nullptr, 0, "", 0);
    EXPECT_EQ(again.getPort(), "COM3");
    EXPECT_TRUE(again.isPortSet());
}

TEST_F(RemoteReceiverTest, FactoryMakesTheStoredTypeAndNamesIt) {
    struct Case {
        DWORD stored;
        const char* name;
        int codeLength;
        int keyCount;
        bool opens;
        int type;  // as read: a type out of range is the default, none
    };
    const Case cases[] = {{0, "None", 0, 0, true, 0},         {1, "Irman", 6, 26, false, 1},
                          {2, "USBUIRT", 12, 26, false, 2},   {3, "Tira", 0, 0, false, 3},
                          {4, "LinuxInput", 2, 26, false, 4}, {5, "LIRC", 48, 26, false, 5},
                          {7, "None", 0, 0, true, 0}};
    ScopedEnv noDriver(UsbUirt::kLibraryVariable, "/nonexistent/libuuirtdrv.so");
    {
        // No input device chosen, and no lircd at the socket, whatever the machine runs.
        RegistryKey lirc(HKEY_LOCAL_MACHINE, "Software\\Jukovant\\Lirc", FALSE);
        lirc.writeString("Port", path("no-lircd"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        setStoredType(c.stored);
        RemoteReceiver::deleteReceiver();
        EXPECT_EQ(RemoteReceiver::getTypeName(), c.name);
        RemoteReceiver* started = RemoteReceiver::startReceiver(&window_);
        RemoteReceiver* current = RemoteReceiver::getReceiver();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(started != nullptr, c.opens);
        EXPECT_EQ(current->codeLength(), c.codeLength);
        EXPECT_EQ(current->keyCount(), c.keyCount);
        EXPECT_EQ(RemoteReceiver::currentType(), c.type);
    }
    EXPECT_NE(logText().find("Tira::Tira"), std::string::npos);
    EXPECT_NE(logText().find("Tira::init"), std::string::npos);

    setStoredType(2);
    RemoteReceiver::setType(1);
    EXPECT_EQ(RemoteReceiver::getTypeName(), "Irman");
}

TEST_F(RemoteReceiverTest, TheNoneReceiverNeverProducesAKey) {
    RemoteReceiver* none = RemoteReceiver::startReceiver(&window_);
    ASSERT_NE(none, nullptr);
    none->learn(0);
    EXPECT_EQ(none->learnIndex(), -1);
    EXPECT_TRUE(window_.take().empty());
}

}  // namespace
