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
// scripts drive the display with is missing, or when the script ends with kScriptSkipped (it
// could measure nothing on this machine; its last line says why).
inline constexpr int kScriptSkipped = 77;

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
    if (r.status == kScriptSkipped) {
        const std::string said = r.err.substr(0, r.err.find_last_not_of('\n') + 1);
        GTEST_SKIP() << said.substr(said.find_last_of('\n') + 1);
    }
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}
