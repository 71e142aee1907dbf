/*
 * Forks a child that prepares an atomic write and sends its temporary file's path through a pipe.
 * End-of-file on the pipe tells the parent that the name is complete, and only then does it kill
 * the child.
 */
#include "tests/support/KilledWriter.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/AtomicFile.h"

namespace testsupport {

CString leftoverOfKilledWrite(const CString& target) {
    int ready[2];
    if (pipe(ready) != 0)
        return CString();
    const pid_t pid = fork();
    if (pid < 0) {
        close(ready[0]);
        close(ready[1]);
        return CString();
    }
    if (pid == 0) {
        close(ready[0]);
        platform::AtomicFile file(target);
        if (!file.openWritable() || !file.write("new contents") || !file.prepare())
            _exit(1);
        const std::string name = file.tempPath().str();
        [[maybe_unused]] const ssize_t n = write(ready[1], name.data(), name.size());
        close(ready[1]);
        // Stays here until killed, so that no destructor of file runs.
        for (;;) pause();
    }
    // With this end still open in the parent, the read loop would never see end-of-file.
    close(ready[1]);
    std::string name;
    char chunk[512];
    for (ssize_t n; (n = read(ready[0], chunk, sizeof chunk)) > 0;)
        name.append(chunk, static_cast<size_t>(n));
    close(ready[0]);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return CString(name.c_str());
}

}  // namespace testsupport
