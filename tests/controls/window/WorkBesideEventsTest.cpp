#include "controls/window/WorkBesideEvents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/Wait.h"

namespace {

// Waits, on the work's thread, until flag is set from the event loop; false after kWaitMs.
bool waitForFlag(const std::atomic<bool>& flag) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!flag) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

// The work can only end once a timer of the event loop has run: were the loop held while the
// work runs, the work would give up and say so.
TEST(WorkBesideEventsTest, TimersRunWhileTheWorkRuns) {
    std::atomic<bool> timerRan = false;
    bool busyInTimer = false;
    bool workSawTimer = false;
    QTimer::singleShot(0, [&] {
        busyInTimer = WorkBesideEvents::busy();
        timerRan = true;
    });
    WorkBesideEvents::run([&] { workSawTimer = waitForFlag(timerRan); });
    EXPECT_TRUE(workSawTimer) << "the event loop stood still while the work ran";
    EXPECT_TRUE(busyInTimer);
    EXPECT_FALSE(WorkBesideEvents::busy());
}

TEST(WorkBesideEventsTest, HeldCommandsRunAfterTheWorkInOrderAndOnlyForLiveContexts) {
    std::vector<int> ran;
    QObject kept;
    auto* dropped = new QObject;
    EXPECT_FALSE(WorkBesideEvents::holdWhileBusy(&kept, [&] { ran.push_back(0); }));

    std::atomic<bool> held = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(WorkBesideEvents::holdWhileBusy(&kept, [&] { ran.push_back(1); }));
        EXPECT_TRUE(WorkBesideEvents::holdWhileBusy(dropped, [&] { ran.push_back(2); }));
        EXPECT_TRUE(WorkBesideEvents::holdWhileBusy(&kept, [&] { ran.push_back(3); }));
        delete dropped;
        held = true;
    });
    WorkBesideEvents::run([&] { EXPECT_TRUE(waitForFlag(held)); });
    EXPECT_TRUE(ran.empty()) << "a held command ran inside the work's wait";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}
