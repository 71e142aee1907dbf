#include "platform/Socket.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

class Deadline {
public:
    explicit Deadline(unsigned timeoutMs)
        : bounded_(timeoutMs > 0), end_(Clock::now() + std::chrono::milliseconds(timeoutMs)) {}

    // poll(2)'s time-out for the time left: -1 when unbounded, rounded up so that a poll
    // that times out has really reached the deadline.
    int pollTimeout() const {
        if (!bounded_)
            return -1;
        const auto left = end_ - Clock::now();
        if (left <= Clock::duration::zero())
            return 0;
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    }
    bool passed() const { return bounded_ && Clock::now() >= end_; }

private:
    bool bounded_;
    Clock::time_point end_;
};

// 1 when fd is ready for events (or has an error to report), 0 when the deadline passed
// first, -1 on failure with errno set.
int waitFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int rc = ::poll(&entry, 1, deadline.pollTimeout());
        if (rc > 0)
            return 1;
        if (rc < 0 && errno != EINTR)
            return -1;
        if (rc == 0 && deadline.passed())
            return 0;
    }
}

std::string describe(const char* host, unsigned port) {
    return std::string(host) + " port " + std::to_string(port);
}

}  // namespace

bool Socket::fail(int code, const std::string& what) {
    error_ = code;
    errorText_ = what + ": " + std::strerror(code);
    return false;
}

void Socket::succeed() {
    error_ = 0;
    errorText_.clear();
}

void Socket::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool Socket::connect(const char* host, unsigned port, unsigned timeoutMs) {
    close();
    if (!host || !*host)
        return fail(EHOSTUNREACH, "connect: no host name given");
    if (port == 0 || port > 65535)
        return fail(EINVAL, "connect to " + describe(host, port));

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host, service.c_str(), &hints, &found);
    if (rc != 0) {
        error_ = rc == EAI_SYSTEM ? errno : EHOSTUNREACH;
        errorText_ = "resolve " + std::string(host) + ": " +
                     (rc == EAI_SYSTEM ? std::strerror(error_) : ::gai_strerror(rc));
        return false;
    }

    const Deadline deadline(timeoutMs);
    int lastError = EHOSTUNREACH;
    for (addrinfo* at = found; at && fd_ < 0; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                at->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        // A non-blocking connect lets the wait below bound it; an interrupted connect goes on
        // in the background just the same.
        int result = ::connect(fd, at->ai_addr, at->ai_addrlen) == 0 ? 0 : errno;
        if (result == EINPROGRESS || result == EINTR) {
            const int ready = waitFor(fd, POLLOUT, deadline);
            if (ready == 0) {
                result = ETIMEDOUT;
            } else if (ready < 0) {
                result = errno;
            } else {
                socklen_t size = sizeof result;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0)
                    result = errno;
            }
        }
        if (result == 0) {
            fd_ = fd;
        } else {
            ::close(fd);
            lastError = result;
            if (result == ETIMEDOUT && deadline.passed())
                break;
        }
    }
    ::freeaddrinfo(found);
    if (fd_ < 0)
        return fail(lastError, "connect to " + describe(host, port));
    succeed();
    return true;
}

int Socket::send(const void* data, int length, unsigned timeoutMs, int flags) {
    if (fd_ < 0) {
        fail(ENOTCONN, "send");
        return SOCKET_ERROR;
    }
    if (length < 0 || (length > 0 && !data)) {
        fail(EINVAL, "send");
        return SOCKET_ERROR;
    }
    const Deadline deadline(timeoutMs);
    const char* bytes = static_cast<const char*>(data);
    int sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(fd_, bytes + sent, static_cast<size_t>(length - sent),
                                 flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            const int ready = waitFor(fd_, POLLOUT, deadline);
            if (ready > 0)
                continue;
            fail(ready == 0 ? ETIMEDOUT : errno, "send");
            return SOCKET_ERROR;
        }
        fail(errno, "send");
        return SOCKET_ERROR;
    }
    succeed();
    return sent;
}

int Socket::receive(void* buffer, int size, unsigned timeoutMs, int flags) {
    if (fd_ < 0) {
        fail(ENOTCONN, "receive");
        return SOCKET_ERROR;
    }
    if (size <= 0 || !buffer) {
        fail(EINVAL, "receive");
        return SOCKET_ERROR;
    }
    const Deadline deadline(timeoutMs);
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(size), flags | MSG_DONTWAIT);
        if (n >= 0) {
            succeed();
            return static_cast<int>(n);
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            const int ready = waitFor(fd_, POLLIN, deadline);
            if (ready > 0)
                continue;
            fail(ready == 0 ? ETIMEDOUT : errno, "receive");
            return SOCKET_ERROR;
        }
        fail(errno, "receive");
        return SOCKET_ERROR;
    }
}

}  // namespace platform
