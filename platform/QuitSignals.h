// The signals with which a system or a session asks a program to end (SIGTERM, SIGHUP,
// SIGINT), turned into something an event loop can wait for. While an object of this class
// lives, each such signal writes its number into a pipe instead of ending the process; the
// owner watches readFd() and takes the numbers with take() on its own thread, where it can
// end the run in good order. At destruction the earlier handlers come back (or, for a run that
// is ending, the signals stay ignored: ignoreAfterwards()).
//
// One object at a time per process (a second one fails to install).
#pragma once

#include <csignal>
#include <string>
#include <vector>

class QuitSignals {
public:
    QuitSignals() = default;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
    ~QuitSignals();

    // False with the reason in error when the pipe or a handler cannot be set up (nothing is
    // then changed).
    bool install(std::string& error);
    // The descriptor to watch for reading; -1 before install.
    int readFd() const { return readFd_; }
    // The signal numbers that came since the last take, oldest first.
    std::vector<int> take();

    // The signal's name ("SIGTERM"), for the log.
    static const char* name(int number);

    // For a process whose run is ending: at destruction the quit signals are left ignored
    // instead of handled as before, so that one that comes during the rest of the teardown (a
    // burst of them, a session's end sent twice) finds the run over already rather than
    // ending the process by the default action midway through it.
    void ignoreAfterwards() { ignoreAfterwards_ = true; }

private:
    int readFd_ = -1;
    int writeFd_ = -1;
    bool installed_ = false;
    bool ignoreAfterwards_ = false;
    struct sigaction previous_[3] = {};
};
