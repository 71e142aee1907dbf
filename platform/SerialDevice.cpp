#include "platform/SerialDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>

#include "platform/FileOpen.h"

namespace platform {

namespace {

struct BaudRate {
    int baud;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = {{1200, B1200},   {2400, B2400},    {4800, B4800},
                                   {9600, B9600},   {19200, B19200},  {38400, B38400},
                                   {57600, B57600}, {115200, B115200}};

// Reads the line settings, lets change alter them and writes them back at once.
template <typename Change>
int changeSettings(int fd, Change change) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return errno;
    if (const int error = change(tio); error != 0)
        return error;
    return tcsetattr(fd, TCSANOW, &tio) == 0 ? 0 : errno;
}

}  // namespace

int SerialDevice::open(const char* path) {
    close();
    const int fd = openFile(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    fd_ = fd;
    wakeFd_ = wake;
    return 0;
}

void SerialDevice::close() {
    // The lock borrows the device's descriptor: it goes before the descriptor does.
    lock_.release();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    if (fd_ >= 0)
        ::close(fd_);
    wakeFd_ = -1;
    fd_ = -1;
}

bool SerialDevice::isTerminal() const {
    return fd_ >= 0 && isatty(fd_) == 1;
}

int SerialDevice::lockExclusive() {
    if (fd_ < 0)
        return EBADF;
    if (lock_.lock(fd_, FileLock::Kind::kExclusive, FileLock::Wait::kTryOnly) ==
        FileLock::Result::kLocked) {
        return 0;
    }
    return lock_.error();
}

int SerialDevice::setRaw8N1(int baud) {
    const BaudRate* rate = std::find_if(std::begin(kBaudRates), std::end(kBaudRates),
                                        [baud](const BaudRate& r) { return r.baud == baud; });
    if (rate == std::end(kBaudRates))
        return EINVAL;
    return changeSettings(fd_, [rate](termios& tio) {
        cfmakeraw(&tio);
        if (cfsetispeed(&tio, rate->speed) != 0 || cfsetospeed(&tio, rate->speed) != 0)
            return errno;
        tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        return 0;
    });
}

int SerialDevice::setFlowControlOff() {
    return changeSettings(fd_, [](termios& tio) {
        tio.c_cflag &= ~CRTSCTS;
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        return 0;
    });
}

int SerialDevice::setReadsReturnAtOnce() {
    return changeSettings(fd_, [](termios& tio) {
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        return 0;
    });
}

int SerialDevice::setModemLine(ModemLine line, bool on) {
    const int bits = line == ModemLine::kDtr ? TIOCM_DTR : TIOCM_RTS;
    return ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? 0 : errno;
}

int SerialDevice::discardQueued() {
    return tcflush(fd_, TCIOFLUSH) == 0 ? 0 : errno;
}

bool SerialDevice::writeAll(const char* data, size_t size, int stallTimeoutMs) {
    if (fd_ < 0)
        return false;
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd out{fd_, POLLOUT, 0};
            if (poll(&out, 1, stallTimeoutMs) <= 0)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int SerialDevice::read(char* buffer, size_t size, int& error) {
    error = 0;
    if (fd_ < 0)
        return 0;
    ssize_t n;
    do {
        n = ::read(fd_, buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n >= 0)
        return static_cast<int>(n);
    if (errno == EAGAIN)
        return 0;
    error = errno;
    return -1;
}

SerialDevice::Event SerialDevice::wait(int& error) {
    error = 0;
    if (fd_ < 0) {
        error = EBADF;
        return Event::kFailed;
    }
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return Event::kFailed;
        }
        if (fds[1].revents)
            return Event::kWoken;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            return Event::kHungUp;
        return Event::kReadable;
    }
}

void SerialDevice::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace platform
