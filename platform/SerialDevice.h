// A serial line device (or a pseudo-terminal standing in for one), open while the object
// lives, with a wait for arrivals that another thread can cut short.
//
// The device is opened without blocking (a modem line that is down cannot hold the open) and
// without becoming the controlling terminal; reads and writes stay non-blocking. Failures are
// results: 0 or the errno of the call that failed.
//
// Threads: open(), close() and the line settings belong to the owning thread; wait() may run
// on one other thread, read() and writeAll() on one more, and wake() on any thread. close()
// must not run while another thread is inside wait(): wake() it and let it return first.
#pragma once

#include <cstddef>

#include "platform/FileLock.h"

namespace platform {

class SerialDevice {
public:
    enum class ModemLine { kDtr, kRts };
    enum class Event {
        kReadable,  // bytes have arrived
        kHungUp,    // the device is gone or its far end closed; nothing more will arrive
        kWoken,     // wake() was called, now or before the wait
        kFailed,    // the wait itself failed; see the error
    };

    SerialDevice() = default;
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;
    ~SerialDevice() { close(); }

    // Opens path for reading and writing; an open device is closed first.
    int open(const char* path);
    // Harmless when not open.
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool isTerminal() const;

    // The exclusive advisory lock, taken without waiting and held until close(): EWOULDBLOCK
    // when another opener holds it.
    int lockExclusive();

    // Raw bytes at baud with 8 data bits, no parity and 1 stop bit, the receiver on and the
    // modem status lines ignored. EINVAL for a baud rate the device layer does not offer.
    int setRaw8N1(int baud);
    // No CTS/RTS and no XON/XOFF flow control.
    int setFlowControlOff();
    // A read returns at once with what has arrived, however little.
    int setReadsReturnAtOnce();
    // Raises or drops the line; a device without modem lines (a pseudo-terminal) refuses with
    // ENOTTY or EINVAL.
    int setModemLine(ModemLine line, bool on);
    // Drops what is queued in both directions.
    int discardQueued();

    // Writes all size bytes; when the device stops taking them, waits up to stallTimeoutMs
    // each time for room. false when the device is closed, fails or stays full.
    bool writeAll(const char* data, size_t size, int stallTimeoutMs);
    // Up to size bytes that have arrived: their count, 0 when none are waiting or the device
    // reports its end, -1 with error set when the read fails (EIO once a line has hung up).
    int read(char* buffer, size_t size, int& error);

    // Blocks until bytes arrive, the device hangs up or wake() is called; a signal does not
    // end the wait. error is set for kFailed only.
    Event wait(int& error);
    // Ends a wait() that runs now or the next one; every later wait() returns kWoken too.
    void wake();

private:
    int fd_ = -1;
    int wakeFd_ = -1;
    FileLock lock_;
};

}  // namespace platform
