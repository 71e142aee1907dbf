#include "platform/CommandFifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileOpen.h"

CommandFifo::~CommandFifo() {
    if (fd_ >= 0)
        close(fd_);
}

bool CommandFifo::open(const std::string& path, std::string& error) {
    const int fd = platform::openFile(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        close(fd);
        error = path + ": not a FIFO";
        return false;
    }
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
    pending_.clear();
    return true;
}

std::vector<std::string> CommandFifo::readLines() {
    char buffer[512];
    ssize_t got;
    while (fd_ >= 0 && (got = read(fd_, buffer, sizeof buffer)) > 0)
        pending_.append(buffer, static_cast<size_t>(got));
    std::vector<std::string> lines;
    size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
        lines.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
    return lines;
}
