// The receiver of type 5: a client of lircd, the LIRC daemon, on its Unix socket. The port is
// the socket's path, /run/lirc/lircd while none is stored.
//
// lircd decodes the remote itself and sends one line per button event (see LircLine). A
// learned code is the button's name and the remote's name, "KEY_PLAY samsung", so that the
// same button name on another remote that lircd also knows is another key; the text is cut to
// the code length. A press (repeat count 0) counts; the repeats lircd sends while a button is
// held go on as repeats for the functions that repeat while held (the moves and the volume
// keys: a held Down keeps moving down) and are dropped for the others. Lines that are no
// button event are skipped with a log line (the first few of each connection), and lircd's
// own reply blocks ("BEGIN" ... "END", sent to every client when it reloads) without one.
//
// A socket that is not there when the receiver opens, or that lircd closes (lircd stopped or
// restarted), is reported in the log and as problem(); a timer connects again until lircd is
// back, and then the receiver works on (see DescriptorReceiver).
#pragma once

#include <string>

#include "remote/DescriptorReceiver.h"
#include "util/SettingsNames.h"

class Lirc : public DescriptorReceiver {
public:
    static constexpr int kCodeLength = 48;
    static constexpr const char* kKeyPath = settings::kLircKey;
    static constexpr const char* kDefaultSocket = "/run/lirc/lircd";
    // The longest line taken; a longer one is garbage.
    static constexpr size_t kMaxLine = 512;
    // Garbage lines logged for each connection.
    static constexpr int kLoggedGarbage = 10;

    Lirc();

    // Takes the default socket while no port is stored.
    BOOL init(CWnd* window, UINT message, const char* keyPath, int keyCount) override;

    // Whether the socket is away and being tried again.
    bool isWaitingForSocket() const { return isWaiting(); }

protected:
    int openDescriptor() override;
    void received(std::string& pending) override;
    void connectionEnded() override;
    void logLost(int error) override;
    void logBack(bool afterLoss) override;

private:
    void line(const std::string& text);
    void garbage(const std::string& text);

    bool overlong_ = false;  // dropping a line too long to take, until its end
    int blockLines_ = -1;    // lines into a reply block; -1 outside one
    int garbageCount_ = 0;
};
