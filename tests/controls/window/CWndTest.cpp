#include "controls/window/CWnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "controls/window/AppMessages.h"
#include "controls/window/ManualClock.h"
#include "platform/CString.h"

namespace {

// A window that records what reaches it.
class RecordingWindow : public QWidget, public CWnd {
public:
    RecordingWindow() : CWnd(this) {}

    std::vector<UINT> messages;
    std::vector<WPARAM> params;
    std::vector<CString> texts;
    std::vector<std::pair<int64_t, UINT_PTR>> ticks;
    std::function<void(UINT_PTR)> onTick;

protected:
    LRESULT onAppMessage(const AppMessage& message) override {
        messages.push_back(message.message);
        params.push_back(message.wParam);
        if (const auto* text = std::any_cast<CString>(&message.payload))
            texts.push_back(*text);
        return static_cast<LRESULT>(message.wParam) * 2;
    }
    void onTimer(UINT_PTR id) override {
        ticks.emplace_back(ManualClock::current() ? ManualClock::current()->now() : -1, id);
        if (onTick)
            onTick(id);
    }
};

void drainEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

TEST(CWndTest, PostsFromManyThreadsArriveInEachThreadsOrder) {
    RecordingWindow window;
    const WindowId id = window.windowId();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([id, t] {
            for (int i = 0; i < kPerThread; ++i)
                postAppMessage(id, WM_APP_PROGRESS, static_cast<WPARAM>(t * kPerThread + i));
        });
    for (auto& thread : threads) thread.join();
    drainEvents();

    ASSERT_EQ(window.params.size(), static_cast<size_t>(kThreads * kPerThread));
    std::vector<int> last(kThreads, -1);
    for (WPARAM p : window.params) {
        const int t = static_cast<int>(p) / kPerThread;
        const int i = static_cast<int>(p) % kPerThread;
        EXPECT_EQ(i, last[t] + 1) << "thread " << t;
        last[t] = i;
    }
}

TEST(CWndTest, PayloadTravelsByValueAndSendIsADirectCall) {
    RecordingWindow window;
    CString text = "first";
    window.PostMessage(WM_APP_PROGRESS, kProgressLine2, 0, text);
    text = "changed after posting";
    EXPECT_TRUE(window.messages.empty());
    drainEvents();
    ASSERT_EQ(window.texts.size(), 1u);
    EXPECT_EQ(window.texts[0], "first");

    EXPECT_EQ(window.SendMessage(WM_APP_PLAYLOOP, 21), 42);
    EXPECT_EQ(window.messages.back(), WM_APP_PLAYLOOP);
}

TEST(CWndTest, PostsToAWindowThatIsGoneAreDropped) {
    auto window = std::make_unique<RecordingWindow>();
    const WindowId id = window->windowId();
    // Queued before the window goes, delivered never.
    EXPECT_TRUE(postAppMessage(id, WM_APP_PLAYLOOP));
    window.reset();
    drainEvents();
    // Posted after it went: refused.
    EXPECT_FALSE(postAppMessage(id, WM_APP_PLAYLOOP));
    EXPECT_EQ(CWnd::fromId(id), nullptr);
    // A new window never takes the old one's messages.
    RecordingWindow other;
    EXPECT_NE(other.windowId(), id);
    EXPECT_FALSE(postAppMessage(id, WM_APP_PLAYLOOP));
    drainEvents();
    EXPECT_TRUE(other.messages.empty());
}

// A window whose deliveries are written to a list that outlives it.
class DeliveryLogWindow : public QWidget, public CWnd {
public:
    explicit DeliveryLogWindow(std::vector<WPARAM>& delivered)
        : CWnd(this), delivered_(delivered) {}

protected:
    LRESULT onAppMessage(const AppMessage& message) override {
        delivered_.push_back(message.wParam);
        return 0;
    }

private:
    std::vector<WPARAM>& delivered_;
};

// Qt hands a posted event to the user-interface thread under a lock inside Qt, which
// ThreadSanitizer cannot see unless Qt itself was built with it. Posts made through post()
// hold a lock of the test's own, and the filter takes that lock before Qt delivers any event,
// so the sanitizer sees the order Qt's lock makes anyway; everything else it still checks.
class VisibleHandOff : public QObject {
public:
    VisibleHandOff() { QCoreApplication::instance()->installEventFilter(this); }
    ~VisibleHandOff() override { QCoreApplication::instance()->removeEventFilter(this); }

    BOOL post(WindowId target, WPARAM wParam) {
        std::lock_guard<std::mutex> lock(lock_);
        return postAppMessage(target, WM_APP_PROGRESS, wParam);
    }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        std::lock_guard<std::mutex> lock(lock_);
        return false;
    }

private:
    std::mutex lock_;
};

// Another thread posts without pause while the window is destroyed. Each post is either
// queued (TRUE) or refused (FALSE); once the window is gone every post is refused. What was
// queued is delivered in order while the window lives or dropped with it, never delivered
// after it.
TEST(CWndTest, WindowDestroyedWhileAnotherThreadPostsToIt) {
    // Posts delivered first, then posts still queued when the window goes.
    constexpr int kStep = 100;
    // Far more than are posted while the window is destroyed; past it the poster only waits,
    // so that a slow user-interface thread does not pile up posts.
    constexpr WPARAM kMostPosts = 200000;
    VisibleHandOff handOff;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<WPARAM> delivered;
        auto window = std::make_unique<DeliveryLogWindow>(delivered);
        const WindowId id = window->windowId();
        std::atomic<int> posted{0};
        std::atomic<bool> gone{false};
        std::vector<bool> queued;  // the poster's alone until it is joined
        bool lateRefused = false;
        std::thread poster([&] {
            WPARAM next = 0;
            auto post = [&] {
                queued.push_back(handOff.post(id, next++) != FALSE);
                posted.store(static_cast<int>(next));
                return queued.back();
            };
            while (!gone.load() && next < kMostPosts) post();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!gone.load() && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
            // A post that starts after the window is gone.
            lateRefused = gone.load() && !post();
        });
        // Some posts are delivered; the window goes while the next ones are still coming.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto waitForPosts = [&](int count) {
            while (posted.load() < count && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
        };
        waitForPosts(kStep);
        drainEvents();
        // Counted from what was delivered: a post can be delivered before the poster has
        // counted it.
        waitForPosts(static_cast<int>(delivered.size()) + kStep);
        window.reset();
        gone.store(true);
        poster.join();
        const size_t deliveredWhileAlive = delivered.size();
        drainEvents();
        EXPECT_EQ(delivered.size(), deliveredWhileAlive) << "delivered after the window went";

        EXPECT_TRUE(lateRefused) << "the post made after the window went was not refused";
        // The queued posts are the first ones: after the first refusal nothing is queued.
        const size_t queuedCount =
            static_cast<size_t>(std::find(queued.begin(), queued.end(), false) - queued.begin());
        EXPECT_EQ(std::count(queued.begin() + static_cast<std::ptrdiff_t>(queuedCount),
                             queued.end(), true),
                  0);
        // Delivered are the first queued posts, each once and in order; the rest were dropped.
        EXPECT_GE(deliveredWhileAlive, static_cast<size_t>(kStep));
        EXPECT_GE(queuedCount, deliveredWhileAlive + kStep);
        std::vector<WPARAM> firstPosts(deliveredWhileAlive);
        std::iota(firstPosts.begin(), firstPosts.end(), WPARAM{0});
        EXPECT_TRUE(delivered == firstPosts) << "posts delivered out of order or twice";
    }
}

TEST(CWndTest, ManualClockFiresTimersInTimeOrder) {
    ManualClock clock;
    RecordingWindow window;
    window.SetTimer(kTimerPosition, 1000);
    window.SetTimer(kTimerStatus, 3000);
    clock.advance(2999);
    EXPECT_EQ(window.ticks, (std::vector<std::pair<int64_t, UINT_PTR>>{{1000, 2}, {2000, 2}}));
    clock.advance(1);
    EXPECT_EQ(window.ticks.size(), 4u);
    EXPECT_EQ(window.ticks[2], (std::pair<int64_t, UINT_PTR>{3000, 2}));  // set first, fires first
    EXPECT_EQ(window.ticks[3], (std::pair<int64_t, UINT_PTR>{3000, 3}));
}

TEST(CWndTest, SettingATimerAgainReplacesItAndKillStopsIt) {
    ManualClock clock;
    RecordingWindow window;
    window.SetTimer(kTimerNextEntry, 1000);
    clock.advance(900);
    window.SetTimer(kTimerNextEntry, 1000);  // starts again from now
    clock.advance(900);
    EXPECT_TRUE(window.ticks.empty());
    clock.advance(100);
    ASSERT_EQ(window.ticks.size(), 1u);
    EXPECT_EQ(window.ticks[0].first, 1900);

    EXPECT_TRUE(window.KillTimer(kTimerNextEntry));
    EXPECT_FALSE(window.hasTimer(kTimerNextEntry));
    EXPECT_FALSE(window.KillTimer(kTimerNextEntry));
    clock.advance(10000);
    EXPECT_EQ(window.ticks.size(), 1u);
}

TEST(CWndTest, AHandlerMayKillItsOwnTimerAndADeadWindowsTimersStop) {
    ManualClock clock;
    auto window = std::make_unique<RecordingWindow>();
    RecordingWindow* w = window.get();
    w->onTick = [w](UINT_PTR id) { w->KillTimer(id); };
    w->SetTimer(kTimerNextEntry, 1);
    clock.advance(50);
    EXPECT_EQ(w->ticks.size(), 1u);

    w->onTick = nullptr;
    w->SetTimer(kTimerMarquee, 10);
    window.reset();
    clock.advance(100);  // nothing to fire, nothing to crash
}

TEST(CWndTest, QtTimersRunWhenNoManualClockIsInstalled) {
    RecordingWindow window;
    window.SetTimer(kTimerMarquee, 5);
    window.SetTimer(kTimerMarquee, 5);  // replaced, not doubled
    QElapsedTimer elapsed;
    elapsed.start();
    while (window.ticks.size() < 3 && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_GE(window.ticks.size(), 3u);
    EXPECT_TRUE(window.hasTimer(kTimerMarquee));
    EXPECT_TRUE(window.KillTimer(kTimerMarquee));
    const size_t seen = window.ticks.size();
    elapsed.restart();
    while (elapsed.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(window.ticks.size(), seen);
}

}  // namespace
