/*
 * Couples a listener thread to a window by two flags under one mutex. listen() waits on the
 * device, sets noticePending_ and posts; read() fetches the bytes and clears the flag through
 * readDone(), which lets the listener go back to the device. close() sets stopping_, rouses the
 * listener from whichever wait it is in, and joins it before the device is closed. The order of
 * calls is open(), startListening(), one read() per notice, close().
 */
#include "remote/SerialPort.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "util/Logger.h"

namespace {

// The errnos a terminal request gives on a device that has no such line; lineControl() turns them
// into success.
bool isUnsupported(int error) {
    return error == ENOTTY || error == EINVAL;
}

}  // namespace

SerialPort::~SerialPort() {
    close();
}

CString SerialPort::devicePath(const CString& port) {
    const std::string& name = port.str();
    // Case is ignored and digits alone may follow: "com3" gives 3 and so /dev/ttyS2, while "COM"
    // and "COM3a" pass through as paths.
    if (name.size() > 3 && strncasecmp(name.c_str(), "COM", 3) == 0 &&
        name.find_first_not_of("0123456789", 3) == std::string::npos) {
        const long number = std::strtol(name.c_str() + 3, nullptr, 10);
        // Out-of-range numbers such as COM0 or COM257 are returned unchanged, as is one too long
        // for a long, which strtol caps at its maximum.
        if (number >= 1 && number <= 256) {
            CString path;
            path.Format("/dev/ttyS%ld", number - 1);
            return path;
        }
    }
    return port;
}

SerialPort::CheckResult SerialPort::check(const CString& port, bool quiet) {
    const CString path = devicePath(port);
    platform::SerialDevice device;
    if (const int error = device.open(path); error != 0) {
        if (!quiet)
            logger.log("SerialPort::check", path, strerror(error));
        if (error == ENOENT || error == ENXIO || error == ENODEV)
            return kNotAvailable;
        if (error == EACCES || error == EPERM || error == EBUSY)
            return kInUse;
        return kUnknownError;
    }
    if (!device.isTerminal()) {
        if (!quiet)
            logger.log("SerialPort::check", path, "is not a terminal");
        return kNotAvailable;
    }
    // Opening alone succeeds on a port another opener holds; the failed lock is what tells it is
    // in use.
    if (const int error = device.lockExclusive(); error != 0)
        return error == EWOULDBLOCK ? kInUse : kUnknownError;
    return kAvailable;
}

int SerialPort::open(const CString& port) {
    // Joins the listener of an earlier opening before path_ and device_, which it uses, are
    // changed.
    close();
    path_ = devicePath(port);
    if (const int error = device_.open(path_); error != 0)
        return error;
    if (const int error = device_.lockExclusive(); error != 0) {
        // Without this isOpen() would be true for a port whose lock was not obtained.
        device_.close();
        return error == EWOULDBLOCK ? EBUSY : error;
    }
    return 0;
}

void SerialPort::startListening(WindowId window, UINT message, WakeUp wakeUp) {
    window_ = window;
    message_ = message;
    // The flags are set without the mutex because no listener may be running here. An earlier one
    // must have been joined by close() or open(): assigning to a std::thread that is still
    // joinable ends the process.
    noticePending_ = false;
    stopping_ = false;
    wakeUp_ = std::move(wakeUp);
    listener_ = std::thread([this] { listen(); });
}

int SerialPort::setup() {
    return device_.setRaw8N1(9600);
}

int SerialPort::handshakeOff() {
    return device_.setFlowControlOff();
}

int SerialPort::timeoutsNonBlocking() {
    return device_.setReadsReturnAtOnce();
}

int SerialPort::lineControl(Line line) {
    const auto modemLine = line == Line::ClearDtr || line == Line::SetDtr
                               ? platform::SerialDevice::ModemLine::kDtr
                               : platform::SerialDevice::ModemLine::kRts;
    const bool on = line == Line::SetDtr || line == Line::SetRts;
    const int error = device_.setModemLine(modemLine, on);
    if (error != 0 && isUnsupported(error)) {
        logger.log("SerialPort::lineControl not supported by", path_, strerror(error));
        return 0;
    }
    return error;
}

int SerialPort::purge() {
    return device_.discardQueued();
}

bool SerialPort::write(const char* text) {
    return device_.writeAll(text, std::strlen(text), 1000);
}

int SerialPort::read(char* buffer, int size) {
    int got = 0;
    if (device_.isOpen()) {
        int error = 0;
        const int n = device_.read(buffer, static_cast<size_t>(size), error);
        if (n > 0)
            got = n;
        else if (n < 0)
            logger.log("SerialPort::read", path_, strerror(error));
    }
    // Done even when nothing was read or the read failed; otherwise the listener would wait on for
    // an answer to its notice and tell of no further bytes.
    readDone();
    return got;
}

bool SerialPort::pause(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    // wait_for() returns the predicate's value, true once stopping_ is set, so the negation gives
    // false for a closing port and true when the full time has passed.
    return !readCv_.wait_for(lock, time, [this] { return stopping_; });
}

void SerialPort::postNotice(WPARAM notice) {
    if (!postAppMessage(window_, message_, notice, 0))
        logger.write("SerialPort listener: the window is gone", path_);
}

void SerialPort::readDone() {
    std::lock_guard lock(mutex_);
    noticePending_ = false;
    readCv_.notify_all();
}

void SerialPort::close() {
    if (listener_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex, so that a listener between testing its predicate and falling
            // asleep cannot miss the notification.
            stopping_ = true;
            readCv_.notify_all();
        }
        // The notification reaches a listener waiting for a read or in pause(); this reaches one
        // waiting on the device.
        device_.wake();
        listener_.join();
    }
    device_.close();
}

void SerialPort::listen() {
    if (wakeUp_) {
        const int error = wakeUp_(*this);
        // Releases whatever the wake-up captured as soon as it has run.
        wakeUp_ = nullptr;
        if (error != 0) {
            // The errno sits above the 16 bits of the event: EIO, 5 on Linux, gives 0x00050100.
            postNotice(kEventWakeUpFailed | (static_cast<WPARAM>(error) << 16));
            return;
        }
    }
    for (;;) {
        int error = 0;
        const platform::SerialDevice::Event event = device_.wait(error);
        if (event == platform::SerialDevice::Event::kFailed) {
            // Told as a hang-up, so that the receiver does not stay silently deaf.
            logger.write("SerialPort listener: poll failed", path_, strerror(error));
            postNotice(kEventError | (static_cast<WPARAM>(error) << 16));
            return;
        }
        if (event == platform::SerialDevice::Event::kWoken)
            return;
        const bool hangUp = event == platform::SerialDevice::Event::kHungUp;
        WPARAM notice = kEventRxChar;
        if (hangUp) {
            logger.write("SerialPort: the device hung up", path_);
            notice = kEventError | (static_cast<WPARAM>(EIO) << 16);
        }
        {
            // Marked before posting. Were it marked afterwards, the window could read and clear
            // the flag first, and the listener would then wait for a read that had already
            // happened.
            std::unique_lock lock(mutex_);
            noticePending_ = true;
        }
        if (!postAppMessage(window_, message_, notice, 0)) {
            logger.write("SerialPort listener: the window is gone", path_);
            return;
        }
        std::unique_lock lock(mutex_);
        readCv_.wait(lock, [this] { return !noticePending_ || stopping_; });
        // After a hang-up the loop ends once the window has read, since waiting on the dead device
        // again would bring the same event.
        if (stopping_ || hangUp)
            return;
    }
}
