/*
 * Turns the kernel's input events into two-byte key codes. The base class drives it: it gets a
 * descriptor from openDescriptor(), passes the bytes read to received(), and takes each key back
 * through accept(). The opener is shared by all receivers of this type.
 */
#include "remote/LinuxInput.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/FileOpen.h"
#include "util/Logger.h"

namespace {

LinuxInput::Opener opener;

constexpr size_t kEventBytes = sizeof(input_event);

constexpr DescriptorReceiver::Names kNames = {
    "LinuxInput", LinuxInput::kKeyPath, "input device", "device", "cannot open", "reading",
    // An unplugged event device reads ENODEV; the end of a stream stands for it too.
    ENODEV};

}  // namespace

LinuxInput::LinuxInput() : DescriptorReceiver(kNames) {
    setCodeLength(kCodeLength);
    logger.log("LinuxInput::LinuxInput");
}

void LinuxInput::setOpener(Opener o) {
    opener = std::move(o);
}

int LinuxInput::openDevice(const CString& path) {
    const int fd = platform::openFile(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    int version = 0;
    if (ioctl(fd, EVIOCGVERSION, &version) != 0) {
        ::close(fd);
        // Whatever errno the query left, the caller gets ENOTTY, the value failureText() words as
        // a wrong kind of device.
        return -ENOTTY;
    }
    return fd;
}

int LinuxInput::openDescriptor() {
    return opener ? opener(getPort()) : openDevice(getPort());
}

CString LinuxInput::failureText(int error) const {
    return error == ENOTTY ? getPort() + " Not An Input Device"
                           : DescriptorReceiver::failureText(error);
}

// A read may end inside an event. With events of 24 bytes, 60 bytes give two events and leave 12
// at the front for the next call.
void LinuxInput::received(std::string& pending) {
    size_t used = 0;
    for (; pending.size() - used >= kEventBytes; used += kEventBytes) {
        input_event event;
        // Copied out because the bytes in the string need not be aligned for an input_event.
        std::memcpy(&event, pending.data() + used, kEventBytes);
        // A press and the device's own repeat of a held key; a release does nothing.
        if (event.type == EV_KEY && (event.value == 1 || event.value == 2))
            keyEvent(event.code, event.value == 2 ? Hold::kRepeat : Hold::kPress);
    }
    pending.erase(0, used);
}

void LinuxInput::keyEvent(int code, Hold hold) {
    // The high byte matters for codes above 255: KEY_OK, 352 or 0x160, becomes 01 60.
    const BYTE bytes[kCodeLength] = {static_cast<BYTE>(code >> 8), static_cast<BYTE>(code)};
    accept(bytes, hold);
}

void LinuxInput::logLost(int error) {
    logger.write("LinuxInput: the remote control receiver on", getPort(),
                 "is gone:", CString(strerror(error)) + ";", "it is tried again until it is back");
}

void LinuxInput::logBack(bool afterLoss) {
    logger.write("LinuxInput: the remote control receiver is", afterLoss ? "back on" : "now on",
                 getPort());
}
