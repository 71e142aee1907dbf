// The receiver of type 4: an input device that reports the remote's keys, as the kernel's
// infra-red drivers set up with ir-keytable do (KEY_PLAY, KEY_NEXT, KEY_UP ... on
// /dev/input/eventN). The port is the device's path.
//
// The device is read without grabbing it, so the desktop still sees the keys too. Only key
// events count: a press (value 1) and the device's auto-repeat of a held key (value 2) both go
// through lookup and the repeat filter, so the key-suppress time decides how often a held key
// acts; a release (value 0) and every other event are ignored. A learned code is the key's
// code, two bytes high byte first (KEY_PLAY is "00CF").
//
// Reading runs on the user-interface thread on a socket notifier; an accepted key is posted to
// the window with its index, and read() only takes it from the message.
//
// A device that is not there when the receiver opens, or that goes away (unplugged, its driver
// unloaded), is reported in the log and as problem(); a timer tries it again until it is
// there, and then the receiver works on. A loss and a return are also the receiver's notice
// for the status line, posted to the window with no key.
#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "remote/RemoteReceiver.h"

class LinuxInput : public RemoteReceiver {
public:
    static constexpr int kCodeLength = 2;
    static constexpr const char* kKeyPath = "Software\\Jukovant\\LinuxInput";
    // The message's wParam when it carries news and no key.
    static constexpr WPARAM kNoKey = ~static_cast<WPARAM>(0);

    // Opens a device for reading: its descriptor, or -errno. The receiver makes the descriptor
    // non-blocking and closes it.
    using Opener = std::function<int(const CString& path)>;

    LinuxInput();
    ~LinuxInput() override;

    BOOL init(CWnd* window, UINT message, const char* keyPath, int keyCount) override;
    // Opens the device. FALSE, with the reason in the log and in problem(), when no port is
    // set or the device cannot be opened; in the second case it is tried again until it opens.
    BOOL open() override;
    void close() override;
    int read(WPARAM wParam, LPARAM lParam, int* index) override;
    // Closes the device first: the receiver must be opened again to use the new one.
    void setPort(const CString& port) override;
    CString problem() const override { return problem_; }

    // Whether the device is away and being tried again.
    bool isWaitingForDevice() const { return retry_ && retry_->isActive(); }

    // The real opener: the device read-only, refused (ENOTTY) when it is no input device.
    static int openDevice(const CString& path);
    // Puts another opener in place of openDevice; null puts it back. For tests.
    static void setOpener(Opener opener);
    // The time between two tries of a device that is away; zero restores the default of one
    // second. For tests.
    static void setRetryInterval(std::chrono::milliseconds interval);

private:
    // Opens the device and starts reading it: 0 or the errno of the failure.
    int start();
    void stop();
    // The notifier's call: reads what has arrived.
    void readEvents();
    void readAvailable();
    void keyEvent(int code);
    void deviceLost(int error);
    void waitForDevice();
    void tryAgain();
    void post(WPARAM wParam);

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> retry_;
    std::vector<char> pending_;  // the start of an event not read whole yet
    CString problem_;
    CString lastTryFailure_;
    bool lost_ = false;  // the next open ends a loss of the device
    bool reading_ = false;
};
