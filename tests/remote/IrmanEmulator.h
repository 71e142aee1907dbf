// An Irman on the far side of a pseudo-terminal. The receiver opens the pty's device as its
// port; the emulator watches the master side in packet mode, so it sees the receiver's purge
// as well as its bytes, and answers "OK" once it has seen the wake-up "I" then "R". It notes
// everything on a timeline that the test's waits are noted on too.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class IrmanEmulator {
public:
    using Clock = std::chrono::steady_clock;
    struct Event {
        std::string what;  // "flush", "I", "R", another byte as text, or a test's note
        Clock::time_point when;
    };

    explicit IrmanEmulator(bool answer = true) : answer_(answer) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        int on = 1;
        ioctl(master_, TIOCPKT, &on);
        port_ = ptsname(master_);
        // Keeps the pty alive until the receiver has opened its side.
        keepSlave_ = ::open(port_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        thread_ = std::thread([this] { run(); });
    }
    ~IrmanEmulator() { hangUp(); }

    const std::string& port() const { return port_; }

    void note(const std::string& what) {
        std::lock_guard lock(mutex_);
        events_.push_back({what, Clock::now()});
        changed_.notify_all();
    }
    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::string> timeline() const {
        std::vector<std::string> names;
        for (const Event& e : events()) names.push_back(e.what);
        return names;
    }
    bool waitFor(const std::string& what) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] {
            for (const Event& e : events_)
                if (e.what == what)
                    return true;
            return false;
        });
    }
    // Sends bytes to the receiver in one write. It returns once all of them are in the pty;
    // when the pty is full that waits for the receiver to read.
    void send(const std::string& bytes) {
        [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
    }
    // Whether bytes sent are waiting on the receiver's side, unread. A poll of a terminal
    // first hands over what the terminal layer still carries, so bytes on their way count as
    // waiting too.
    bool hasUnread() const {
        pollfd waiting{keepSlave_, POLLIN, 0};
        return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0;
    }
    // The device goes away: the receiver's side sees a hang-up. The emulator stops first, so
    // it never reads a closed descriptor.
    void hangUp() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (keepSlave_ >= 0)
            ::close(keepSlave_);
        keepSlave_ = -1;
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    void run() {
        bool sawI = false;
        while (!stop_ && master_ >= 0) {
            pollfd in{master_, POLLIN, 0};
            if (poll(&in, 1, 20) <= 0 || !(in.revents & POLLIN))
                continue;
            unsigned char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            if (buffer[0] != TIOCPKT_DATA) {
                if (buffer[0] & (TIOCPKT_FLUSHREAD | TIOCPKT_FLUSHWRITE))
                    note("flush");
                continue;
            }
            for (ssize_t i = 1; i < n; ++i) {
                const std::string byte(1, static_cast<char>(buffer[i]));
                note(byte);
                if (byte == "I")
                    sawI = true;
                if (byte == "R" && sawI && answer_)
                    send("OK");
            }
        }
    }

    bool answer_;
    int master_ = -1;
    int keepSlave_ = -1;
    std::string port_;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// An Irman behind a fixed name, as a udev link stands for a USB adapter: plugging it in
// starts an emulator and links the name to its pty; unplugging removes the name first (so
// that no retry reaches a pty another process gets next) and then hangs the line up.
class PluggedIrman {
public:
    explicit PluggedIrman(std::string link) : link_(std::move(link)) {}
    ~PluggedIrman() { ::unlink(link_.c_str()); }
    PluggedIrman(const PluggedIrman&) = delete;
    PluggedIrman& operator=(const PluggedIrman&) = delete;

    // true when the name leads to a new emulator.
    bool plugIn() {
        emulator_ = std::make_unique<IrmanEmulator>();
        return ::symlink(emulator_->port().c_str(), link_.c_str()) == 0;
    }
    void unplug() {
        ::unlink(link_.c_str());
        emulator_->hangUp();
    }
    const std::string& link() const { return link_; }
    IrmanEmulator& emulator() { return *emulator_; }

private:
    std::string link_;
    std::unique_ptr<IrmanEmulator> emulator_;
};
