#include "remote/LinuxInput.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "util/Logger.h"

namespace {

constexpr std::chrono::milliseconds kRetryInterval(1000);
std::chrono::milliseconds retryInterval = kRetryInterval;
LinuxInput::Opener opener;

constexpr size_t kEventBytes = sizeof(input_event);

}  // namespace

LinuxInput::LinuxInput() {
    setCodeLength(kCodeLength);
    logger.log("LinuxInput::LinuxInput");
}

LinuxInput::~LinuxInput() {
    close();
}

void LinuxInput::setOpener(Opener o) {
    opener = std::move(o);
}

void LinuxInput::setRetryInterval(std::chrono::milliseconds interval) {
    retryInterval = interval.count() > 0 ? interval : kRetryInterval;
}

int LinuxInput::openDevice(const CString& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    int version = 0;
    if (ioctl(fd, EVIOCGVERSION, &version) != 0) {
        ::close(fd);
        return -ENOTTY;
    }
    return fd;
}

BOOL LinuxInput::init(CWnd* window, UINT message, const char*, int) {
    logger.log("LinuxInput::init");
    return RemoteReceiver::init(window, message, kKeyPath, kFunctionCount);
}

BOOL LinuxInput::open() {
    if (isOpen())
        return TRUE;
    if (getPort().IsEmpty()) {
        problem_ = "No input device chosen";
        logger.write("LinuxInput: no input device chosen");
        return FALSE;
    }
    // An open by hand ends the tries after a lost device.
    if (retry_)
        retry_->stop();
    lost_ = false;
    if (const int error = start(); error != 0) {
        logger.write("LinuxInput: cannot open", getPort(), strerror(error));
        waitForDevice();
        return FALSE;
    }
    logger.log("LinuxInput reading", getPort());
    return TRUE;
}

int LinuxInput::start() {
    stop();
    const int fd = opener ? opener(getPort()) : openDevice(getPort());
    if (fd < 0) {
        problem_ =
            -fd == ENOTTY ? getPort() + " Not An Input Device" : unavailableText(getPort(), -fd);
        return -fd;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fd_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    problem_ = "";
    setOpen(true);
    return 0;
}

void LinuxInput::stop() {
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->disconnect();
        // A notifier telling of the read that ended the device goes once that is over.
        if (reading_)
            notifier_.release()->deleteLater();
        notifier_.reset();
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pending_.clear();
    setOpen(false);
}

void LinuxInput::close() {
    if (retry_)
        retry_->stop();
    lost_ = false;
    stop();
}

void LinuxInput::readEvents() {
    reading_ = true;
    readAvailable();
    reading_ = false;
}

void LinuxInput::readAvailable() {
    char buffer[64 * kEventBytes];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            // An unplugged event device reads ENODEV; the end of a stream stands for it too.
            deviceLost(got < 0 ? errno : ENODEV);
            return;
        }
        pending_.insert(pending_.end(), buffer, buffer + got);
        size_t used = 0;
        for (; pending_.size() - used >= kEventBytes; used += kEventBytes) {
            input_event event;
            std::memcpy(&event, pending_.data() + used, kEventBytes);
            // A press and the device's own repeat of a held key; a release does nothing.
            if (event.type == EV_KEY && (event.value == 1 || event.value == 2))
                keyEvent(event.code);
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(used));
    }
}

void LinuxInput::keyEvent(int code) {
    const BYTE bytes[kCodeLength] = {static_cast<BYTE>(code >> 8), static_cast<BYTE>(code)};
    const bool learning = learnIndex() != -1;
    const int index = filterKey(lookup(bytes));
    // A key learned inside the key-suppress time still tells the page to show it.
    if (index != -1 || learning)
        post(index == -1 ? kNoKey : static_cast<WPARAM>(index));
}

int LinuxInput::read(WPARAM wParam, LPARAM, int* index) {
    *index = wParam == kNoKey || wParam >= static_cast<WPARAM>(keyCount())
                 ? -1
                 : static_cast<int>(wParam);
    return 0;
}

void LinuxInput::post(WPARAM wParam) {
    if (!postAppMessage(window(), message(), wParam, 0))
        logger.log("LinuxInput: the window is gone");
}

void LinuxInput::deviceLost(int error) {
    stop();
    problem_ = unavailableText(getPort(), ENODEV);
    logger.write("LinuxInput: the remote control receiver on", getPort(),
                 "is gone:", CString(strerror(error)) + ";", "it is tried again until it is back");
    setNotice("Remote control receiver lost on " + getPort());
    lost_ = true;
    waitForDevice();
    post(kNoKey);
}

void LinuxInput::waitForDevice() {
    lastTryFailure_ = problem_;
    if (!retry_) {
        retry_ = std::make_unique<QTimer>();
        QObject::connect(retry_.get(), &QTimer::timeout, [this] { tryAgain(); });
    }
    retry_->start(static_cast<int>(retryInterval.count()));
}

void LinuxInput::tryAgain() {
    if (const int error = start(); error != 0) {
        // A device that is not back yet is the usual case; a new reason is logged once.
        if (problem_ != lastTryFailure_)
            logger.write("LinuxInput: the device is not usable yet:", problem_);
        lastTryFailure_ = problem_;
        return;
    }
    retry_->stop();
    logger.write("LinuxInput: the remote control receiver is", lost_ ? "back on" : "now on",
                 getPort());
    setNotice((lost_ ? "Remote control receiver back on " : "Remote control receiver on ") +
              getPort());
    lost_ = false;
    post(kNoKey);
}

void LinuxInput::setPort(const CString& port) {
    close();
    problem_ = "";
    RemoteReceiver::setPort(port);
}
