#include "util/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// What a task did, kept outside the task so that it can be read after the task is gone.
struct Journal {
    std::mutex lock;
    std::string calls;
    std::atomic<bool> runEnded{false};
    std::promise<void> running;
    std::promise<void> done;

    void note(const char* call) {
        std::lock_guard<std::mutex> guard(lock);
        calls += call;
    }
    std::string seen() {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
};

// Records its calls; with untilStopped its run() works until a stop is asked for.
class RecordingTask : public WorkerThread {
public:
    RecordingTask(Journal& journal, bool untilStopped)
        : journal_(journal), untilStopped_(untilStopped) {}
    ~RecordingTask() override { terminate(); }

protected:
    void init() override { journal_.note("init "); }
    void run() override {
        journal_.note("run ");
        journal_.running.set_value();
        while (untilStopped_ && !stopRequested()) std::this_thread::sleep_for(1ms);
        journal_.runEnded = true;
    }
    void exit() override {
        journal_.note("exit");
        journal_.done.set_value();
    }

private:
    Journal& journal_;
    bool untilStopped_;
};

class ThrowingTask : public WorkerThread {
public:
    explicit ThrowingTask(std::promise<void>& reached) : reached_(reached) {}
    ~ThrowingTask() override { terminate(); }

protected:
    void run() override {
        reached_.set_value();
        throw std::runtime_error("bad file");
    }

private:
    std::promise<void>& reached_;
};

}  // namespace

TEST(WorkerThreadTest, RunsInitRunExitInOrderOnItsOwnThread) {
    Journal journal;
    auto task = std::make_unique<RecordingTask>(journal, false);
    EXPECT_EQ(task->isStarted(), 0);
    EXPECT_EQ(task->getThreadId(), 0u);
    ASSERT_TRUE(task->create());
    EXPECT_EQ(task->isStarted(), 1);
    EXPECT_NE(task->getThreadId(), 0u);
    ASSERT_TRUE(task->resume());
    journal.done.get_future().wait();
    EXPECT_EQ(journal.seen(), "init run exit");
    EXPECT_TRUE(task->closeHandle());
    EXPECT_FALSE(task->closeHandle());
    task.reset();  // a finished thread: deleting the task only waits for it
    EXPECT_EQ(journal.seen(), "init run exit");
}

TEST(WorkerThreadTest, NothingRunsBeforeResume) {
    Journal journal;
    RecordingTask task(journal, false);
    ASSERT_TRUE(task.create());
    std::this_thread::sleep_for(50ms);  // time enough to run if the gate were open
    EXPECT_EQ(journal.seen(), "");
    ASSERT_TRUE(task.resume());
    journal.done.get_future().wait();
    EXPECT_EQ(journal.seen(), "init run exit");
}

TEST(WorkerThreadTest, DeletingARunningTaskStopsAndWaitsForIt) {
    Journal journal;
    auto task = std::make_unique<RecordingTask>(journal, true);
    ASSERT_TRUE(task->create());
    ASSERT_TRUE(task->resume());
    journal.running.get_future().wait();
    EXPECT_FALSE(journal.runEnded);
    task.reset();
    EXPECT_TRUE(journal.runEnded);
    EXPECT_EQ(journal.seen(), "init run exit");
}

TEST(WorkerThreadTest, CloseHandleLeavesTheThreadRunningUntilTheTaskIsDeleted) {
    Journal journal;
    auto task = std::make_unique<RecordingTask>(journal, true);
    ASSERT_TRUE(task->create());
    ASSERT_TRUE(task->resume());
    journal.running.get_future().wait();
    EXPECT_TRUE(task->closeHandle());
    EXPECT_FALSE(task->resume());  // no handle any more
    EXPECT_FALSE(task->create());  // its thread is still at work
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(journal.runEnded);
    EXPECT_FALSE(task->stopRequested());
    task.reset();
    EXPECT_TRUE(journal.runEnded);
}

TEST(WorkerThreadTest, TerminateIsACooperativeStop) {
    Journal journal;
    RecordingTask task(journal, true);
    EXPECT_FALSE(task.terminate());  // no thread yet
    ASSERT_TRUE(task.create());
    ASSERT_TRUE(task.resume());
    journal.running.get_future().wait();
    EXPECT_TRUE(task.terminate());
    EXPECT_TRUE(task.stopRequested());
    EXPECT_TRUE(journal.runEnded);
    EXPECT_FALSE(task.terminate());  // already waited for
    EXPECT_FALSE(task.resume());
}

TEST(WorkerThreadTest, ATaskNeverResumedOrNeverCreatedIsDeletedSafely) {
    Journal journal;
    {
        RecordingTask created(journal, true);
        ASSERT_TRUE(created.create());
    }
    {
        RecordingTask closed(journal, true);
        ASSERT_TRUE(closed.create());
        EXPECT_TRUE(closed.closeHandle());
    }
    {
        RecordingTask never(journal, true);
        EXPECT_FALSE(never.resume());
        EXPECT_FALSE(never.closeHandle());
    }
    EXPECT_EQ(journal.seen(), "");
    WorkerThread base;  // the base task's own operations do nothing
    ASSERT_TRUE(base.create());
    ASSERT_TRUE(base.resume());
}

TEST(WorkerThreadTest, AFinishedTaskCanBeStartedAgain) {
    Journal first;
    RecordingTask task(first, false);
    ASSERT_TRUE(task.create());
    ASSERT_TRUE(task.resume());
    first.done.get_future().wait();
    task.closeHandle();
    // The task's thread ends right after exit(); wait for that before creating anew.
    while (!task.create()) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(task.closeHandle());
    EXPECT_TRUE(task.terminate());
    EXPECT_EQ(first.seen(), "init run exit");
}

TEST(WorkerThreadTest, AnExceptionFromTheTaskEndsOnlyItsThread) {
    std::promise<void> reached;
    ThrowingTask task(reached);
    ASSERT_TRUE(task.create());
    ASSERT_TRUE(task.resume());
    reached.get_future().wait();
    EXPECT_TRUE(task.terminate());
}
