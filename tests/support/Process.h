// Runs a program to its end and captures what it prints, for tests that watch a program
// from outside.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status 0..255, or -1 when it did not exit normally
};

// args[0] is the program's path. cwd empty: the current folder.
ProcessResult runProcess(const std::vector<std::string>& args, const std::string& cwd = "");
