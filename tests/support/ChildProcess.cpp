/*
 * Starts one program with posix_spawn, polls it with waitpid and ends it by signal. The methods
 * share pid_: start sets it, and running and stop put it back to -1 once the child is reaped, so
 * that no later signal goes to a number the system may have given to another process.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/Wait.h"

extern char** environ;

bool ChildProcess::start(const std::vector<std::string>& args, const Environment& environment,
                         const std::string& outPath, const std::string& errPath) {
    // An earlier child is ended first; overwriting pid_ would leave it running and unreaped.
    stop();
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Everything the child needs is made before it starts.
    std::vector<std::string> settings;
    for (const auto& [name, value] : environment) settings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (char** entry = environ; *entry; entry++) {
        const std::string text = *entry;
        bool replaced = false;
        // The comparison includes the '=', so a setting for "PATH" replaces "PATH=..." but leaves
        // "PATH_X=..." alone.
        for (const auto& [name, value] : environment)
            replaced = replaced || text.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            envp.push_back(*entry);
    }
    // These pointers lead into the strings of settings, which must not change before the spawn.
    for (std::string& setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);
    const int outFd = open(outPath.empty() ? "/dev/null" : outPath.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = open(errPath.empty() ? "/dev/null" : errPath.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int inFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Spawned rather than forked: nothing of this process is copied, which for a sanitizer
    // build is most of the cost of a start.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int targets[] = {0, 1, 2};
    const int sources[] = {inFd, outFd, errFd};
    // The dup2 copies lack the close-on-exec flag, so they outlive the exec while the originals
    // close. A file that did not open is skipped, and the child keeps the test's own stream there.
    for (int i = 0; i < 3; ++i)
        if (sources[i] >= 0)
            posix_spawn_file_actions_adddup2(&actions, sources[i], targets[i]);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {outFd, errFd, inFd})
        if (fd >= 0)
            close(fd);
    pid_ = child;
    return child > 0;
}

bool ChildProcess::running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    // Zero means that the child has not ended; otherwise this call has reaped it, and its exit
    // status is dropped.
    if (waitpid(pid_, &status, WNOHANG) == 0)
        return true;
    pid_ = -1;
    return false;
}

void ChildProcess::stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid_, SIGKILL);
            // This wait may block, since SIGKILL cannot be caught or ignored.
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}
