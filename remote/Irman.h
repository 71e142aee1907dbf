// The receiver of type 1: an Irman on a serial port. Opening wakes the device (DTR and RTS
// dropped and raised, "I", 2 ms, "R"); the device answers "OK" and then sends one 6-byte code
// per key press. The timed part of the wake-up runs on the port's listener, so open() returns
// at once; the listener otherwise only tells the receiver's own message port that bytes have
// arrived. Reading, lookup and the repeat filter run there, on the user-interface thread,
// which also shows a wake-up step that failed; each notice of the port then becomes one
// message to the window, with the key it brought or none.
//
// A device that goes away once open (a USB adapter unplugged) is reported in the log and as
// news in the window's message, and a timer on the user-interface thread tries the port again,
// with non-blocking opens, until the device is back; then the wake-up runs as at the first
// open. These tries show no message box.
#pragma once

#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>

#include "remote/RemoteReceiver.h"
#include "remote/SerialPort.h"
#include "util/SettingsNames.h"

class Irman : public RemoteReceiver {
public:
    static constexpr int kCodeLength = 6;
    static constexpr const char* kKeyPath = settings::kIrmanKey;

    Irman();
    ~Irman() override;

    BOOL init(CWnd* window, UINT message, const char* keyPath, int keyCount) override;
    // Opens the port and sends the wake-up; the receiver counts as open only once the device
    // has answered "OK" (see read()). FALSE, after a message box, when a step fails; FALSE
    // without one when no port is set.
    BOOL open() override;
    void close() override;
    // Closes the port first: the receiver must be opened again to use the new port.
    void setPort(const CString& port) override;

    bool isReady() const { return ready_; }
    // Whether the device went away and the port is being tried again.
    bool isWaitingForDevice() const { return retry_ && retry_->isActive(); }

    // The waits of the wake-up sequence, called on the port's listener; null restores the
    // port's own pause.
    using Sleeper = void (*)(std::chrono::milliseconds);
    static void setSleeper(Sleeper sleeper);
    // The time between two tries of a port whose device went away; zero restores the
    // default of one second. For tests.
    static void setRetryInterval(std::chrono::milliseconds interval);

private:
    class PortNotices;

    // One notice of the port's listener (SerialPort's event and errno): the key it brought
    // (function -1 for none); news of the device goes into news.
    Key portNotice(WPARAM notice, CString& news);
    // The wake-up's timed steps, on the port's listener: 0, or the errno of the step that
    // failed (named in failedStep_). A close in the middle ends it quietly.
    int wakeUp(SerialPort& port);
    static bool pause(SerialPort& port, std::chrono::milliseconds time);
    // Opens and sets up the port and starts its listener: "" or the text of the step that
    // failed, with the port closed again. quiet leaves the port check's reasons unlogged.
    CString startPort(bool quiet);
    // The open failure "<what><port> error [<n>] <system text>".
    CString errorText(const char* what, int error) const;
    // The listener told of a hang-up: the port closes and the tries begin. The news of it.
    CString deviceLost();
    // One try of the port while the device is away.
    void tryAgain();

    SerialPort port_;
    std::unique_ptr<PortNotices> notices_;  // where the port's listener posts
    bool ready_ = false;
    bool cameBack_ = false;  // the next "OK" ends a loss of the device
    CString lastTryFailure_;
    std::unique_ptr<QTimer> retry_;
    std::atomic<const char*> failedStep_{nullptr};
};

// The text of a port check result: -1 "Unknown Error", 0 "Port Available", 1 "Not
// Available", 2 "In Use", anything else "unknown error".
CString portStatusText(int status);
