// A thread of its own for slow work the user-interface thread must not wait on (reading a
// file's tags or picture): post() hands a job to the thread and returns; the job runs there
// and gives back what is to be done with its result, which then runs on the user-interface
// thread. A job that waits while another runs gives way to a newer one, so that a quick run
// of requests does only the last. Destroying the thread waits for the job under way and drops
// what was not answered yet.
//
// post() and the destructor: user-interface thread.
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class LatestJobThread {
public:
    // Runs on the user-interface thread.
    using Answer = std::function<void()>;
    // Runs on the thread; may answer with nothing.
    using Job = std::function<Answer()>;

    LatestJobThread();
    ~LatestJobThread();
    LatestJobThread(const LatestJobThread&) = delete;
    LatestJobThread& operator=(const LatestJobThread&) = delete;

    void post(Job job);

private:
    void run();

    // Receives the answers on the user-interface thread; gone with the thread, and the
    // answers queued for it with it.
    std::unique_ptr<QObject> answers_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::optional<Job> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};
