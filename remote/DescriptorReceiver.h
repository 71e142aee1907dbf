// A receiver that reads a file descriptor on the user-interface thread and comes back when its
// device or socket does: the common part of the Linux input receiver and the LIRC client.
//
// open() asks the receiver for its descriptor, makes it non-blocking and reads it on a socket
// notifier; the bytes gathered so far are handed to the receiver, which takes what it can use
// from their front and keeps the rest for the next read. An accepted key is posted to the
// window with its index.
//
// A descriptor that cannot be opened, or that reads its end (a device unplugged, a daemon
// stopped), is reported in the log and as problem(); a timer tries it again until it opens.
// A loss and a return are also the receiver's notice for the status line, posted to the
// window with no key.
#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "remote/RemoteReceiver.h"

class DescriptorReceiver : public RemoteReceiver {
public:
    // The words that tell the receivers apart in the log and in problem().
    struct Names {
        const char* log;         // the log lines' first word, "LinuxInput"
        const char* keyPath;     // where the key table is kept
        const char* port;        // what the port is, "input device" ("No input device chosen")
        const char* kind;        // what goes away, "device" ("the device is not usable yet")
        const char* cannotOpen;  // "cannot open" <port>
        const char* opened;      // <log> "reading" <port>
        int endOfStream;         // the error a read of the end stands for
    };

    ~DescriptorReceiver() override;

    // Loads the key table from the receiver's own key path.
    BOOL init(CWnd* window, UINT message, const char* keyPath, int keyCount) override;
    // Opens the descriptor. FALSE, with the reason in the log and in problem(), when no port
    // is set or it cannot be opened; in the second case it is tried again until it opens.
    BOOL open() override;
    void close() override;
    // Closes the descriptor first: the receiver must be opened again to use the new port.
    void setPort(const CString& port) override;
    CString problem() const override { return problem_; }

    // Whether the device or socket is away and being tried again.
    bool isWaiting() const { return retry_ && retry_->isActive(); }

    // The time between two tries of a device or socket that is away; zero restores the
    // default of one second. For tests.
    static void setRetryInterval(std::chrono::milliseconds interval);

protected:
    explicit DescriptorReceiver(const Names& names);

    // Opens the port: a descriptor that the receiver owns from then on, or -errno.
    virtual int openDescriptor() = 0;
    // problem() when the port cannot be opened for error.
    virtual CString failureText(int error) const { return unavailableText(getPort(), error); }
    // Takes what it can use from the front of the bytes read so far and leaves the rest.
    virtual void received(std::string& pending) = 0;
    // Forgets what was read on the descriptor that is being closed.
    virtual void connectionEnded() {}
    // The log line for a descriptor that read its end, or error.
    virtual void logLost(int error) = 0;
    // The log line for a descriptor opened by the timer: again after a loss, or for the
    // first time after a failed open().
    virtual void logBack(bool afterLoss) = 0;

    // Looks code up, passes it on as take() says and posts an accepted key. A key learned
    // inside the key-suppress time still tells the page to show it; a repeat of a held button
    // is never learned.
    void accept(const BYTE* code, Hold hold);

private:
    // Opens the descriptor and starts reading it: 0 or the errno of the failure.
    int start();
    void stop();
    // Closes the descriptor without touching the receiver's own state (it may be gone).
    void closeDescriptor();
    // The notifier's call: reads what has arrived.
    void readDescriptor();
    void readAvailable();
    void lost(int error);
    void waitForPort();
    void tryAgain();
    // Posts to the window, logging a window that is gone.
    void tell(int function, const CString& notice = "", bool repeat = false);

    const Names names_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> retry_;
    std::string pending_;  // what the receiver has not taken yet
    CString problem_;
    CString lastTryFailure_;
    bool lost_ = false;  // the next open ends a loss of the device or socket
    bool reading_ = false;
};
