// A FIFO that a test puts where the program expects one of its files. Opening a FIFO for
// reading waits for a writer; should the code under test do that, the guard comes in as the
// writer after a generous time-out and closes again at once, so that the reader sees an empty
// file, the test goes on and rescued() reports the fault instead of the test hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class FifoGuard {
public:
    explicit FifoGuard(const std::string& path, std::chrono::seconds patience = kPatience)
        : path_(path), made_(mkfifo(path.c_str(), 0600) == 0) {
        if (made_)
            watch_ = std::thread([this, patience] { watch(patience); });
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;
    ~FifoGuard() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (watch_.joinable())
            watch_.join();
    }

    bool made() const { return made_; }
    // Whether a reader was found waiting in open and had to be let go.
    bool rescued() const { return rescued_; }

    static constexpr std::chrono::seconds kPatience{60};

private:
    void watch(std::chrono::seconds patience) {
        std::unique_lock<std::mutex> hold(mutex_);
        if (wake_.wait_for(hold, patience, [this] { return stop_; }))
            return;
        // From now on every reader that opens the FIFO is let go, until the test ends.
        while (!wake_.wait_for(hold, std::chrono::milliseconds(100), [this] { return stop_; })) {
            const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                rescued_ = true;
                close(fd);
            }
        }
    }

    std::string path_;
    bool made_;
    std::atomic<bool> rescued_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread watch_;
};
