// A stand-in for lircd: a Unix stream socket at a path, served on a thread of its own, that
// sends what the test gives it to every client connected: its own lines, or lircd's lines of a
// button pressed and held (line(), hold()). stop() closes the clients and the socket and
// removes its path, as lircd does when it ends; serve() starts again at the path.
#pragma once

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeLircd {
public:
    explicit FakeLircd(std::string path) : path_(std::move(path)) {}
    ~FakeLircd() { stop(); }

    const std::string& path() const { return path_; }

    // Listens at the path; false when it cannot.
    bool serve() {
        stop();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path_.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path_.c_str(), path_.size());
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0 ||
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 8) != 0 || pipe(wake_) != 0)
            return false;
        stopping_ = false;
        thread_ = std::thread([this] { run(); });
        return true;
    }

    // Waits until count clients have connected since serve(); false after ms.
    bool waitForClients(size_t count, int ms = 30000) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                                 [&] { return clients_.size() >= count; });
    }

    // Sends text to every client; false when there is none or a write failed.
    bool send(const std::string& text) {
        std::lock_guard lock(mutex_);
        if (clients_.empty())
            return false;
        bool ok = true;
        for (int client : clients_) {
            ok = ::send(client, text.data(), text.size(), MSG_NOSIGNAL) ==
                     static_cast<ssize_t>(text.size()) &&
                 ok;
        }
        return ok;
    }

    // lircd's line for a button of a remote: "<code> <repeat count> <button> <remote>\n", the
    // count in hex, 0 for the press and counting up while the button is held.
    static std::string line(const std::string& button, const std::string& remote,
                            unsigned repeat = 0) {
        char head[40];
        std::snprintf(head, sizeof head, "0000000000f40bf0 %02x ", repeat);
        return head + button + " " + remote + "\n";
    }
    // The lines of a button held for count lines: its press and count - 1 repeats.
    static std::string hold(const std::string& button, const std::string& remote,
                            unsigned count) {
        std::string lines;
        for (unsigned repeat = 0; repeat < count; ++repeat) lines += line(button, remote, repeat);
        return lines;
    }

    // The bytes sent that the clients have not read yet (SIOCOUTQ counts them on the sending
    // side until the reader has taken them); -1 when it cannot be told.
    int unread() {
        std::lock_guard lock(mutex_);
        int total = 0;
        for (int client : clients_) {
            int count = 0;
            if (ioctl(client, SIOCOUTQ, &count) != 0)
                return -1;
            total += count;
        }
        return total;
    }

    void stop() {
        if (thread_.joinable()) {
            stopping_ = true;
            const char byte = 0;
            (void)!write(wake_[1], &byte, 1);
            thread_.join();
        }
        std::lock_guard lock(mutex_);
        for (int client : clients_) ::close(client);
        clients_.clear();
        auto closeFd = [](int& fd) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        };
        closeFd(listener_);
        closeFd(wake_[0]);
        closeFd(wake_[1]);
        ::unlink(path_.c_str());
    }

private:
    void run() {
        while (!stopping_) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            if (fds[0].revents & POLLIN) {
                const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    std::lock_guard lock(mutex_);
                    clients_.push_back(client);
                    changed_.notify_all();
                }
            }
        }
    }

    std::string path_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> clients_;
};
