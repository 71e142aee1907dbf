// A program a test keeps running beside it (a sound server, a recorder): started with some
// environment of its own and its output in files, and ended by the test or at the latest with
// the object. Only the child started here is ever signalled.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class ChildProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    // args[0] is the program's path; `environment` is added to the test's own. Standard output
    // goes to outPath and errors to errPath ("" for /dev/null). False when it could not start.
    bool start(const std::vector<std::string>& args, const Environment& environment,
               const std::string& outPath, const std::string& errPath);
    // Whether it still runs.
    bool running();
    // Asks it to end (SIGTERM), and kills it once the test's patience is spent; waits for it.
    void stop();

private:
    pid_t pid_ = -1;
};
