// The console tag tool run as a program on temporary copies of the fixtures in
// tests/data/audio: what it prints, on which stream, and its exit status.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

// The tool's own line on standard error, then one line with the reason.
inline void expectLineAndReason(const std::string& err, const std::string& line) {
    EXPECT_EQ(err.substr(0, line.size()), line) << err;
    EXPECT_GT(err.size(), line.size() + 1) << err;
    EXPECT_EQ(err.back(), '\n');
}

class JvTagToolTest : public ::testing::Test {
protected:
    // Copies a fixture into the test's folder, under its own name or as `as`.
    std::string copy(const char* name, const char* as = nullptr) {
        const std::string target = dir.path().str() + "/" + (as ? as : name);
        TempDir::write(target, TempDir::read(fixture(name).c_str()));
        return target;
    }
    std::string at(const char* name) const { return dir.path().str() + "/" + name; }

    ProcessResult jvtag(std::vector<std::string> args) {
        args.insert(args.begin(), JVTAG_BINARY);
        return runProcess(args, dir.path().str());
    }
    // A field write, a field delete and a tag delete are each refused with a reason.
    void expectWritesRefused(const std::string& file) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"-k", "TIT2", "-v", "x", file}, {"-df", "Title", file}, {"-dt", file}}) {
            const ProcessResult r = jvtag(args);
            EXPECT_EQ(r.out, "error!\n");
            EXPECT_NE(r.err, "");  // the reason
            EXPECT_EQ(r.status, 255);
        }
    }
    // The decoded audio, to prove a tag write left it alone.
    static std::string pcm(const std::string& path) {
        const ProcessResult r =
            runProcess({"/usr/bin/ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
        return r.out;
    }
    static void expectFlacIntact(const std::string& path) {
        const ProcessResult r = runProcess({"/usr/bin/flac", "-s", "-t", path});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    std::string display(const std::string& file) {
        const ProcessResult r = jvtag({file});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    TempDir dir;
};
