// The receiver of type 4: an input device that reports the remote's keys, as the kernel's
// infra-red drivers set up with ir-keytable do (KEY_PLAY, KEY_NEXT, KEY_UP ... on
// /dev/input/eventN). The port is the device's path.
//
// The device is read without grabbing it, so the desktop still sees the keys too. Only key
// events count: a press (value 1), and the device's auto-repeat of a held key (value 2) as a
// repeat, which only the functions that repeat while held take (RemoteReceiver::take); a
// release (value 0) and every other event are ignored. A learned code is the key's
// code, two bytes high byte first (KEY_PLAY is "00CF").
//
// A device that is not there when the receiver opens, or that goes away (unplugged, its driver
// unloaded), is reported in the log and as problem(); a timer tries it again until it is
// there, and then the receiver works on (see DescriptorReceiver).
#pragma once

#include <functional>
#include <string>

#include "remote/DescriptorReceiver.h"
#include "util/SettingsNames.h"

class LinuxInput : public DescriptorReceiver {
public:
    static constexpr int kCodeLength = 2;
    static constexpr const char* kKeyPath = settings::kLinuxInputKey;

    // Opens a device for reading: its descriptor, or -errno. The receiver makes the descriptor
    // non-blocking and closes it.
    using Opener = std::function<int(const CString& path)>;

    LinuxInput();

    // Whether the device is away and being tried again.
    bool isWaitingForDevice() const { return isWaiting(); }

    // The real opener: the device read-only, refused (ENOTTY) when it is no input device.
    static int openDevice(const CString& path);
    // Puts another opener in place of openDevice; null puts it back. For tests.
    static void setOpener(Opener opener);

protected:
    int openDescriptor() override;
    CString failureText(int error) const override;
    void received(std::string& pending) override;
    void logLost(int error) override;
    void logBack(bool afterLoss) override;

private:
    void keyEvent(int code, Hold hold);
};
