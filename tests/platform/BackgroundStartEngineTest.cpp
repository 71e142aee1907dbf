// The engine whose start runs beside the window: nothing waits for it until the back end is
// needed, the volume set before it ends is handed on, and a start that runs when the engine
// goes away is waited for.
#include "platform/BackgroundStartEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "tests/platform/FakeEngine.h"

namespace {

// A gate a start waits at until the test opens it; it outlives the engines that use it.
class Gate {
public:
    void pass() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void waitUntilEntered() {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(60), [this] { return entered_; }));
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// A fake engine whose start waits at a gate.
class GatedEngine : public FakeEngine {
public:
    explicit GatedEngine(Gate& gate) : gate_(gate) {}
    BOOL start(WakeFunction wake) override {
        gate_.pass();
        return FakeEngine::start(std::move(wake));
    }

private:
    Gate& gate_;
};

TEST(BackgroundStartEngineTest, BeforeItsStartNothingWaitsAndTheVolumeIsKept) {
    Gate gate;
    auto owned = std::make_unique<GatedEngine>(gate);
    GatedEngine& fake = *owned;
    BackgroundStartEngine engine(std::move(owned));
    EXPECT_EQ(engine.start([] {}), 1);
    std::promise<void> done;
    engine.begin([&done] { done.set_value(); });
    gate.waitUntilEntered();

    // The start is running: these answer at once.
    engine.setVolume(40);
    engine.setPaused(0);
    engine.seek(3);
    engine.unload();
    EngineEvent event;
    EXPECT_FALSE(engine.nextEvent(event));
    EXPECT_EQ(engine.isLoaded(), 0);
    EXPECT_EQ(engine.duration(), 0);
    EXPECT_EQ(engine.position(), 0);

    gate.open();
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(engine.isStarted(), 1);
    EXPECT_EQ(fake.take(), (std::vector<std::string>{"start", "volume 40"}));
    engine.setVolume(70);
    CString reason;
    EXPECT_EQ(engine.load("/music/a.mp3", reason), 1);
    EXPECT_EQ(fake.take(), (std::vector<std::string>{"volume 70", "load /music/a.mp3"}));
}

TEST(BackgroundStartEngineTest, WithoutBeginTheFirstNeedStartsItHere) {
    auto owned = std::make_unique<FakeEngine>();
    FakeEngine& fake = *owned;
    BackgroundStartEngine engine(std::move(owned));
    engine.start([] {});
    engine.setVolume(25);
    EXPECT_TRUE(fake.take().empty());
    CString reason;
    EXPECT_EQ(engine.load("/music/b.ogg", reason), 1);
    EXPECT_EQ(fake.take(), (std::vector<std::string>{"start", "volume 25", "load /music/b.ogg"}));
    engine.begin(nullptr);  // already started: nothing more
    EXPECT_EQ(engine.versionText(), CString("35.1"));
    EXPECT_TRUE(fake.take().empty());
}

TEST(BackgroundStartEngineTest, AFailedStartIsToldAndNothingIsHandedOn) {
    auto owned = std::make_unique<FakeEngine>();
    FakeEngine& fake = *owned;
    fake.startResult = 0;
    BackgroundStartEngine engine(std::move(owned));
    engine.start([] {});
    engine.setVolume(50);
    std::promise<void> done;
    engine.begin([&done] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(engine.isStarted(), 0);
    EXPECT_EQ(fake.take(), (std::vector<std::string>{"start"}));
}

TEST(BackgroundStartEngineTest, NeverAskedToStartItNeverStarts) {
    auto owned = std::make_unique<FakeEngine>();
    FakeEngine& fake = *owned;
    BackgroundStartEngine engine(std::move(owned));
    engine.begin(nullptr);
    EXPECT_EQ(engine.isStarted(), 0);
    CString reason;
    EXPECT_EQ(engine.load("/music/c.flac", reason), 0);
    EXPECT_FALSE(reason.IsEmpty());
    EXPECT_TRUE(fake.take().empty());
}

// A gated engine that notes when its start returns and when it is deleted.
class NotingEngine : public GatedEngine {
public:
    NotingEngine(Gate& gate, std::vector<std::string>& notes, std::mutex& mutex)
        : GatedEngine(gate), notes_(notes), mutex_(mutex) {}
    ~NotingEngine() override { note("deleted"); }
    BOOL start(WakeFunction wake) override {
        const BOOL started = GatedEngine::start(std::move(wake));
        note("start returned");
        return started;
    }

private:
    void note(const char* what) {
        std::lock_guard lock(mutex_);
        notes_.push_back(what);
    }
    std::vector<std::string>& notes_;
    std::mutex& mutex_;
};

TEST(BackgroundStartEngineTest, GoingAwayWaitsForARunningStart) {
    Gate gate;
    std::vector<std::string> notes;
    std::mutex mutex;
    std::future<void> opened;
    {
        BackgroundStartEngine engine(std::make_unique<NotingEngine>(gate, notes, mutex));
        engine.start([] {});
        engine.begin(nullptr);
        gate.waitUntilEntered();
        opened = std::async(std::launch::async, [&gate] { gate.open(); });
    }  // the destructor joins the start while the wrapped engine is still there
    opened.get();
    std::lock_guard lock(mutex);
    EXPECT_EQ(notes, (std::vector<std::string>{"start returned", "deleted"}));
}

}  // namespace
