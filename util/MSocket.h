// A blocking stream socket whose send and receive give up after a time-out, with the results
// of the Windows socket calls: a byte count, 0, or SOCKET_ERROR with the reason in
// GetLastError() (an errno value: ETIMEDOUT when the time-out passed first). As with Winsock,
// the last error belongs to the calling thread, not to the socket.
//
// Meant for one thread. A call made while another thread is inside a blocking call on the
// same socket returns at once (0 or FALSE) with the error EINPROGRESS.
#pragma once

#include <atomic>

#include "platform/CString.h"
#include "platform/Socket.h"
#include "platform/WinTypes.h"

class MSocket {
public:
    // The most one Receive takes in.
    static constexpr int kReceiveSize = 5000;

    MSocket() = default;
    MSocket(const MSocket&) = delete;
    MSocket& operator=(const MSocket&) = delete;
    virtual ~MSocket() = default;

    // Connects to host (an address or a name) and port within timeoutMs (0: the system's own
    // bound). FALSE on failure, with the reason in GetLastErrorText().
    BOOL Connect(const CString& host, UINT port, UINT timeoutMs);
    void Close() { socket_.close(); }
    BOOL IsOpen() const { return socket_.isOpen(); }

    // Sends all strlen(text) bytes: the count sent, SOCKET_ERROR, or 0 when busy. A time-out
    // of 0 leaves the call unbounded.
    int Send(const char* text, UINT timeoutMs, int flags);
    // One receive of at most kReceiveSize bytes. out becomes the bytes received up to the first
    // zero byte ("" on failure). Returns the count received, 0 when the peer has closed or the
    // socket is busy, or SOCKET_ERROR.
    int Receive(CString& out, UINT timeoutMs, int flags);

    // The error of this thread's last socket call; 0 after one that succeeded.
    static int GetLastError();
    static CString GetLastErrorText();

private:
    // Marks the socket busy for one blocking call; false (error EINPROGRESS) when it already
    // was.
    bool enter();
    // Ends the call, taking over the platform socket's error as this thread's.
    void leave();

    platform::Socket socket_;
    std::atomic<bool> inCall_{false};
};
