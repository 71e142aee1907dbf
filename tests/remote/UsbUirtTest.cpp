#include "remote/UsbUirt.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "controls/window/AppMessages.h"
#include "tests/controls/RecordingOwnerWindow.h"
#include "tests/remote/FakeUuirt.h"
#include "tests/remote/RemoteFixture.h"

namespace {

class UsbUirtTest : public RemoteFixture {
protected:
    void useDriver(const char* variant) {
        driverPath_ = fakeDriver(variant);
        driverEnv_.reset();  // puts the old value back before the new scope saves it
        // Without the reset, the new scope would be built first and the old one destroyed after
        // it, putting the earlier value back over the new one.
        driverEnv_ = std::make_unique<ScopedEnv>(UsbUirt::kLibraryVariable, driverPath_.c_str());
    }
    // Type 2 makes the factory build a UsbUirt, which is what allows the cast. A failed open gives
    // null, and the cast keeps it null.
    UsbUirt* start() {
        setStoredType(2);
        return static_cast<UsbUirt*>(RemoteReceiver::startReceiver(&window_));
    }

    RecordingOwnerWindow window_;
    std::string driverPath_;
    std::unique_ptr<ScopedEnv> driverEnv_;
};

TEST_F(UsbUirtTest, CodesFromTheDriversThreadArePostedAsFunctionIndexes) {
    useDriver("fakeuuirt");
    UsbUirt* r = start();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isOpen());
    DriverControl driver(driverPath_);
    ASSERT_TRUE(driver.loaded());

    r->learn(12);
    driver.fire({"0A1B2C3D4E5F"});
    EXPECT_FALSE(r->isLearned(11));
    // Each character is stored as its ASCII byte and shown as two hex digits: "0A" becomes 3041,
    // and twelve characters make 24 digits.
    EXPECT_EQ(r->getCodeText(12), "304131423243334434453546");
    std::vector<RecordingOwnerWindow::Post> posts = window_.take();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], (RecordingOwnerWindow::Post{WM_APP_REMOTE_KEY, 12, 0}));

    // A repeat within the delay is dropped; after it the key comes again. Codes shorter
    // than 12 are padded; longer ones and empty ones are ignored.
    r->learn(1);
    driver.fire({"AB"});
    // Discards the message for "AB", so the next take() holds only the batch below.
    window_.take();
    ticks() += 100;
    // Five codes give two posts. The first is key 12; its twin follows with no tick passed and is
    // dropped; the 13-character and the empty code are ignored; "AB" is another key and passes at
    // once.
    driver.fire({"0A1B2C3D4E5F", "0A1B2C3D4E5F", "0A1B2C3D4E5F0", "", "AB"});
    posts = window_.take();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].wParam, 12u);
    EXPECT_EQ(posts[1].wParam, 1u);
    // Twelve characters compare over all twelve bytes.
    ticks() += 100;
    // Differs from the learned code in its last character only, so it must count as unknown.
    driver.fire({"0A1B2C3D4E5E"});
    EXPECT_TRUE(window_.take().empty());
}

TEST_F(UsbUirtTest, LearningStoresTheCodeEvenWhenTheFilterDropsTheEvent) {
    useDriver("fakeuuirt");
    UsbUirt* r = start();
    ASSERT_NE(r, nullptr);
    DriverControl driver(driverPath_);
    r->learn(0);
    driver.fire({"UP"});
    EXPECT_EQ(window_.take().size(), 1u);
    r->learn(0);
    driver.fire({"UP2"});  // same index within the delay: stored, not posted
    // "UP2" is 55 50 32, followed by nine zero bytes to fill the twelve.
    EXPECT_EQ(r->getCodeText(0), "555032000000000000000000");
    EXPECT_TRUE(window_.take().empty());
}

TEST_F(UsbUirtTest, DeletingTheReceiverWhileCodesArriveStopsTheCallbacksFirst) {
    useDriver("fakeuuirt");
    UsbUirt* r = start();
    ASSERT_NE(r, nullptr);
    r->learn(3);
    {
        DriverControl driver(driverPath_);
        driver.fire({"K3"});
        // Moves past the delay, so that one more "K3" can get through the filter.
        ticks() += 100;
        // Still arriving while the receiver goes away: each callback either ran before the
        // close or finds no receiver (a sanitizer build would see any use after the free).
        for (int i = 0; i < 60; ++i) driver.fireNoWait("K3");
        RemoteReceiver::deleteReceiver();
    }
    // The inner block has ended by now, so the DriverControl is gone and the test itself no longer
    // uses the library.
    EXPECT_FALSE(isLoaded(driverPath_));
    // The first "K3" is certain to be posted. The sixty later ones share one tick, so the filter
    // passes at most one of them, and none if the close came first: one or two in all.
    const size_t posted = window_.take().size();
    EXPECT_GE(posted, 1u);
    EXPECT_LE(posted, 2u);
    EXPECT_NE(logText().find("UsbUirt::unLoadDLL succeeded"), std::string::npos);
}

TEST_F(UsbUirtTest, EachOpenFailureShowsItsTextAndLeavesNothingLoaded) {
    struct Case {
        const char* variant;
        const char* openError;
        const char* noInfo;
        const char* text;
    };
    // A driver that lacks the learn function gets the same text as one that cannot be loaded. The
    // last case is an open error without a text of its own, which falls back to the general one.
    const Case cases[] = {
        {"missing", nullptr, nullptr, "Unable to load USB-UIRT drivers."},
        {"fakeuuirt_nolearn", nullptr, nullptr, "Unable to load USB-UIRT drivers."},
        {"fakeuuirt", nullptr, "1", "Unable to retrieve version from USB-UIRT driver."},
        {"fakeuuirt_v255", nullptr, nullptr, "USB-UIRT invalid version"},
        {"fakeuuirt_v257", nullptr, nullptr, "USB-UIRT invalid version"},
        {"fakeuuirt", "0x20000001", nullptr,
         "Unable to connect to USB-UIRT device!  Please ensure device is connected to the "
         "computer!"},
        {"fakeuuirt", "0x20000002", nullptr,
         "Unable to communicate with USB-UIRT device!  Please check connections and try again.  "
         "If you still have problems, try unplugging and reconnecting your USB-UIRT.  If "
         "problem persists, contact Technical Support!"},
        {"fakeuuirt", "0x20000003", nullptr,
         "Unable to find USB-UIRT Driver. Please make sure driver is Installed!"},
        {"fakeuuirt", "0x20000004", nullptr,
         "Your USB-UIRT's firmware is not compatible with this API DLL. Please verify you are "
         "running the latest API DLL and that you're using the latest version of USB-UIRT "
         "firmware!  If problem persists, contact Technical Support!"},
        {"fakeuuirt", "5", nullptr, "Unable to initialize USB-UIRT (unknown error)!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " " + (c.openError ? c.openError : ""));
        useDriver(c.variant);
        ScopedEnv openError("FAKE_UUIRT_OPEN_ERROR", c.openError ? c.openError : "");
        // Set only for the case that asks for it, and like the other scopes it ends with the
        // iteration, so no case inherits it. Both must be in place before start() opens the
        // driver.
        std::unique_ptr<ScopedEnv> noInfo;
        if (c.noInfo)
            noInfo = std::make_unique<ScopedEnv>("FAKE_UUIRT_NO_INFO", c.noInfo);
        // Clears the boxes of earlier cases, so the count of one below belongs to this case.
        prompter_.clear();
        EXPECT_EQ(start(), nullptr);
        ASSERT_EQ(prompter_.count(), 1u);
        EXPECT_EQ(prompter_.last().caption, "Error");
        EXPECT_EQ(prompter_.last().text, c.text);
        EXPECT_TRUE(prompter_.last().logText);
        EXPECT_FALSE(prompter_.last().showCancel);
        // A failed start returns null but leaves a current receiver behind, which must report
        // itself closed.
        EXPECT_FALSE(RemoteReceiver::getReceiver()->isOpen());
        EXPECT_FALSE(isLoaded(driverPath_));
        EXPECT_TRUE(window_.take().empty());
    }
}

TEST_F(UsbUirtTest, TheDriverIsTakenOnlyFromAnAbsolutePathOrTheProgramsLibraryFolder) {
    {
        ScopedEnv relative(UsbUirt::kLibraryVariable, "libuuirtdrv.so");
        // A bare file name would leave dlopen to search the system's library folders. It is
        // refused, and the start then fails with the ordinary load error.
        EXPECT_EQ(UsbUirt::libraryPath(), "");
        EXPECT_EQ(start(), nullptr);
        EXPECT_EQ(prompter_.last().text, "Unable to load USB-UIRT drivers.");
    }
    ScopedEnv unset(UsbUirt::kLibraryVariable, "");
    const std::string path = UsbUirt::libraryPath().str();
    EXPECT_EQ(path.front(), '/');
    // The default path goes up from a folder through "..", and that step stays in the text
    // unresolved.
    EXPECT_NE(path.find("/../lib/jukovant/libuuirtdrv.so"), std::string::npos);
}

}  // namespace
