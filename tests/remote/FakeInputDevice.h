// An input device made of a pipe, for the Linux input receiver's opener seam: while plugged in,
// opening its path gives the pipe's read end and the test writes `struct input_event` records
// into the other; unplugging closes the writing end (the receiver reads the end of the stream,
// as it reads ENODEV from a real device) and the path opens no more until the next plug-in.
#pragma once

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "remote/LinuxInput.h"

class FakeInputDevice {
public:
    explicit FakeInputDevice(std::string path) : path_(std::move(path)) {
        LinuxInput::setOpener([this](const CString& path) { return open(path); });
    }
    ~FakeInputDevice() {
        LinuxInput::setOpener(nullptr);
        unplug();
        closeReadEnd();
    }

    const std::string& path() const { return path_; }
    // The bytes in the pipe that the receiver has not read yet; -1 when there is no pipe.
    int unread() const {
        int count = 0;
        return readEnd_ >= 0 && ioctl(readEnd_, FIONREAD, &count) == 0 ? count : -1;
    }
    int opens() const { return opens_; }

    void plugIn() {
        unplug();
        closeReadEnd();
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            readEnd_ = ends[0];
            writeEnd_ = ends[1];
        }
    }
    void unplug() {
        if (writeEnd_ >= 0)
            ::close(writeEnd_);
        writeEnd_ = -1;
    }
    // The error the next opens give while nothing is plugged in.
    void failWith(int error) { error_ = error; }

    static input_event event(int type, int code, int value) {
        input_event e{};
        e.type = static_cast<__u16>(type);
        e.code = static_cast<__u16>(code);
        e.value = value;
        return e;
    }
    // Writes the records' bytes, in pieces of the size given (0: all at once).
    bool send(const std::vector<input_event>& events, size_t piece = 0) {
        const char* bytes = reinterpret_cast<const char*>(events.data());
        size_t left = events.size() * sizeof(input_event);
        while (left > 0) {
            const size_t n = piece == 0 || piece > left ? left : piece;
            if (::write(writeEnd_, bytes, n) != static_cast<ssize_t>(n))
                return false;
            bytes += n;
            left -= n;
        }
        return true;
    }
    // A press or a release of a key, with the report that ends it, as a device sends them.
    bool key(int code, int value) {
        return send({event(EV_MSC, MSC_SCAN, 0x40), event(EV_KEY, code, value),
                     event(EV_SYN, SYN_REPORT, 0)});
    }

private:
    int open(const CString& path) {
        if (path.str() != path_ || writeEnd_ < 0)
            return -error_;
        ++opens_;
        // The receiver owns what it is given; the pipe's own read end stays for the next open.
        const int fd = fcntl(readEnd_, F_DUPFD_CLOEXEC, 0);
        return fd >= 0 ? fd : -errno;
    }
    void closeReadEnd() {
        if (readEnd_ >= 0)
            ::close(readEnd_);
        readEnd_ = -1;
    }

    std::string path_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    int error_ = ENOENT;
    int opens_ = 0;
};
