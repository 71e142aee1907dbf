// The receiver of type 5: a client of lircd, the LIRC daemon, on its Unix socket. The port is
// the socket's path, /run/lirc/lircd while none is stored.
//
// lircd decodes the remote itself and sends one line per button event (see LircLine). A
// learned code is the button's name and the remote's name, "KEY_PLAY samsung", so that the
// same button name on another remote that lircd also knows is another key; the text is cut to
// the code length. Only a press (repeat count 0) counts: the repeats lircd sends while a
// button is held are dropped, so a held button acts once. Lines that are no button event are
// skipped with a log line (the first few of each connection), and lircd's own reply blocks
// ("BEGIN" ... "END", sent to every client when it reloads) without one.
//
// Reading runs on the user-interface thread on a socket notifier; an accepted key is posted to
// the window with its index, and read() only takes it from the message.
//
// A socket that is not there when the receiver opens, or that lircd closes (lircd stopped or
// restarted), is reported in the log and as problem(); a timer connects again until lircd is
// back, and then the receiver works on. A loss and a return are also the receiver's notice for
// the status line, posted to the window with no key.
#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "remote/RemoteReceiver.h"

class Lirc : public RemoteReceiver {
public:
    static constexpr int kCodeLength = 48;
    static constexpr const char* kKeyPath = "Software\\Jukovant\\Lirc";
    static constexpr const char* kDefaultSocket = "/run/lirc/lircd";
    // The message's wParam when it carries news and no key.
    static constexpr WPARAM kNoKey = ~static_cast<WPARAM>(0);
    // The longest line taken; a longer one is garbage.
    static constexpr size_t kMaxLine = 512;
    // Garbage lines logged for each connection.
    static constexpr int kLoggedGarbage = 10;

    Lirc();
    ~Lirc() override;

    // Takes the default socket while no port is stored.
    BOOL init(CWnd* window, UINT message, const char* keyPath, int keyCount) override;
    // Connects to lircd. FALSE, with the reason in the log and in problem(), when it cannot;
    // it is then tried again until it connects.
    BOOL open() override;
    void close() override;
    int read(WPARAM wParam, LPARAM lParam, int* index) override;
    // Closes the connection first: the receiver must be opened again to use the new socket.
    void setPort(const CString& port) override;
    CString problem() const override { return problem_; }

    // Whether the socket is away and being tried again.
    bool isWaitingForSocket() const { return retry_ && retry_->isActive(); }

    // The time between two tries of a socket that is away; zero restores the default of one
    // second. For tests.
    static void setRetryInterval(std::chrono::milliseconds interval);

private:
    // Connects and starts reading: 0 or the errno of the failure.
    int start();
    void stop();
    // The notifier's call: reads what has arrived.
    void readLines();
    void readAvailable();
    void line(const std::string& text);
    void garbage(const std::string& text);
    void socketLost(int error);
    void waitForSocket();
    void tryAgain();
    void post(WPARAM wParam);

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> retry_;
    std::string pending_;    // the start of a line not read whole yet
    bool overlong_ = false;  // dropping a line too long to take, until its end
    int blockLines_ = -1;    // lines into a reply block; -1 outside one
    int garbageCount_ = 0;
    CString problem_;
    CString lastTryFailure_;
    bool lost_ = false;  // the next connection ends a loss of the socket
    bool reading_ = false;
};
