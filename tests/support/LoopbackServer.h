// A TCP server on 127.0.0.1 for the socket tests: it listens on a free port, accepts one
// connection on its own thread and plays the test's script on it. Every wait is bounded (by
// kBoundMs, and by the end of the test: the destructor stops and joins the thread), so a test
// that goes wrong still ends by itself. Writes never raise SIGPIPE.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace testsupport {

// A listening (or only bound) TCP socket on 127.0.0.1, on a free port unless one is asked for.
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening, int backlog = 8, unsigned port = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t size = sizeof address;
        // A fixed port is taken again at once after an earlier test's connection on it.
        ok_ = fd_ >= 0 &&
              (port == 0 || ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0) &&
              ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
              ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
              (!listening || ::listen(fd_, backlog) == 0);
        // Only a fixed port may be taken or out of reach; a free one always exists.
        if (!ok_ && port == 0)
            std::abort();
        port_ = ntohs(address.sin_port);
    }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;
    ~LoopbackPort() { ::close(fd_); }

    unsigned port() const { return port_; }
    int fd() const { return fd_; }
    bool ok() const { return ok_; }

private:
    int fd_ = -1;
    bool ok_ = false;
    unsigned port_ = 0;
};

class LoopbackServer {
public:
    static constexpr int kBoundMs = 10000;

    class Connection {
    public:
        Connection(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}

        // Reads until a whole request has arrived (the header and as many body bytes as its
        // Content-Length says), the peer closes or the bound passes. Returns what arrived.
        std::string readRequest() {
            std::string request;
            char buffer[4096];
            for (;;) {
                const size_t headerEnd = request.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    size_t length = 0;
                    const size_t at = request.find("Content-Length: ");
                    if (at != std::string::npos && at < headerEnd) {
                        length = std::strtoul(request.c_str() + at + 16, nullptr, 10);
                    }
                    if (request.size() >= headerEnd + 4 + length)
                        return request;
                }
                const long n = readSome(buffer, sizeof buffer);
                if (n <= 0)
                    return request;
                request.append(buffer, static_cast<size_t>(n));
            }
        }

        // Reads until the peer closes or the bound passes; true when the peer closed.
        bool readUntilClosed() {
            char buffer[4096];
            for (;;) {
                const long n = readSome(buffer, sizeof buffer);
                if (n == 0)
                    return true;
                if (n < 0)
                    return false;
            }
        }

        // Writes all bytes; false when the peer has gone or the bound passes.
        bool write(std::string_view bytes) {
            while (!bytes.empty()) {
                if (!waitFor(POLLOUT))
                    return false;
                const ssize_t n =
                    ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    bytes.remove_prefix(static_cast<size_t>(n));
                } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    return false;
                }
            }
            return true;
        }

        void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

        // Waits, within the bound, until done() holds.
        bool waitUntil(const std::function<bool()>& done) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
            while (!done()) {
                if (stop_ || std::chrono::steady_clock::now() > end)
                    return false;
                pause(5);
            }
            return true;
        }

    private:
        // One read: the count, 0 when the peer closed, -1 on failure or when the bound passes.
        long readSome(char* buffer, size_t size) {
            for (;;) {
                if (!waitFor(POLLIN))
                    return -1;
                const ssize_t n = ::recv(fd_, buffer, size, MSG_DONTWAIT);
                if (n >= 0)
                    return n;
                if (errno != EAGAIN && errno != EINTR)
                    return -1;
            }
        }

        // Waits in short slices so that the end of the test interrupts it.
        bool waitFor(short events) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
            while (!stop_ && std::chrono::steady_clock::now() < end) {
                pollfd entry{fd_, events, 0};
                if (::poll(&entry, 1, 20) > 0)
                    return true;
            }
            return false;
        }

        int fd_;
        const std::atomic<bool>& stop_;
    };

    using Script = std::function<void(Connection&)>;

    // Accepts one connection and plays script on it; the connection is closed afterwards.
    // A fixed port that cannot be had leaves the server not ok() and idle.
    explicit LoopbackServer(Script script, unsigned port = 0) : listener_(true, 8, port) {
        thread_ = std::thread([this, script = std::move(script)] { serve(script); });
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
    }

    bool ok() const { return listener_.ok(); }
    unsigned port() const { return listener_.port(); }
    std::string hostPort() const { return "127.0.0.1:" + std::to_string(port()); }
    // Whether the script has run to its end.
    bool finished() const { return finished_; }
    // Waits, within the bound, for the script to end.
    bool waitFinished() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        while (!finished_ && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return finished_;
    }

private:
    void serve(const Script& script) {
        if (!listener_.ok()) {
            finished_ = true;
            return;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd entry{listener_.fd(), POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            Connection connection(fd, stop_);
            script(connection);
            ::close(fd);
            break;
        }
        finished_ = true;
    }

    LoopbackPort listener_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace testsupport
