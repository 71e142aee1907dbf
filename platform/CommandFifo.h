// A FIFO that another process writes lines of commands into. It is opened for reading and
// writing without blocking: the open never waits for a writer, and the FIFO never reads as
// ended between the writers' lines because this process holds a writer of its own.
#pragma once

#include <string>
#include <vector>

class CommandFifo {
public:
    CommandFifo() = default;
    CommandFifo(const CommandFifo&) = delete;
    CommandFifo& operator=(const CommandFifo&) = delete;
    ~CommandFifo();

    // False with the reason in error when path cannot be opened or is not a FIFO.
    bool open(const std::string& path, std::string& error);
    // The descriptor to watch for reading; -1 while closed.
    int fd() const { return fd_; }
    // The complete lines read so far (without their line ends); a partial last line waits
    // for the rest of it.
    std::vector<std::string> readLines();

private:
    int fd_ = -1;
    std::string pending_;
};
