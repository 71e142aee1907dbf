#include "controls/CWnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/AppMessages.h"
#include "controls/ManualClock.h"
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
    for (auto& thread : threads)
        thread.join();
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

TEST(CWndTest, WindowDestroyedWhileAnotherThreadPostsToIt) {
    for (int round = 0; round < 20; ++round) {
        auto window = std::make_unique<RecordingWindow>();
        const WindowId id = window->windowId();
        std::thread poster([id] {
            for (int i = 0; i < 2000; ++i)
                postAppMessage(id, WM_APP_PROGRESS, static_cast<WPARAM>(i));
        });
        drainEvents();
        window.reset();
        poster.join();
        drainEvents();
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
    while (elapsed.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(window.ticks.size(), seen);
}

}  // namespace
