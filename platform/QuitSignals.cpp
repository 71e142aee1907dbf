#include "platform/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kSignals[3] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pipe of the object that is installed; -1 when none is.
std::atomic<int> writeEnd{-1};

// Runs in the signal's context: one write(2) of one byte, errno left as it was. A full pipe
// drops the byte; the signals already in it end the run all the same.
void onSignal(int number) {
    const int saved = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        ssize_t ignored = write(fd, &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

bool makePipe(int fds[2], std::string& error) {
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0)
        return true;
    error = std::string("cannot make the signal pipe: ") + std::strerror(errno);
    return false;
}

}  // namespace

QuitSignals::~QuitSignals() {
    if (installed_) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (int i = 0; i < 3; ++i)
            sigaction(kSignals[i], ignoreAfterwards_ ? &ignore : &previous_[i], nullptr);
        writeEnd.store(-1);
    }
    if (readFd_ >= 0)
        close(readFd_);
    if (writeFd_ >= 0)
        close(writeFd_);
}

bool QuitSignals::install(std::string& error) {
    if (installed_)
        return true;
    int expected = -1;
    int fds[2];
    if (!makePipe(fds, error))
        return false;
    if (!writeEnd.compare_exchange_strong(expected, fds[1])) {
        close(fds[0]);
        close(fds[1]);
        error = "the quit signals are already taken";
        return false;
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        if (sigaction(kSignals[i], &action, &previous_[i]) != 0) {
            error = std::string("cannot catch ") + name(kSignals[i]) + ": " + std::strerror(errno);
            for (int j = 0; j < i; ++j) sigaction(kSignals[j], &previous_[j], nullptr);
            writeEnd.store(-1);
            return false;
        }
    }
    installed_ = true;
    return true;
}

std::vector<int> QuitSignals::take() {
    std::vector<int> numbers;
    if (readFd_ < 0)
        return numbers;
    unsigned char bytes[64];
    for (;;) {
        const ssize_t got = read(readFd_, bytes, sizeof bytes);
        if (got > 0) {
            numbers.insert(numbers.end(), bytes, bytes + got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;  // empty (EAGAIN), or closed
    }
    return numbers;
}

const char* QuitSignals::name(int number) {
    switch (number) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        default:
            return "a signal";
    }
}
