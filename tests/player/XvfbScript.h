// Runs one of the scripts that drive the real program from outside on an Xvfb server of its
// own (scripts/check-*.sh), with a work folder of its own as its last argument.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

// scripts/<script> ARGUMENTS... WORK_FOLDER must end with status 0; skips when a tool the
// scripts drive the display with is missing.
inline void runXvfbScript(const std::string& script, std::vector<std::string> arguments) {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import",
                             "/usr/bin/ffmpeg", "/usr/bin/xprop", "/usr/bin/python3"}) {
        if (access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed";
    }
    TempDir work;
    arguments.insert(arguments.begin(), {"/bin/bash", JV_SOURCE_DIR "/scripts/" + script});
    arguments.push_back(work.path().str());
    const ProcessResult r = runProcess(arguments);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}
