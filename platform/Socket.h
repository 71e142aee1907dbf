// A blocking TCP client connection on POSIX sockets, with every wait bounded by a time-out.
// Failures are results (false, -1), never exceptions; the errno value of the last failure is
// kept in error() and a readable reason in errorText(). A peer that closes its end never
// raises SIGPIPE: a send to it fails with EPIPE or ECONNRESET.
//
// One object is used by one thread at a time. A time-out of 0 leaves that wait unbounded.
#pragma once

#include <string>

// What a failed send or receive returns, as the callers of the Windows socket layer compare.
inline constexpr int SOCKET_ERROR = -1;

namespace platform {

class Socket {
public:
    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { close(); }

    // Resolves host (an IPv4 or IPv6 address, or a name) and connects to the first of its
    // addresses that accepts before the time-out has passed; the time-out bounds the attempts
    // on all the addresses together, not the name look-up. An open connection is closed first.
    // false on failure: ETIMEDOUT when the time ran out, EHOSTUNREACH when the name has no
    // address (or host is empty), else the reason of the last address tried.
    bool connect(const char* host, unsigned port, unsigned timeoutMs);

    // Sends all length bytes. Returns length, or SOCKET_ERROR when the connection fails or
    // the time-out passes first (ETIMEDOUT); some of the bytes may then have been sent.
    // flags are the send(2) flags; MSG_NOSIGNAL is always added.
    int send(const void* data, int length, unsigned timeoutMs, int flags = 0);

    // One receive of at most size bytes. Returns the number received, 0 when the peer has
    // closed its end, or SOCKET_ERROR on failure or when nothing arrived in time (ETIMEDOUT).
    int receive(void* buffer, int size, unsigned timeoutMs, int flags = 0);

    void close();
    bool isOpen() const { return fd_ >= 0; }

    // 0 after a call that succeeded (a receive that saw the peer close included).
    int error() const { return error_; }
    const std::string& errorText() const { return errorText_; }

private:
    bool fail(int code, const std::string& what);
    void succeed();

    int fd_ = -1;
    int error_ = 0;
    std::string errorText_;
};

}  // namespace platform
