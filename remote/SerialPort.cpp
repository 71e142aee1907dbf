#include "remote/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/Logger.h"

namespace {

// Opens for reading and writing without becoming the controlling terminal; O_NONBLOCK so that
// a modem line that is down cannot hold the open.
int openDevice(const CString& path) {
    return ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

bool isUnsupported(int error) {
    return error == ENOTTY || error == EINVAL;
}

}  // namespace

SerialPort::~SerialPort() {
    close();
}

CString SerialPort::devicePath(const CString& port) {
    const std::string& name = port.str();
    if (name.size() > 3 && strncasecmp(name.c_str(), "COM", 3) == 0 &&
        name.find_first_not_of("0123456789", 3) == std::string::npos) {
        const long number = std::strtol(name.c_str() + 3, nullptr, 10);
        if (number >= 1 && number <= 256) {
            CString path;
            path.Format("/dev/ttyS%ld", number - 1);
            return path;
        }
    }
    return port;
}

SerialPort::CheckResult SerialPort::check(const CString& port) {
    const CString path = devicePath(port);
    const int fd = openDevice(path);
    if (fd < 0) {
        const int error = errno;
        logger.log("SerialPort::check", path, strerror(error));
        if (error == ENOENT || error == ENXIO || error == ENODEV)
            return kNotAvailable;
        if (error == EACCES || error == EPERM || error == EBUSY)
            return kInUse;
        return kUnknownError;
    }
    CheckResult result = kAvailable;
    if (!isatty(fd)) {
        logger.log("SerialPort::check", path, "is not a terminal");
        result = kNotAvailable;
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        result = errno == EWOULDBLOCK ? kInUse : kUnknownError;
    }
    ::close(fd);
    return result;
}

int SerialPort::open(const CString& port, WindowId window, UINT message) {
    close();
    path_ = devicePath(port);
    const int fd = openDevice(path_);
    if (fd < 0)
        return errno;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return error;
    }
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    fd_ = fd;
    wakeFd_ = wake;
    window_ = window;
    message_ = message;
    noticePending_ = false;
    stopping_ = false;
    listener_ = std::thread([this] { listen(); });
    return 0;
}

int SerialPort::setup() {
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0)
        return errno;
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    return tcsetattr(fd_, TCSANOW, &tio) == 0 ? 0 : errno;
}

int SerialPort::handshakeOff() {
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0)
        return errno;
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    return tcsetattr(fd_, TCSANOW, &tio) == 0 ? 0 : errno;
}

int SerialPort::timeoutsNonBlocking() {
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0)
        return errno;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return tcsetattr(fd_, TCSANOW, &tio) == 0 ? 0 : errno;
}

int SerialPort::lineControl(Line line) {
    const int bits = line == Line::ClearDtr || line == Line::SetDtr ? TIOCM_DTR : TIOCM_RTS;
    const unsigned long request =
        line == Line::ClearDtr || line == Line::ClearRts ? TIOCMBIC : TIOCMBIS;
    if (ioctl(fd_, request, &bits) == 0)
        return 0;
    const int error = errno;
    if (isUnsupported(error)) {
        logger.log("SerialPort::lineControl not supported by", path_, strerror(error));
        return 0;
    }
    return error;
}

int SerialPort::purge() {
    return tcflush(fd_, TCIOFLUSH) == 0 ? 0 : errno;
}

bool SerialPort::write(const char* text) {
    if (fd_ < 0)
        return false;
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd_, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd out{fd_, POLLOUT, 0};
            if (poll(&out, 1, 1000) <= 0)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        text += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

int SerialPort::read(char* buffer, int size) {
    int got = 0;
    if (fd_ >= 0) {
        const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(size));
        if (n > 0)
            got = static_cast<int>(n);
        else if (n < 0 && errno != EAGAIN)
            logger.log("SerialPort::read", path_, strerror(errno));
    }
    readDone();
    return got;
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
            stopping_ = true;
            readCv_.notify_all();
        }
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
        listener_.join();
    }
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    if (fd_ >= 0)
        ::close(fd_);
    wakeFd_ = -1;
    fd_ = -1;
}

void SerialPort::listen() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            logger.write("SerialPort listener: poll failed", path_, strerror(errno));
            return;
        }
        if (fds[1].revents)
            return;
        const bool hangUp = (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        WPARAM event = kEventRxChar;
        if (hangUp) {
            logger.write("SerialPort: the device hung up", path_);
            event = kEventError | (static_cast<WPARAM>(EIO) << 16);
        }
        {
            std::unique_lock lock(mutex_);
            noticePending_ = true;
        }
        if (!postAppMessage(window_, message_, event, 0)) {
            logger.write("SerialPort listener: the window is gone", path_);
            return;
        }
        std::unique_lock lock(mutex_);
        readCv_.wait(lock, [this] { return !noticePending_ || stopping_; });
        if (stopping_ || hangUp)
            return;
    }
}
