// A serial port for the Irman receiver, with a listener thread that tells a window when bytes
// have arrived.
//
// The listener posts the notifying message (wParam: the event in the low word, an errno in
// the high word; lParam 0) and then waits until the window has called read(), so that the
// window's queue holds at most one notice at a time whatever the device sends. When the
// device hangs up (a USB adapter unplugged, the far end of a pseudo-terminal closed) or the
// wait itself fails, it posts one last notice with kEventError and stops.
//
// The port is opened with an exclusive advisory lock, so a second opener sees it "in use".
// Line-control calls that the device refuses as unsupported (a pseudo-terminal has no DTR or
// RTS line) count as done and are logged.
//
// A port may be opened with a wake-up: steps the listener runs before it starts listening,
// so that their waits never hold the opening thread. While the wake-up runs, the port's other
// calls belong to it; when a step fails the listener posts kEventWakeUpFailed with the errno in
// the high word and stops.
//
// Every call but read() belongs to the thread that opened the port (or to the wake-up while it
// runs); read() may come from the thread that handles the notice.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "controls/window/CWnd.h"
#include "platform/CString.h"
#include "platform/SerialDevice.h"
#include "platform/WinTypes.h"

class SerialPort {
public:
    static constexpr WORD kEventRxChar = 0x0001;
    static constexpr WORD kEventError = 0x0080;
    static constexpr WORD kEventWakeUpFailed = 0x0100;

    // Runs on the listener thread; 0, or the errno that ends it.
    using WakeUp = std::function<int(SerialPort&)>;

    enum class Line { ClearDtr, ClearRts, SetDtr, SetRts };
    enum CheckResult { kUnknownError = -1, kAvailable = 0, kNotAvailable = 1, kInUse = 2 };

    SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // "COMn" (n from 1) names /dev/ttyS(n-1); any other name is a device path.
    static CString devicePath(const CString& port);
    // Whether the port can be opened for reading and writing now; it is left closed. A path
    // that is no terminal is not available. Why it is not is logged unless quiet.
    static CheckResult check(const CString& port, bool quiet = false);

    // Opens the port. 0 or an errno.
    int open(const CString& port);
    // Starts the listener that posts message to window, after wakeUp when one is given.
    void startListening(WindowId window, UINT message, WakeUp wakeUp = {});
    // For a wake-up: waits for the time given, or less when the port is being closed; false
    // then.
    bool pause(std::chrono::milliseconds time);
    // For a wake-up: tells the window notice without waiting for it to be read.
    void postNotice(WPARAM notice);
    // 9600 baud, 8 data bits, no parity, 1 stop bit, raw bytes. 0 or an errno.
    int setup();
    // No CTS, DSR or XON/XOFF flow control. 0 or an errno.
    int handshakeOff();
    // A read returns at once with what has arrived. 0 or an errno.
    int timeoutsNonBlocking();
    // 0 or an errno; refused as unsupported counts as 0.
    int lineControl(Line line);
    // Drops what is queued both ways. 0 or an errno.
    int purge();
    // Queues text for sending; the result is not examined by the receiver.
    bool write(const char* text);
    // Up to size bytes that have arrived; 0 when none, the port is closed or has hung up.
    // Lets the listener tell of the next arrival.
    int read(char* buffer, int size);
    // Stops the listener and closes the port; harmless when not open.
    void close();
    bool isOpen() const { return device_.isOpen(); }

private:
    void listen();
    // Wakes a listener that waits for the window to read.
    void readDone();

    platform::SerialDevice device_;
    CString path_;
    WindowId window_ = 0;
    UINT message_ = 0;
    WakeUp wakeUp_;
    std::thread listener_;

    std::mutex mutex_;
    std::condition_variable readCv_;
    bool noticePending_ = false;
    bool stopping_ = false;
};
